#pragma once

#include "pagesetup.h"

#include <QRectF>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

namespace mizro::documents {

/// A document laid out on its paper: the body cut into pages, the header on
/// top of every page, the footer and the page number at the bottom, all
/// inside the margins. Sizes are in layout pixels (96 dpi), so that pixel
/// sizes in the HTML and point sizes of the fonts both keep their size on
/// paper; whoever paints scales the painter to its device.
class PrintedPages {
public:
    static constexpr double LayoutDpi = 96.0;

    PrintedPages(const QTextDocument &document, const PageSetup &page);
    ~PrintedPages();

    int count() const;
    /// The paper, and the area inside its margins, in layout pixels.
    QSizeF paperSize() const;
    QRectF paintRect() const;
    /// Draws page index (from 0) with the painter's origin at the top left
    /// corner of the area inside the margins.
    void paint(QPainter &painter, int index) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Which pages to print, from 1; 0 for the first or last page of the
/// document. Collated copies print the whole range again; otherwise each
/// page is repeated.
struct PrintRange {
    int from = 0;
    int to = 0;
    int copies = 1;
    bool collate = true;
};

/// Prints a document page by page on a printer or a PDF.
class DocumentPrinter {
public:
    using Range = PrintRange;
    /// The range and copies chosen in a print dialog; copies the printer
    /// makes itself are not printed again.
    static Range rangeOf(const QPrinter &printer);

    /// Returns the number of pages printed.
    static int print(const QTextDocument &document, const PageSetup &page,
                     QPagedPaintDevice &device, const Range &range = {});
    /// Writes a PDF file; false when the file cannot be written.
    static bool writePdf(const QTextDocument &document, const PageSetup &page, const QString &path);
    /// Pages the document takes with this page setup.
    static int pageCount(const QTextDocument &document, const PageSetup &page);
};

} // namespace mizro::documents
