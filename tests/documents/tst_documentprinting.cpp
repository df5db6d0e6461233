// Printed decision texts: header, footer and page number at their size and
// inside the margins on every device, and the pages the clerk chose.

#include "../reports/pdfwords.h"
#include "documents/documentcontainer.h"
#include "documents/documentprinter.h"
#include "testsupport.h"
#include "ui/fileprompts.h"
#include "ui/scriptedmessages.h"

#include <QAction>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>

using namespace mizro;
using documents::DocumentContainer;
using documents::DocumentPrinter;

namespace {

// Word coordinates from pdfWords are treated as millimetres in this file. This factor turns them
// back into points.
constexpr double MmPerPoint = 25.4 / 72.0;

// A document of `lines` body lines with the given header and footer. The page setup is read,
// changed and set back, so every other value stays at the container's default.
struct Fixture {
    ui::ScriptedMessages messages;
    ui::ScriptedFilePrompts files;
    DocumentContainer container{messages, files};

    Fixture(int lines, const QString &header, const QString &footer)
    {
        container.createObject("Word.Document");
        QTextCursor c(container.document());
        for (int i = 0; i < lines; ++i)
            c.insertText(QString("Gövde satırı %1. ğüşıöç\n").arg(i));
        documents::PageSetup page = container.pageSetup();
        page.header = header;
        page.footer = footer;
        container.setPageSetup(page);
    }
};

// The height of a word as pdftotext reads it is its font's line height:
// about 1.15 times its size for the Liberation and DejaVu fonts.
double sizeInPoints(const PdfWord &w)
{
    // For a 12 pt word, the line height is 13.8 pt, or 4.87 mm. Then 4.87 / 0.3528 / 1.15 gives
    // back 12.
    return (w.yMax - w.yMin) / MmPerPoint / 1.15;
}

bool isMargin(const PdfWord &w, const QStringList &marginWords)
{
    // Page numbers and the slash between them count as margin text along with the header and
    // footer words. Only words that are all digits match.
    return marginWords.contains(w.text) || w.text == "/" ||
           w.text.contains(QRegularExpression("^\\d+$"));
}

} // namespace

class TestDocumentPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every test here reads PDFs through pdftotext, so the whole case fails when it is
        // missing.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
                 "pdftotext (poppler-utils) is needed");
    }

    // Print and preview drew the margins' text 12.5 times too large, the PDF
    // about 3 times, across the page edge and over the first and last lines.
    void marginsAtTheirSizeInsideTheMargins_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("header");
        QTest::newRow("pdf button") << "pdf"
                                    << "Belediye Encümeni";
        QTest::newRow("printer and preview") << "printer"
                                             << "Belediye Encümeni";
        QTest::newRow("no header") << "pdf"
                                   << "";
    }
    void marginsAtTheirSizeInsideTheMargins()
    {
        QFETCH(QString, device);
        QFETCH(QString, header);
        // With a header, 90 lines run onto at least two pages and a footer is added. Without one,
        // 3 lines fit on one page with no footer.
        Fixture f(header.isEmpty() ? 3 : 90, header, header.isEmpty() ? "" : "Yazı İşleri");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("karar.pdf");
        if (device == "pdf") {
            f.files.answer(pdf);
            f.container.pdfAction()->trigger();
            QCOMPARE(f.messages.entries().size(), 0);
        } else {
            // The printer the print dialog and the preview both draw on.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QVERIFY(DocumentPrinter::print(*f.container.document(), f.container.pageSetup(),
                                           printer) > 0);
        }
        const documents::PageSetup page = f.container.pageSetup();
        const QVector<PdfWord> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        // The page count is taken from the last word's page.
        const int pages = words.last().page;
        QCOMPARE(pages, DocumentPrinter::pageCount(*f.container.document(), page));
        QVERIFY(header.isEmpty() ? pages == 1 : pages >= 2);
        const QStringList marginWords = {"Belediye", "Encümeni", "Yazı", "İşleri"};
        for (int p = 1; p <= pages; ++p) {
            // The 1e9 and 0 sentinels let the first word on the page set each bound.
            double bodyTop = 1e9, bodyBottom = 0, marginTop = 1e9, marginBottom = 0;
            QStringList seen;
            for (const PdfWord &w : words) {
                if (w.page != p)
                    continue;
                // Everything stays inside the margins.
                QVERIFY2(w.xMin >= page.left - 0.5 && w.xMax <= 210 - page.right + 0.5,
                         qPrintable(w.text));
                QVERIFY2(w.yMin >= page.top - 0.5 && w.yMax <= 297 - page.bottom + 0.5,
                         qPrintable(w.text));
                if (isMargin(w, marginWords)) {
                    QVERIFY2(qAbs(sizeInPoints(w) - 9) < 1,
                             qPrintable(QString("%1: %2 pt").arg(w.text).arg(sizeInPoints(w))));
                    seen << w.text;
                    // The header's top line is marked by "Belediye". Every other margin word,
                    // including page numbers, pushes marginBottom down, so the footer or page
                    // number sets it.
                    if (w.text == "Belediye")
                        marginTop = w.yMax;
                    else
                        marginBottom = qMax(marginBottom, w.yMin);
                } else {
                    QVERIFY2(qAbs(sizeInPoints(w) - 12) < 1.2, qPrintable(w.text));
                    bodyTop = qMin(bodyTop, w.yMin);
                    bodyBottom = qMax(bodyBottom, w.yMax);
                }
            }
            // Each page shows its own number and the total.
            QVERIFY(seen.contains(QString::number(p)));
            QVERIFY(seen.contains(QString::number(pages)));
            // The header above the first line, the footer below the last.
            if (!header.isEmpty()) {
                QVERIFY(seen.contains("Belediye") && seen.contains("İşleri"));
                QVERIFY(marginTop < bodyTop);
            }
            // Checked even without a header, because the page number still sits below the body.
            QVERIFY(bodyBottom < marginBottom);
        }
    }

    // Pages 2 to 3 of an 8-page decision printed all 8.
    void thePrintDialogsRangeAndCopies()
    {
        Fixture f(360, "Belediye Encümeni", "");
        const int total =
            DocumentPrinter::pageCount(*f.container.document(), f.container.pageSetup());
        QVERIFY(total >= 4);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        // rangeOf reads the range set on the printer back as from and to.
        const DocumentPrinter::Range chosen = DocumentPrinter::rangeOf(printer);
        QCOMPARE(chosen.from, 2);
        QCOMPARE(chosen.to, 3);

        const struct {
            bool collate;
            QStringList numbers;
        } cases[] = {{true, {"2", "3", "2", "3"}}, {false, {"2", "2", "3", "3"}}};
        for (const auto &c : cases) {
            QTemporaryDir dir;
            const QString pdf = dir.filePath("karar.pdf");
            QPdfWriter writer(pdf);
            QCOMPARE(DocumentPrinter::print(*f.container.document(), f.container.pageSetup(),
                                            writer, {2, 3, 2, c.collate}),
                     4);
            QStringList numbers;
            for (int p = 1; p <= 4; ++p) {
                const QRegularExpressionMatch m =
                    QRegularExpression("(\\d+) ?/ ?(\\d+)$").match(pdfPageText(pdf, p));
                QVERIFY(m.hasMatch());
                QCOMPARE(m.captured(2).toInt(), total);
                numbers << m.captured(1);
            }
            QCOMPARE(numbers, c.numbers);
        }
    }

    // The municipality's logo on top of every page, above the header's text
    // and inside the margins; kept with the page setup.
    void headerPictureOnEveryPage()
    {
        Fixture f(90, "Belediye Encümeni", "");
        f.container.doVerb(-1);
        QTemporaryDir dir;
        QImage logo(400, 400, QImage::Format_RGB32);
        logo.fill(Qt::darkRed);
        QVERIFY(logo.save(dir.filePath("logo.png")));
        f.files.answer(dir.filePath("logo.png"));
        f.container.headerPictureAction()->trigger();
        QCOMPARE(f.messages.entries().size(), 0);
        Fixture g(0, "", "");
        // Loading f's saved stream into a fresh container shows the header picture travels with
        // the page setup.
        g.container.loadFromStream(f.container.saveToStream());
        QVERIFY(!g.container.pageSetup().headerImage.isEmpty());
        const QString pdf = dir.filePath("karar.pdf");
        QVERIFY(DocumentPrinter::writePdf(*f.container.document(), f.container.pageSetup(), pdf));
        const QVector<PdfWord> words = pdfWords(pdf);
        const int pages = words.last().page;
        QVERIFY(pages >= 2);
        const documents::PageSetup page = f.container.pageSetup();
        for (const PdfWord &w : words) {
            if (w.text == "Belediye") {
                // Below a picture 20 mm high at most, that starts at the margin.
                QVERIFY(w.yMin > page.top + 15);
                QVERIFY(w.yMax < page.top + 20 + 8);
            } else if (w.text.startsWith("Gövde")) {
                QVERIFY(w.yMin > page.top + 20);
            }
        }
        QProcess images;
        images.start("pdfimages", {"-list", pdf});
        QVERIFY(images.waitForFinished(30000));
        // A heading line, a rule, then one line for each picture drawn.
        const int drawn =
            int(QString::fromUtf8(images.readAllStandardOutput()).trimmed().count('\n')) - 1;
        QCOMPARE(drawn, pages);
    }
};

MIZRO_TEST_MAIN(TestDocumentPrinting)
#include "tst_documentprinting.moc"
