/*
 * Shows a document laid out as printed pages inside a scroll area. PageView owns the PrintedPages
 * built from the document and the page setup. It rebuilds them on setDocument, on refresh, or 400
 * ms after the last edit while it is visible, and then has the inner Sheets widget resize to fit.
 * Sheets draws only the pages in sight, scaled by the zoom and the screen's DPI. A zoom change
 * only resizes and repaints and never lays the pages out again.
 */
#include "pageview.h"

#include "documentprinter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextDocument>
#include <QWheelEvent>

namespace mizro::documents {

namespace {
constexpr int Gap = 16; // between the sheets, in screen pixels
}

/// The sheets themselves: only those in sight are drawn.
class PageView::Sheets : public QWidget {
public:
    explicit Sheets(PageView *view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("Sheets"));
    }

    // Screen pixels per layout unit: the zoom fraction times the screen DPI over the layout DPI.
    // When the two DPIs are equal, 150% gives 1.5.
    double scale() const
    {
        return m_view->m_zoom / 100.0 * logicalDpiY() / PrintedPages::LayoutDpi;
    }
    QSizeF sheet() const
    {
        return m_view->m_pages ? m_view->m_pages->paperSize() * scale() : QSizeF();
    }
    void fit()
    {
        const QSizeF s = sheet();
        const int n = m_view->pageCount();
        // The height holds n sheets, each followed by a gap, plus the top gap; the width holds one
        // sheet plus a gap on each side.
        resize(qCeil(s.width()) + 2 * Gap, n * (qCeil(s.height()) + Gap) + Gap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        const PrintedPages *pages = m_view->m_pages.get();
        if (!pages)
            return;
        const QSizeF s = sheet();
        // Uses the same per-page step as fit, so the drawn sheets line up with the widget's size.
        const double step = qCeil(s.height()) + Gap;
        // Only pages the damaged rectangle touches are drawn; e.g. with a step of 1000 and a
        // rectangle from 2500 to 3200, first is 2 and last is 3.
        const int first = qMax(0, int((event->rect().top() - Gap) / step));
        const int last = qMin(pages->count() - 1, int(event->rect().bottom() / step));
        for (int i = first; i <= last; ++i) {
            const QRectF paper(Gap, Gap + i * step, s.width(), s.height());
            // A darker copy offset by three pixels is painted first and shows as the sheet's
            // shadow beside the white paper.
            p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.fillRect(paper, Qt::white);
            p.save();
            p.setClipRect(paper);
            // Moves to the paper's corner, scales to screen pixels, then shifts by the paint
            // rectangle's offset, so PrintedPages paints in its own layout coordinates.
            p.translate(paper.topLeft());
            p.scale(scale(), scale());
            p.translate(pages->paintRect().topLeft());
            pages->paint(p, i);
            p.restore();
        }
    }

private:
    PageView *m_view;
};

PageView::PageView(QWidget *parent) : QScrollArea(parent), m_sheets(new Sheets(this))
{
    setObjectName(QStringLiteral("PageView"));
    setWidget(m_sheets);
    setAlignment(Qt::AlignHCenter);
    setBackgroundRole(QPalette::Dark);
    m_later.setSingleShot(true);
    m_later.setInterval(400);
    connect(&m_later, &QTimer::timeout, this, &PageView::relayout);
}

PageView::~PageView() = default;

QList<int> PageView::zoomSteps()
{
    return {50, 75, 100, 125, 150, 200};
}

void PageView::setDocument(const QTextDocument *document, const PageSetup &page)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_page = page;
    if (m_document)
        connect(m_document, &QTextDocument::contentsChanged, this, [this] {
            // Each edit restarts the single-shot timer, so a burst of typing causes one relayout;
            // a hidden view ignores edits until refresh or the next setDocument.
            if (isVisible())
                m_later.start();
        });
    relayout();
}

void PageView::refresh()
{
    relayout();
}

void PageView::relayout()
{
    // Stopping the timer keeps a pending delayed relayout from repeating the work done here.
    m_later.stop();
    // The old pages are dropped first, so with a null document the view is left with none and
    // shows an empty area.
    m_pages.reset();
    if (m_document) {
        // A long document takes a while to lay out on its pages.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_pages = std::make_unique<PrintedPages>(*m_document, m_page);
        QApplication::restoreOverrideCursor();
    }
    m_sheets->fit();
}

int PageView::pageCount() const
{
    return m_pages ? m_pages->count() : 0;
}

void PageView::setZoom(int percent)
{
    // Clamped to 25..400; zoomChanged is emitted only on a real change, with the clamped value.
    percent = qBound(25, percent, 400);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    m_sheets->fit();
    emit zoomChanged(percent);
}

void PageView::step(int direction)
{
    const QList<int> steps = zoomSteps();
    // Up goes to the next step above the zoom, or by 50 past the last step; down goes to the next
    // step below, or by 25 under the first. E.g. 110 up gives 125, 250 up gives 300, and 50 down
    // gives 25.
    if (direction > 0) {
        for (int s : steps)
            if (s > m_zoom)
                return setZoom(s);
        setZoom(m_zoom + 50);
    } else {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (*it < m_zoom)
                return setZoom(*it);
        setZoom(m_zoom - 25);
    }
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // An upward turn zooms in; any other, zero vertical motion included, zooms out. The event
        // is accepted so the area does not scroll.
        step(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            step(1);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            step(-1);
            return;
        }
    }
    QScrollArea::keyPressEvent(event);
}

} // namespace mizro::documents
