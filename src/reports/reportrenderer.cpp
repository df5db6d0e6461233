/*
 * Draws the pages of a built report on any paint device, converting millimetres to device pixels
 * with per-device factors set in drawPage. When the painter's device changes, drawPage resets
 * those factors and clears every cache, because font metrics and shaped glyph runs belong to one
 * device. Each text goes through drawText, which picks a path: wrapped, single line, slightly
 * shrunk, or cut. The filled rectangles of a page are collected first, then merged and drawn
 * together in drawRules. drawAll walks the pages, and the static writePdf, pageImage and print
 * functions each make a temporary renderer for one device. wrappedHeight measures text on its own
 * fixed 1200 dpi image and does not touch any renderer state.
 */
#include "reportrenderer.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace mizro::reports {

namespace {

// The smallest a single line is drawn to keep it whole, of its size.
constexpr double MinimumShrink = 0.8;

QTextOption wrapOption(Align align)
{
    QTextOption option;
    // A word longer than the box is broken inside it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Center and BandCenter both centre the lines; only Left aligns them left.
    option.setAlignment(align == Align::Left ? Qt::AlignLeft : Qt::AlignHCenter);
    return option;
}

QFont qfontOf(const ReportFont &font)
{
    QFont f(font.family);
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    // Positions are the device's; hinting to screen pixels would move them.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The key joins family, size and weight, for example "Arial/9/b". Fonts equal in all three share
// one cache entry.
QString fontKey(const ReportFont &f)
{
    return f.family + QLatin1Char('/') + QString::number(f.pointSize) +
           (f.bold ? QStringLiteral("/b") : QString());
}

} // namespace

// m_ownMetrics holds each Metrics through a unique_ptr, so the references handed out stay valid
// while the vector grows. m_metrics only maps keys to those raw pointers, and value() gives
// nullptr for an unknown key.
const ReportRenderer::Metrics &ReportRenderer::metricsOf(const ReportFont &font)
{
    const QString key = fontKey(font);
    if (Metrics *m = m_metrics.value(key))
        return *m;
    const QFont f = qfontOf(font);
    // The metrics are measured against m_device. drawPage therefore clears both containers
    // together when the device changes.
    m_ownMetrics.push_back(std::make_unique<Metrics>(Metrics{f, QFontMetricsF(f, m_device)}));
    m_metrics.insert(key, m_ownMetrics.back().get());
    return *m_ownMetrics.back();
}

// The cache key holds the Metrics pointer, so the same text in two fonts gets two entries. Those
// pointers stay valid because drawPage clears this cache together with the metrics.
const ReportRenderer::Shaped &ReportRenderer::shaped(const QString &text, const Metrics &m)
{
    const QPair<const Metrics *, QString> key(&m, text);
    auto found = m_shaped.constFind(key);
    if (found != m_shaped.constEnd())
        return *found;
    // Kept small: most decision texts are seen once.
    if (m_shaped.size() > 4096)
        m_shaped.clear();
    QTextLayout layout(text, m.font, m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e9);
    layout.endLayout();
    Shaped s;
    // The width is 0 when no line could be created.
    s.width = line.isValid() ? line.naturalTextWidth() : 0;
    s.runs = layout.glyphRuns();
    return *m_shaped.insert(key, s);
}

QRectF ReportRenderer::deviceRect(double left, double top, double width, double height) const
{
    // For example, at 300 dpi m_kx is 300 / 25.4 ≈ 11.81, so a 10 mm left edge lands at about
    // 118.1 device pixels.
    return QRectF(left * m_kx, top * m_ky, width * m_kx, height * m_ky);
}

void ReportRenderer::drawPage(QPainter &painter, int page)
{
    // On the first call m_device is null, so this branch always runs once and sets the factors
    // from the device's logical resolution.
    if (painter.device() != m_device) {
        m_device = painter.device();
        m_kx = m_device->logicalDpiX() / 25.4;
        m_ky = m_device->logicalDpiY() / 25.4;
        m_shaped.clear();
        m_metrics.clear();
        m_ownMetrics.clear();
    }
    const ReportLayout &layout = m_doc.layout;
    painter.setPen(Qt::black);
    QVector<QRectF> rules;
    for (const PlacedBand &placed : m_doc.pages.at(page).bands) {
        const ReportBand &band = m_doc.band(placed.kind);
        // placed.top counts from the top margin, so the paper position adds marginTop. Element
        // places in turn count from the band's top.
        const double top = layout.marginTop + placed.top;
        // Counts the DataText and Memo elements that are reached, in element order, as indexes
        // into placed.texts and placed.pointSizes. Labels take no index, and neither does a
        // continued-only element skipped here.
        int text = 0;
        for (const ReportElement &e : band.elements) {
            const MmRect r = band.placeOf(e, placed.extra);
            if (e.kind == ReportElement::Kind::Rule) {
                rules << deviceRect(layout.marginLeft + r.left, top + r.top, r.width, r.height);
                continue;
            }
            if (e.continuedOnly && !placed.continued)
                continue;
            const int index = e.kind == ReportElement::Kind::Label ? -1 : text++;
            const QString &value = index < 0 ? e.text : placed.texts.at(index);
            // An empty value draws nothing, including a label with empty text.
            if (value.isEmpty())
                continue;
            // A BandCenter box spans the whole usable width from the left margin and keeps only
            // the element's top and height.
            const QRectF box =
                e.align == Align::BandCenter
                    ? deviceRect(layout.marginLeft, top + r.top, layout.usableWidth(), r.height)
                    : deviceRect(layout.marginLeft + r.left, top + r.top, r.width, r.height);
            // value() gives 0 for a missing index, and 0 means the element's own size. Labels
            // always keep their own size.
            const double size = index < 0 ? 0 : placed.pointSizes.value(index);
            if (size > 0) {
                // A copy is changed, so the band's own element keeps its size for the next page.
                ReportElement smaller = e;
                smaller.font.pointSize = size;
                drawText(painter, smaller, box, value);
            } else {
                drawText(painter, e, box, value);
            }
        }
    }
    // The rules are drawn after all the texts of the page, on top of them.
    drawRules(painter, rules);
    if (!layout.pageNumberText.isEmpty()) {
        ReportElement number;
        number.align = Align::Center;
        number.font = layout.pageNumberFont;
        const QSizeF paper = layout.pageSize();
        // Centred both ways in the bottom margin.
        const double line = metricsOf(number.font).metrics.height() / m_ky;
        drawText(
            painter, number,
            deviceRect(0, paper.height() - (layout.marginBottom + line) / 2, paper.width(), line),
            layout.pageNumberText.arg(page + 1).arg(m_doc.pageCount()));
    }
}

void ReportRenderer::drawText(QPainter &painter, const ReportElement &e, const QRectF &box,
                              const QString &text)
{
    // Checks run in order. A wrapping text wider than its box is wrapped. Otherwise the text is
    // skipped if one line is taller than the box, shrunk if it is at most 25 % too wide, and cut
    // if it still does not fit.
    const Metrics *m = &metricsOf(e.font);
    const Shaped *line = &shaped(text, *m);
    // A wrapping text that fits on one line takes the single-line path below.
    if (e.wraps() && line->width > box.width()) {
        painter.setFont(m->font);
        drawWrapped(painter, e, box, text, *m);
        return;
    }
    // The 0.5 device-pixel tolerance lets a line whose height only just exceeds its box still be
    // drawn.
    if (m->metrics.height() > box.height() + 0.5)
        return; // not even one line fits
    if (line->width > box.width() && line->width * MinimumShrink <= box.width()) {
        // A little smaller rather than cut: a date just wider than its box.
        ReportFont smaller = e.font;
        // The size is rounded down to a tenth of a point. For example, 9 pt with a 50 px line in a
        // 45 px box gives floor(81) / 10 = 8.1 pt. If the reshaped line is still too wide, it
        // falls through to the cut below.
        smaller.pointSize = std::floor(e.font.pointSize * box.width() / line->width * 10) / 10;
        m = &metricsOf(smaller);
        line = &shaped(text, *m);
    }
    // Texts stand at the top of their boxes.
    if (line->width <= box.width()) {
        qreal x = box.left();
        if (e.align != Align::Left)
            x += (box.width() - line->width) / 2;
        for (const QGlyphRun &run : line->runs)
            painter.drawGlyphRun(QPointF(x, box.top()), run);
        return;
    }
    // Cut at the box's right edge rather than draw past it.
    QString shown = text;
    qreal shownWidth = line->width;
    // One character is removed at a time, re-measuring each shorter text. The loop ends at the
    // first prefix that fits, or at an empty string.
    while (shownWidth > box.width() && !shown.isEmpty()) {
        shown.chop(1);
        shownWidth = m->metrics.horizontalAdvance(shown);
    }
    qreal x = box.left();
    if (e.align != Align::Left)
        x += (box.width() - shownWidth) / 2;
    painter.setFont(m->font);
    // The baseline is the box top plus the ascent, so the cut text sits where glyph runs would.
    painter.drawText(QPointF(x, box.top() + m->metrics.ascent()), shown);
}

void ReportRenderer::drawWrapped(QPainter &painter, const ReportElement &e, const QRectF &box,
                                 const QString &text, const Metrics &m)
{
    // Lines are laid out at a pitch of ascent plus descent, with no leading. Then only as many
    // whole lines as the box holds are drawn.
    QTextLayout layout(text, m.font, m_device);
    layout.setTextOption(wrapOption(e.align));
    const qreal height = m.metrics.ascent() + m.metrics.descent();
    layout.beginLayout();
    QVector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, lines.size() * height));
        lines << line;
    }
    layout.endLayout();
    // As many whole lines as the box holds; the lines may close up a little
    // (never below 90 % of their height) so that one more fits, as a full
    // summary needs two lines in its box.
    const qreal room = box.height() + 0.01 * height;
    // qMax guards against a box shorter than zero, which would otherwise give a negative line
    // count.
    qsizetype shown = qMin<qsizetype>(lines.size(), qMax(0, int(room / height)));
    qreal pitch = height;
    if (shown < lines.size() && shown >= 1 && (room - height) / qreal(shown) >= 0.9 * height) {
        pitch = (room - height) / qreal(shown);
        ++shown;
    }
    for (qsizetype i = 0; i < shown; ++i)
        lines[i].draw(&painter, box.topLeft() + QPointF(0, i * pitch - lines[i].y()));
}

double ReportRenderer::wrappedHeight(const QString &text, const ReportFont &font, double widthMm)
{
    // Measured at the PDF's resolution, a little narrower than the box, so
    // that a device whose letters come out a shade wider still has room.
    static const QImage device = [] {
        // The one-pixel image serves only to carry the 1200 dpi resolution for font measurement.
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(1200 / 0.0254));
        image.setDotsPerMeterY(qRound(1200 / 0.0254));
        return image;
    }();
    constexpr double PerMm = 1200 / 25.4;
    const QFont f = qfontOf(font);
    const QFontMetricsF metrics(f, &device);
    QTextLayout layout(text, f, &device);
    layout.setTextOption(wrapOption(Align::Left));
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthMm * PerMm * 0.97);
        ++lines;
    }
    layout.endLayout();
    return lines * (metrics.ascent() + metrics.descent()) / PerMm + 0.2;
}

void ReportRenderer::drawRules(QPainter &painter, QVector<QRectF> &rules)
{
    // The vertical rules of bands one under the other are one line on the
    // paper: drawn as one, and all in one go.
    std::sort(rules.begin(), rules.end(), [](const QRectF &a, const QRectF &b) {
        return std::tuple(a.left(), a.width(), a.top()) < std::tuple(b.left(), b.width(), b.top());
    });
    QVector<QRectF> merged;
    for (const QRectF &r : std::as_const(rules)) {
        if (!merged.isEmpty()) {
            QRectF &last = merged.last();
            // A piece with the same left and width that starts between the previous piece's top
            // and 0.01 px below its bottom extends that piece. For example, 0–50 and 50–80 become
            // one rectangle from 0 to 80.
            if (qFuzzyCompare(last.left(), r.left()) && qFuzzyCompare(last.width(), r.width()) &&
                r.top() <= last.bottom() + 0.01 && r.top() >= last.top()) {
                last.setBottom(qMax(last.bottom(), r.bottom()));
                continue;
            }
        }
        merged << r;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // With no pen, each rectangle is filled exactly to its bounds, and a single call draws them
    // all.
    painter.drawRects(merged.constData(), int(merged.size()));
    painter.restore();
}

// newPage() is called only between two pages. The progress hook gets the number of pages done
// after each page, and the first false from either stops the run. A document with no pages returns
// true without drawing.
bool ReportRenderer::drawAll(QPainter &painter, const std::function<bool()> &newPage,
                             const ReportProgressHook &progress)
{
    for (int page = 0; page < m_doc.pageCount(); ++page) {
        if (page > 0 && !newPage())
            return false;
        drawPage(painter, page);
        if (progress && !progress(page + 1))
            return false;
    }
    return true;
}

bool ReportRenderer::writePdf(const ReportDocument &doc, const QString &path, QString *error,
                              const ReportProgressHook &progress)
{
    QPdfWriter writer(path);
    // Ledgers are kept for decades: PDF/A-1b, fonts embedded, the title
    // (body, year and month) in the document's metadata.
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setCreator(QStringLiteral("MIZRO"));
    writer.setTitle(doc.fullTitle());
    // Margins are the report's own: the painter starts at the paper's corner.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.layout.orientation,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    // When the writer cannot be painted on, for example because the path cannot be written, the
    // error names the path.
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("PDF dosyası yazılamadı: %1").arg(path);
        return false;
    }
    ReportRenderer renderer(doc);
    const bool done = renderer.drawAll(
        painter, [&writer] { return writer.newPage(); }, progress);
    painter.end();
    // Whenever drawing stops, error is cleared, which tells it apart from the failure above.
    if (!done && error)
        error->clear();
    return done;
}

QImage ReportRenderer::pageImage(const ReportDocument &doc, int page, int dpi)
{
    const QSizeF mm = doc.layout.pageSize();
    // For example, A4 portrait at 100 dpi gives 210 / 25.4 × 100 → 827 by 297 / 25.4 × 100 → 1169
    // pixels.
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    // Setting the dots per metre makes the image's logical resolution equal to dpi, so drawPage's
    // millimetre factors match the pixel size.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A temporary renderer draws the page, and its caches go with it.
    ReportRenderer(doc).drawPage(painter, page);
    return image;
}

void ReportRenderer::preparePrinter(const ReportDocument &doc, QPrinter &printer)
{
    // Full-page mode puts the painter's origin at the paper's corner, where drawPage expects it.
    printer.setFullPage(true);
    printer.setPageLayout(doc.layout.pageLayout());
    printer.setDocName(doc.fullTitle());
}

bool ReportRenderer::print(const ReportDocument &doc, QPrinter &printer,
                           const ReportProgressHook &progress)
{
    // Full-page mode is set again here, so the origin is the paper's corner even when
    // preparePrinter was not called.
    printer.setFullPage(true);
    QPainter painter;
    // A painter that cannot begin returns false, just as a stop by the progress hook does.
    if (!painter.begin(&printer))
        return false;
    ReportRenderer renderer(doc);
    const bool done = renderer.drawAll(
        painter, [&printer] { return printer.newPage(); }, progress);
    painter.end();
    return done;
}

} // namespace mizro::reports
