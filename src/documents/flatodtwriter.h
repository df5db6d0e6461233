#pragma once

#include "pagesetup.h"

#include <QByteArray>

class QTextDocument;

namespace mizro::documents {

/// A document as flat OpenDocument text (one XML file) that keeps what the
/// printed page shows: fonts, sizes, alignment, spacing, lists, tables with
/// their column widths and merged cells, pictures, and the page setup (paper,
/// margins, header, footer with the page number). The office engine turns it
/// into ODT or DOCX.
class FlatOdtWriter {
public:
    static QByteArray write(const QTextDocument &document, const PageSetup &page);
};

} // namespace mizro::documents
