#pragma once

#include "pagesetup.h"

#include <QString>
#include <stdexcept>

class QTextDocument;

namespace mizro::documents {

/// Writes a document as a file for other offices: PDF by our own printing,
/// ODT and DOCX through the LibreOffice Writer engine run headless (an
/// optional package). The office formats are made from a faithful flat
/// OpenDocument text, so page setup, tables and pictures survive.
class DocumentExport {
public:
    enum class Format { Pdf, Odt, Docx };

    /// A failure; text() is what the clerk reads, details() the engine's own.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString &text, const QString &details = {});
        const QString &text() const { return m_text; }
        const QString &details() const { return m_details; }

    private:
        QString m_text;
        QString m_details;
    };

    static QString suffix(Format format);
    static QString formatName(Format format);

    /// The office engine's program, empty when it is not installed. The
    /// environment variable MIZRO_SOFFICE names another one.
    static QString officeProgram();
    static bool officeAvailable() { return !officeProgram().isEmpty(); }
    /// Why ODT and DOCX are not offered, with the package to install.
    static QString officeMissingText();

    /// Writes the file, replacing what is there only when all went well.
    /// Throws Error.
    static void write(const QTextDocument &document, const PageSetup &page, Format format,
                      const QString &path);

    /// Runs the office engine once over the files (one start for all):
    /// each becomes a file of the filter's format ("odt", "docx:MS Word 2007
    /// XML", "fodt", "txt" ...) in outDir. Waits in a local event loop that
    /// takes no input, so windows keep painting. Throws Error.
    static void convert(const QStringList &inputs, const QString &filter, const QString &outDir);
};

} // namespace mizro::documents
