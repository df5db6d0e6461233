// The banded report: bands placed on pages, empty data sets, and the
// elements drawn where the layout puts them.

#include "memorysource.h"
#include "pdfwords.h"
#include "reports/ledgerlayout.h"
#include "reports/reportdocument.h"
#include "reports/reportrenderer.h"
#include "testsupport.h"
#include "ui/body.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mizro;
using namespace mizro::reports;
using Kind = PlacedBand::Kind;

namespace {

/// A small report: a title, a detail with one data text, a sub-detail
/// with one data text.
ReportLayout smallLayout(bool printIfEmpty, bool subPrintIfEmpty)
{
    ReportLayout r;
    // The report-wide flag decides whether anything is placed when there are no master rows (then
    // a title and one empty detail). The sub-detail flag separately adds an empty sub-detail under
    // a detail that has no sub rows.
    r.printIfEmpty = printIfEmpty;
    // These heights (title 10, detail 20, sub-detail 10) are the figures the page-break test
    // counts on; changing them changes that test's expected tops and band counts.
    r.title.height = 10;
    r.title.label({0, 0, 50, 5}, "TITLE");
    r.detail.height = 20;
    r.detail.dataText({0, 0, 50, 5}, "A");
    r.subDetail.height = 10;
    r.subDetail.printIfEmpty = subPrintIfEmpty;
    r.subDetail.dataText({0, 0, 50, 5}, "B");
    return r;
}

/// Each placed band as kind letter and its texts: "T", "D:x", "S:y".
QStringList outline(const ReportDocument &doc)
{
    // Pages are walked in order and flattened, so page breaks do not show in the list; the page
    // count is checked on its own. Texts are joined for every kind, and the expected lists hold a
    // bare "T", so the title's label does not appear among the texts.
    QStringList out;
    for (const ReportPage &p : doc.pages)
        for (const PlacedBand &b : p.bands)
            out << QString(b.kind == Kind::Title    ? "T"
                           : b.kind == Kind::Detail ? "D:"
                                                    : "S:") +
                       b.texts.join(',');
    return out;
}

// One line of the golden file. Centred compares the midpoint of the found word run with left +
// width/2 instead of comparing its left edge with left.
struct Expected {
    QString text;
    bool centred;
    double left, width, top; // mm on the paper
};

// Parses lines of the form text|C|left|width|top, skipping blank lines and lines starting with #.
// An unreadable file yields an empty vector, which the caller's size check then rejects.
QVector<Expected> readGolden(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QVector<Expected> out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList c = line.split('|');
        // Only the exact field "C" marks centred; any other value means left-aligned.
        out.append({c[0].trimmed(), c[1].trimmed() == "C", c[2].toDouble(), c[3].toDouble(),
                    c[4].toDouble()});
    }
    return out;
}

/// The run of words that spells text, on page 1.
bool findRun(const QVector<PdfWord> &words, const QString &text, PdfWord &found)
{
    // The text is split on single spaces and matched against consecutive words, all on page 1, and
    // the first match wins. The found box is the first word's, with xMax widened to the last
    // word's, so "ENCÜMEN OTURUMU" yields one box spanning both words.
    const QStringList parts = text.split(' ');
    // The bound keeps i + j inside words for every part.
    for (int i = 0; i + parts.size() <= words.size(); ++i) {
        bool same = true;
        for (int j = 0; j < parts.size() && same; ++j)
            same = words[i + j].page == 1 && words[i + j].text == parts[j];
        if (same) {
            found = words[i];
            found.xMax = words[i + parts.size() - 1].xMax;
            return true;
        }
    }
    return false;
}

} // namespace

class TestRenderer : public QObject {
    Q_OBJECT
private slots:
    // masters is the number of master rows, each with field A set to a0, a1, … and no sub rows;
    // expected is the outline that must result.
    void emptyDataSets_data()
    {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<bool>("subPrintIfEmpty");
        QTest::addColumn<int>("masters");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no rows, print-if-empty") << true << false << 0 << QStringList{"T", "D:"};
        QTest::newRow("no rows, both print-if-empty")
            << true << true << 0 << QStringList{"T", "D:", "S:"};
        QTest::newRow("no rows, no flag") << false << true << 0 << QStringList{};
        // With one master row the title and detail appear even though the report-wide flag is off,
        // and the sub-detail flag adds an empty sub-detail.
        QTest::newRow("sub-detail empty, print-if-empty")
            << false << true << 1 << QStringList{"T", "D:a0", "S:"};
        QTest::newRow("sub-detail empty, no flag")
            << false << false << 1 << QStringList{"T", "D:a0"};
    }

    void emptyDataSets()
    {
        QFETCH(bool, printIfEmpty);
        QFETCH(bool, subPrintIfEmpty);
        QFETCH(int, masters);
        QFETCH(QStringList, expected);
        MemorySource source;
        for (int i = 0; i < masters; ++i)
            source.masters.append({{{"A", QString("a%1").arg(i)}}, {}, {}});
        const ReportDocument doc = buildReport(smallLayout(printIfEmpty, subPrintIfEmpty), source);
        QCOMPARE(outline(doc), expected);
        // A report with nothing placed has zero pages, not one blank page.
        QCOMPARE(doc.pageCount(), expected.isEmpty() ? 0 : 1);
        // The move counter must equal the number of master rows, so building steps through each
        // row exactly once, and not at all when there are none.
        QCOMPARE(source.moves, masters);
    }

    // A4 portrait, 277 mm usable: title 10, then details of 20 with two
    // sub-details of 10 each (40 per master row). Six rows fill 250 mm; the
    // seventh row's detail fits (270), its first sub-detail ends exactly at
    // 280 > 277 and starts the next page.
    void bandThatDoesNotFitMovesToTheNextPage()
    {
        MemorySource source;
        // Eight master rows, each with two sub rows "x" and "y", give 40 mm per master row.
        for (int i = 0; i < 8; ++i)
            source.masters.append({{{"A", QString::number(i)}}, {{{"B", "x"}}, {{"B", "y"}}}, {}});
        const ReportDocument doc = buildReport(smallLayout(false, false), source);
        QCOMPARE(doc.pageCount(), 2);
        const QVector<PlacedBand> &first = doc.pages[0].bands;
        // One title, six full master rows of three bands each, and the seventh detail: 20 bands.
        QCOMPARE(first.size(), 1 + 6 * 3 + 1);
        QCOMPARE(first.last().kind, Kind::Detail);
        // 10 + 6 × 40 = 250, so the seventh detail spans 250 to 270.
        QCOMPARE(first.last().top, 250.0);
        const QVector<PlacedBand> &second = doc.pages[1].bands;
        QCOMPARE(second.first().kind, Kind::SubDetail);
        // The moved sub-detail starts at the page top; no title is repeated on the second page.
        QCOMPARE(second.first().top, 0.0);
        QCOMPARE(second.first().texts, QStringList{"x"});
        // Page two holds x at 0 and y at 10, then the eighth detail ("7") at 20.
        QCOMPARE(second[2].texts, QStringList{"7"});
        QCOMPARE(second[2].top, 20.0);
        // Invariant: every band ends within the usable height; 1e-9 absorbs floating-point error
        // from summing heights.
        for (const ReportPage &p : doc.pages)
            for (const PlacedBand &b : p.bands)
                QVERIFY(b.top + doc.band(b.kind).height <= doc.layout.usableHeight() + 1e-9);
    }

    // The committee ledger's first page in a PDF, read back word by word:
    // every text where the layout tables put it.
    void elementsStandWhereTheLayoutPutsThem()
    {
        // Without pdftotext this test fails with the message rather than being skipped.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
                 "pdftotext (poppler-utils) is needed");
        MemorySource source;
        // One meeting row with five fields, one sub row, and the member text as the third element.
        source.masters.append({{{"OTRNO", "7"},
                                {"TARIH", "05/03/2025"},
                                {"SAAT", "10:00"},
                                {"TUR", "1"},
                                {"ACIK", "ENCÜMEN OTURUMU"}},
                               {{{"KARNO", "12"}, {"EVSAY", "4567"}, {"OZET", "Yol"}}},
                               "Ayşe KAYA Üye, "});
        const ReportDocument doc = buildReport(LedgerLayout::make(ui::Body::committee()), source);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("ledger.pdf");
        QString error;
        // On failure writePdf returns false and the error text becomes the failure message.
        QVERIFY2(ReportRenderer::writePdf(doc, pdf, &error), qPrintable(error));
        const QVector<PdfWord> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        const QVector<Expected> golden = readGolden(QFINDTESTDATA("ledger-page1.golden"));
        // Guards against a missing or nearly empty golden file letting the loop pass with nothing
        // checked.
        QVERIFY(golden.size() > 10);
        constexpr double Tolerance = 0.5; // mm
        for (const Expected &e : golden) {
            PdfWord w;
            QVERIFY2(findRun(words, e.text, w), qPrintable("not found: " + e.text));
            // For example, left 100 and width 60 require the run's midpoint to be within 0.5 mm of
            // 130.
            if (e.centred)
                QVERIFY2(
                    qAbs((w.xMin + w.xMax) / 2 - (e.left + e.width / 2)) < Tolerance,
                    qPrintable(QString("%1 centred at %2").arg(e.text).arg((w.xMin + w.xMax) / 2)));
            else
                QVERIFY2(qAbs(w.xMin - e.left) < Tolerance,
                         qPrintable(QString("%1 left at %2").arg(e.text).arg(w.xMin)));
            // The top is checked for every entry, whether centred or not.
            QVERIFY2(qAbs(w.yMin - e.top) < Tolerance,
                     qPrintable(QString("%1 top at %2").arg(e.text).arg(w.yMin)));
        }
    }

    // A summary of 140 letters without a blank, and a long member text:
    // wrapped inside their boxes, never past them.
    void longTextsStayInTheirBoxes()
    {
        QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
        // The 12-letter string repeated 12 times is 144 letters, cut to 140. It has no blank, so
        // the renderer must break inside the word.
        const QString summary = QString("ŞĞÜİÖÇışğüöç").repeated(12).left(140);
        QString members;
        for (int i = 0; i < 12; ++i)
            members = QString("Gülşen ÖZTÜRKOĞLU%1 Meclis Üyesi, ").arg(i) + members;
        MemorySource source;
        source.masters.append({{{"OTRNO", "1"}, {"ACIK", QString(60, QChar(u'Ğ'))}},
                               {{{"KARNO", "1"}, {"OZET", summary}}},
                               members});
        const ReportDocument doc = buildReport(LedgerLayout::make(ui::Body::committee()), source);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("long.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, pdf, nullptr));
        const QVector<PdfWord> words = pdfWords(pdf);
        // Boxes on the paper: summary, description, member box.
        struct Box {
            QString first;
            double left, top, right, bottom;
        };
        // Box edges are offsets from these two tops, in millimetres on the paper.
        const double meeting = 20.6, decision = 39.7;
        const Box boxes[] = {
            {"ŞĞÜ", 100.4, decision + 0.7, 100.4 + 182.2, decision + 0.7 + 6.9},
            {"ĞĞ", 100.6, meeting + 3.5, 100.6 + 62.4, meeting + 3.5 + 14.3},
            {"Gülşen", 167.0, meeting + 3.5, 167.0 + 115.1, meeting + 3.5 + 14.3},
        };
        QString drawnSummary;
        for (const Box &b : boxes) {
            int inside = 0;
            for (const PdfWord &w : words) {
                if (w.page != 1)
                    continue;
                // A word belongs to a box when its top-left corner lies inside it, with 0.5 mm
                // slack on the left and top. Its right and bottom edges must then stay within 0.3
                // mm of the box.
                if (w.xMin < b.left - 0.5 || w.xMin > b.right || w.yMin < b.top - 0.5 ||
                    w.yMin > b.bottom)
                    continue;
                ++inside;
                QVERIFY2(w.xMax <= b.right + 0.3, qPrintable(w.text));
                QVERIFY2(w.yMax <= b.bottom + 0.3, qPrintable(w.text));
                // Summary words are concatenated without separators, so the comparison below holds
                // only if wrapping neither dropped nor added letters.
                if (b.first == "ŞĞÜ")
                    drawnSummary += w.text;
            }
            // At least two words inside means the unbroken text was split into more than one
            // piece.
            QVERIFY2(inside >= 2, qPrintable(b.first)); // wrapped onto more lines
        }
        QCOMPARE(drawnSummary, summary); // two lines, nothing lost
    }

    void pageAsImage()
    {
        MemorySource source;
        // Even with no master rows, the council ledger yields a page 0 to draw.
        const ReportDocument doc = buildReport(LedgerLayout::make(ui::Body::council()), source);
        const QImage page = ReportRenderer::pageImage(doc, 0, 100);
        // 297 mm / 25.4 × 100 = 1169.3 and 210 mm gives 826.8, rounded to 1169 × 827.
        QCOMPARE(page.size(), QSize(1169, 827)); // A4 landscape at 100 dpi
        // The top rule of the meeting band, 10 + 10.6 + 2.2 mm down, is black.
        const int y = qRound((10 + 10.6 + 2.2 + 0.17) / 25.4 * 100);
        // Ten pixels lower (about 2.5 mm) must already be light, so the rule is a thin line and
        // not a filled area.
        QCOMPARE(page.pixelColor(600, y).lightness() < 128, true);
        QCOMPARE(page.pixelColor(600, y + 10).lightness() > 128, true);
    }
};

MIZRO_TEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
