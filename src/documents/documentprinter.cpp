/*
 * Lays a QTextDocument out on printed pages with a header, a body and a footer that carries page
 * numbers, and paints those pages on a paged device. PrintedPages does the layout once, in its
 * constructor, in LayoutDpi pixels. It sizes the header and footer documents and gives a cloned
 * body a page size, so QTextDocument paginates it. paint then draws one page by shifting and
 * clipping the body. DocumentPrinter builds a PrintedPages on each call, scales the painter from
 * LayoutDpi to the device, orders the pages for range, copies and collation, and writePdf runs
 * print on a QPdfWriter.
 */
#include "documentprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>

namespace mizro::documents {

namespace {

// A line of the header or the footer, laid out like the body: a point size
// on a painter scaled to the device would otherwise count the device's
// resolution twice.
std::unique_ptr<QTextDocument> marginText(const QString &text, const PageSetup &page,
                                          Qt::Alignment alignment, double width)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(page.fontFamily);
    font.setPointSizeF(page.marginFontSize);
    doc->setDefaultFont(font);
    // With no document margin, text drawn at a point starts exactly there. A width of -1 leaves
    // the text unwrapped, which is used for measuring.
    doc->setDocumentMargin(0);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setPlainText(text);
    doc->setTextWidth(width);
    return doc;
}

void drawAt(QPainter &painter, const QTextDocument &doc, const QPointF &at)
{
    // save and restore keep the translation from reaching the next drawing.
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

QString pageNumber(int index, int count)
{
    // The index is zero-based: index 0 of 3 pages shows "1 / 3".
    return QStringLiteral("%1 / %2").arg(index + 1).arg(count);
}

} // namespace

// Sizes in layout pixels. paint is the printable area; gap is half a line of margin text and
// separates header, body and footer.
struct PrintedPages::Private {
    PageSetup page;
    QSizeF paper;
    QRectF paint;
    double gap = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    double bodyHeight = 0;
    std::unique_ptr<QTextDocument> header;
    std::unique_ptr<QTextDocument> footer;
    std::unique_ptr<QTextDocument> body;
    double numberWidth = 0;
};

PrintedPages::PrintedPages(const QTextDocument &document, const PageSetup &page)
    : d(std::make_unique<Private>())
{
    d->page = page;
    const QPageLayout layout = page.pageLayout();
    // A point is 1/72 inch, so this factor converts points into layout pixels at LayoutDpi.
    const double toPixels = LayoutDpi / 72.0;
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    d->paper = full.size() * toPixels;
    d->paint = QRectF(paint.topLeft() * toPixels, paint.size() * toPixels);
    const double width = d->paint.width();
    // The widest page number the document can have keeps its room.
    const auto number = marginText(pageNumber(9998, 9999), page, Qt::AlignRight, -1);
    d->numberWidth = number->idealWidth();
    d->gap = number->size().height() / 2;
    QImage logo;
    if (!page.headerImage.isEmpty())
        logo.loadFromData(page.headerImage, "PNG");
    if (!page.header.isEmpty() || !logo.isNull()) {
        d->header = marginText(page.header, page, Qt::AlignHCenter, width);
        if (!logo.isNull()) {
            // Above the header's text, centred, at most 20 mm high.
            const double most = 20 / 25.4 * LayoutDpi;
            const double w = logo.width(), h = logo.height();
            // The factor never goes above 1, so the image is only ever shrunk. For example, an
            // image twice the text width gets 0.5, unless the height limit is tighter.
            const double fit = std::min({1.0, width / w, most / h});
            QTextImageFormat f;
            f.setName(QStringLiteral("mizro-header-image"));
            f.setWidth(w * fit);
            f.setHeight(h * fit);
            // The resource is registered under the same name as the image format, so the layout
            // can find the picture.
            d->header->addResource(QTextDocument::ImageResource, QUrl(f.name()), logo);
            QTextCursor c(d->header.get());
            c.insertImage(f);
            // The image goes in at the start; the new block after it pushes the header text down
            // to its own paragraph.
            if (!page.header.isEmpty())
                c.insertBlock();
        }
        d->headerHeight = d->header->size().height() + d->gap;
    }
    // The footer text leaves room for the number and two gaps, but never gets less than a quarter
    // of the width.
    d->footer = marginText(page.footer, page, Qt::AlignLeft,
                           qMax(width / 4, width - d->numberWidth - 2 * d->gap));
    d->footerHeight = qMax(d->footer->size().height(), number->size().height()) + d->gap;
    // The body keeps at least 50 pixels, even when the header and footer fill the page.
    d->bodyHeight = qMax(50.0, d->paint.height() - d->headerHeight - d->footerHeight);

    d->body.reset(document.clone());
    // The copy is a plain document: hand it the pictures the original holds.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            d->body->addResource(QTextDocument::ImageResource, name,
                                 document.resource(QTextDocument::ImageResource, name));
        }
    }
    // Giving the body a page size makes QTextDocument split it into pages; count() reads the
    // result.
    d->body->setPageSize(QSizeF(width, d->bodyHeight));
}

PrintedPages::~PrintedPages() = default;

int PrintedPages::count() const
{
    return d->body->pageCount();
}

QSizeF PrintedPages::paperSize() const
{
    return d->paper;
}

QRectF PrintedPages::paintRect() const
{
    return d->paint;
}

void PrintedPages::paint(QPainter &painter, int index) const
{
    const double width = d->paint.width();
    if (d->header)
        drawAt(painter, *d->header, QPointF(0, 0));
    // The footer and the right-aligned page number share one line, one gap below the body.
    const double footerTop = d->headerHeight + d->bodyHeight + d->gap;
    drawAt(painter, *d->footer, QPointF(0, footerTop));
    const auto number = marginText(pageNumber(index, count()), d->page, Qt::AlignRight, width);
    drawAt(painter, *number, QPointF(0, footerTop));

    painter.save();
    // Page index's slice of the body starts at index × bodyHeight. Shifting up by that amount puts
    // the slice just below the header; for index 2 the body from 2 × bodyHeight downwards is drawn
    // at headerHeight.
    painter.translate(0, d->headerHeight - index * d->bodyHeight);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    // The clip is in body coordinates, so only this page's slice is drawn.
    context.clip = QRectF(0, index * d->bodyHeight, width, d->bodyHeight);
    painter.setClipRect(context.clip, Qt::IntersectClip);
    d->body->documentLayout()->draw(&painter, context);
    painter.restore();
}

DocumentPrinter::Range DocumentPrinter::rangeOf(const QPrinter &printer)
{
    Range r;
    // Outside a page range, from and to keep their defaults, which print treats as the whole
    // document.
    if (printer.printRange() == QPrinter::PageRange) {
        r.from = printer.fromPage();
        r.to = printer.toPage();
    }
    // When the printer makes copies itself, each page is drawn once; otherwise the copies are
    // drawn here.
    r.copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    r.collate = printer.collateCopies();
    return r;
}

int DocumentPrinter::pageCount(const QTextDocument &document, const PageSetup &page)
{
    return PrintedPages(document, page).count();
}

int DocumentPrinter::print(const QTextDocument &document, const PageSetup &page,
                           QPagedPaintDevice &device, const Range &range)
{
    device.setPageLayout(page.pageLayout());
    const PrintedPages pages(document, page);
    const int count = pages.count();
    // Values of zero or less mean the first or last page. For example, to = 7 on 5 pages becomes
    // 5.
    const int from = qBound(1, range.from > 0 ? range.from : 1, count);
    const int to = qBound(from, range.to > 0 ? range.to : count, count);
    QList<int> order;
    const int copies = qMax(1, range.copies);
    // Two copies of pages 1 to 3 give 1,2,3,1,2,3 when collated and 1,1,2,2,3,3 when not; the
    // stored indices are zero-based.
    for (int c = 0; c < (range.collate ? copies : 1); ++c)
        for (int i = from; i <= to; ++i)
            for (int k = 0; k < (range.collate ? 1 : copies); ++k)
                order.append(i - 1);
    QPainter painter(&device);
    // A painter that cannot begin on the device means nothing was printed, and 0 is returned.
    if (!painter.isActive())
        return 0;
    // Layout is in LayoutDpi pixels; the scale maps them to the device's logical resolution.
    const double scale = device.logicalDpiX() / PrintedPages::LayoutDpi;
    painter.scale(scale, scale);
    for (qsizetype n = 0; n < order.size(); ++n) {
        // A new page comes only between pages, never before the first.
        if (n > 0)
            device.newPage();
        pages.paint(painter, order[n]);
    }
    return int(order.size());
}

bool DocumentPrinter::writePdf(const QTextDocument &document, const PageSetup &page,
                               const QString &path)
{
    QFile file(path);
    // Truncate drops any earlier content at the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("MIZRO"));
        writer.setResolution(300);
        if (print(document, page, writer) == 0)
            return false;
    }
    return file.error() == QFileDevice::NoError;
}

} // namespace mizro::documents
