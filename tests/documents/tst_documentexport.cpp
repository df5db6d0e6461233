// Export of a decision document from the editor: ODT and DOCX through the
// office engine, read back by the same engine and compared with what the
// clerk wrote: text, fonts, alignment, lists, tables and their widths,
// pictures, paper, margins, header and footer.

#include "documents/documentcontainer.h"
#include "documents/documentexport.h"
#include "documents/textdocument.h"
#include "testsupport.h"
#include "ui/fileprompts.h"
#include "ui/scriptedmessages.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamReader>

using namespace mizro;
using documents::DocumentContainer;
using documents::DocumentExport;

namespace {

// Both strings carry the Turkish dotted and dotless i, ğ, ş and the other accented letters, so
// they show whether these survive each format. They are also the keys used with
// ReadBack::textProperty, so they must match a read-back paragraph exactly.
const QString Heading = QStringLiteral("KARAAĞAÇLI BELEDİYESİ ENCÜMEN KARARI");
const QString Body = QStringLiteral("Şikâyetler ve itirazlar ıslak imzalı dilekçeyle "
                                    "değerlendirilecektir; İĞÜŞÖÇ ığüşöç.");

/// What the office engine reads back from a file, as flat OpenDocument.
struct ReadBack {
    // Each style or page layout maps to the attributes of all its *-properties elements merged
    // into one hash. An attribute seen later under the same name overwrites the earlier one.
    QHash<QString, QHash<QString, QString>> styles; // name -> properties
    // Child style name to parent style name; property() walks this chain.
    QHash<QString, QString> parents;
    QStringList paragraphs;                      // body text, one per paragraph
    // Keyed by the paragraph's text, so two paragraphs with equal text keep only the later one's
    // styles. The paragraph style comes first, then the span styles in document order.
    QHash<QString, QStringList> paragraphStyles; // text -> its style and spans' styles
    QList<QList<QStringList>> tables;            // table -> row -> cell texts
    QList<QStringList> tableColumns;             // table -> column style names
    // Only the first row's cells are recorded here.
    QList<QList<int>> spans;                     // table -> column spans of the first row
    QStringList lists;                           // texts of list items
    QString header, footer;
    // Set once a page-number field is seen inside a footer, and never cleared.
    bool pageNumber = false;
    // The page layout named by the first master page in the file.
    QString pageLayout;
    int pictures = 0;
    // The width in mm of the last body frame, or -1 if its unit is not one toMm knows.
    double pictureWidth = 0;

    // Looks at the style itself, then its parent, and so on up the chain. It returns the first
    // non-empty value, or an empty string when no style in the chain sets the property or the
    // style name is empty.
    QString property(const QString &style, const QString &name) const
    {
        for (QString s = style; !s.isEmpty(); s = parents.value(s)) {
            const QString v = styles.value(s).value(name);
            if (!v.isEmpty())
                return v;
        }
        return {};
    }
    /// A property of a paragraph's text: its spans' styles first, then its
    /// own.
    QString textProperty(const QString &text, const QString &name) const
    {
        // Moving the paragraph style from the front to the end puts span styles first. For
        // example, ["P1","T1"] becomes ["T1","P1"], so a font set on the span wins over the
        // paragraph's.
        QStringList order = paragraphStyles.value(text);
        if (!order.isEmpty())
            order.move(0, order.size() - 1);
        for (const QString &s : order)
            if (const QString v = property(s, name); !v.isEmpty())
                return v;
        return {};
    }
};

// Converts an ODF length with a unit suffix to millimetres, e.g. "0.5in" gives 0.5 × 25.4 = 12.7.
// Percentages, unknown units and empty strings give -1, which then fails the tolerance checks.
double toMm(const QString &length)
{
    static const QList<QPair<QString, double>> units = {
        {"mm", 1}, {"cm", 10}, {"in", 25.4}, {"pt", 25.4 / 72}, {"pc", 25.4 / 6}};
    for (const auto &[unit, factor] : units)
        if (length.endsWith(unit))
            return length.chopped(unit.size()).toDouble() * factor;
    return -1;
}

// Reads the flat ODF XML in one pass. Several pieces of state steer each element to the right
// place: the style being read, a stack of open paragraphs, the table and list depth, and whether
// the reader is in the body, a header or a footer. A file that cannot be opened gives an empty
// ReadBack.
ReadBack readBack(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    ReadBack r;
    QXmlStreamReader x(&f);
    QString style;    // the style being read
    QStringList text; // paragraphs open, innermost last
    QStringList textStyles;
    int tableDepth = 0, listDepth = 0;
    bool inMargin = false; // the header's and footer's own box
    // Header and footer content only counts once a master page has been seen. Styles and other
    // parts outside office:text are Elsewhere, so their paragraphs are dropped.
    enum { InBody, Header, Footer, Elsewhere } where = Elsewhere;
    QString master;
    while (!x.atEnd()) {
        x.readNext();
        const QString n = x.qualifiedName().toString();
        const QXmlStreamAttributes a = x.attributes();
        if (x.isStartElement()) {
            // A default-style has no style:name, so style stays empty and its properties are
            // skipped by the isEmpty check below.
            if (n == "style:style" || n == "style:page-layout" || n == "style:default-style") {
                style = a.value("style:name").toString();
                if (a.hasAttribute("style:parent-style-name"))
                    r.parents.insert(style, a.value("style:parent-style-name").toString());
            }
            // The header and footer styles sit inside the page layout with their own margins.
            // Without this flag, their fo:margin-* would overwrite the page's margins under the
            // page layout's name.
            if (n == "style:header-style" || n == "style:footer-style")
                inMargin = true;
            if (n.endsWith("-properties") && !style.isEmpty() && !inMargin)
                for (const QXmlStreamAttribute &at : a)
                    r.styles[style].insert(at.qualifiedName().toString(), at.value().toString());
            if (n == "style:master-page" && master.isEmpty()) {
                master = a.value("style:name").toString();
                r.pageLayout = a.value("style:page-layout-name").toString();
            }
            if (n == "style:header" && master.size())
                where = Header;
            if (n == "style:footer" && master.size())
                where = Footer;
            if (n == "office:text")
                where = InBody;
            // Paragraphs can nest, for example inside a frame. Each gets its own stack entry, and
            // characters go only to the innermost one.
            if (n == "text:p" || n == "text:h") {
                text << QString();
                textStyles << a.value("text:style-name").toString();
            }
            if (n == "text:span" && !text.isEmpty())
                textStyles.last() += QLatin1Char(',') + a.value("text:style-name").toString();
            // text:s stands for c spaces, or one space when c is missing.
            if (n == "text:s" && !text.isEmpty())
                text.last() += QString(qMax(1, a.value("text:c").toInt()), QLatin1Char(' '));
            if (n == "text:tab" && !text.isEmpty())
                text.last() += QLatin1Char('\t');
            if (n == "text:page-number")
                r.pageNumber = r.pageNumber || where == Footer;
            if (n == "table:table" && where == InBody) {
                // Only the outermost body table gets an entry. Nested tables raise the depth, and
                // the tableDepth == 1 checks then ignore their columns, rows and cells.
                if (tableDepth++ == 0) {
                    r.tables << QList<QStringList>();
                    r.tableColumns << QStringList();
                    r.spans << QList<int>();
                }
            }
            // A repeated column element adds one entry per column. For example, one element with
            // number-columns-repeated="3" gives three copies of its style name.
            if (n == "table:table-column" && tableDepth == 1)
                for (int i = 0; i < qMax(1, a.value("table:number-columns-repeated").toInt()); ++i)
                    r.tableColumns.last() << a.value("table:style-name").toString();
            if (n == "table:table-row" && tableDepth == 1)
                r.tables.last() << QStringList();
            if (n == "table:table-cell" && tableDepth == 1) {
                r.tables.last().last() << QString();
                // The last table having one row means the cell belongs to the first row. That is
                // the only row whose spans are kept.
                if (r.tables.last().size() == 1)
                    r.spans.last() << qMax(1, a.value("table:number-columns-spanned").toInt());
            }
            if (n == "text:list" && where == InBody)
                ++listDepth;
            // Every body frame is counted, but only the last one's width is kept.
            if (n == "draw:frame" && where == InBody) {
                ++r.pictures;
                r.pictureWidth = toMm(a.value("svg:width").toString());
            }
        } else if (x.isCharacters() && !text.isEmpty()) {
            // Character data outside any paragraph, such as whitespace between elements, is
            // dropped.
            text.last() += x.text();
        } else if (x.isEndElement()) {
            if (n == "style:style" || n == "style:page-layout" || n == "style:default-style")
                style.clear();
            if (n == "style:header" || n == "style:footer")
                where = Elsewhere;
            if (n == "style:header-style" || n == "style:footer-style")
                inMargin = false;
            // A closed paragraph goes to the header or footer, concatenated with no separator, or
            // to the body. A body paragraph inside a list or a top-level table is also added to
            // the list items or to the current cell's text.
            if ((n == "text:p" || n == "text:h") && !text.isEmpty()) {
                const QString t = text.takeLast();
                const QString s = textStyles.takeLast();
                if (where == Header)
                    r.header += t;
                else if (where == Footer)
                    r.footer += t;
                else if (where == InBody) {
                    r.paragraphs << t;
                    r.paragraphStyles.insert(t, s.split(QLatin1Char(','), Qt::SkipEmptyParts));
                    if (listDepth > 0)
                        r.lists << t;
                    // A paragraph inside a cell is also in r.paragraphs. A cell holding several
                    // paragraphs ends up with their texts joined.
                    if (tableDepth == 1 && !r.tables.last().isEmpty() &&
                        !r.tables.last().last().isEmpty())
                        r.tables.last().last().last() += t;
                }
            }
            if (n == "table:table" && where == InBody)
                --tableDepth;
            if (n == "text:list" && where == InBody)
                --listDepth;
        }
    }
    return r;
}

QImage logo()
{
    QImage image(192, 96, QImage::Format_RGB32); // 2 in x 1 in at 96 dpi
    image.fill(Qt::white);
    QPainter p(&image);
    // A blue box on a white field, so the picture is not blank.
    p.fillRect(10, 10, 172, 76, QColor(0x1a, 0x4a, 0x8a));
    return image;
}

/// A decision with what a clerk uses: fonts, alignment, spacing, a list, a
/// table of set column widths with merged cells, a picture; on A5 landscape
/// paper with its own margins, header and footer.
void fill(DocumentContainer &container)
{
    // Content is built with one cursor, block by block. Each insertBlock gets its own block format
    // so alignment and indent do not carry over into the list, table and picture.
    QTextDocument &doc = *container.document();
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setBottomMargin(16); // 12 pt
    QTextCharFormat heading;
    heading.setFontFamilies({"Arial"});
    heading.setFontPointSize(14);
    heading.setFontWeight(QFont::Bold);
    c.setBlockFormat(centred);
    c.insertText(Heading, heading);

    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setTextIndent(48); // 36 pt
    // The read-back expects this as fo:line-height "150%".
    justified.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    QTextCharFormat plain;
    plain.setFontFamilies({"Times New Roman"});
    plain.setFontPointSize(12);
    c.insertBlock(justified, plain);
    c.insertText(Body, plain);

    // The list starts in a plain block, so the justified indent is not inherited. createList makes
    // that block the first item, and the following insertBlock adds the second item to the same
    // list.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    c.createList(numbered);
    c.insertText("Birinci madde");
    c.insertBlock();
    c.insertText("İkinci madde");

    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setCellPadding(4);
    tf.setCellSpacing(0);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // With 165 mm of text width (210 − 30 − 15), these become 41.25, 41.25 and 82.5 mm, the widths
    // checked after export.
    tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 25),
                                  QTextLength(QTextLength::PercentageLength, 25),
                                  QTextLength(QTextLength::PercentageLength, 50)});
    c.insertBlock(QTextBlockFormat(), plain);
    QTextTable *table = c.insertTable(3, 3, tf);
    const QStringList cells = {"Ada", "Parsel", "Malik", "101", "7", "Öztürk Ilgaz", "", "", ""};
    // Row-major filling: cell i goes to row i / 3 and column i % 3, so "101" (i = 3) lands in row
    // 1, column 0. The third row is left empty for the merge.
    for (int i = 0; i < cells.size(); ++i)
        table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(cells[i], plain);
    // Merges the third row into one cell spanning all three columns, then writes the total into
    // it.
    table->mergeCells(2, 0, 1, 3);
    table->cellAt(2, 0).firstCursorPosition().insertText("Toplam: bir parsel", plain);

    // insertTable leaves the cursor in the first cell, so moving to the end keeps the picture out
    // of the table.
    c.movePosition(QTextCursor::End);
    c.insertBlock(QTextBlockFormat(), plain);
    QTextImageFormat picture;
    picture.setName(documents::TextDocument::imageUri(logo()));
    // 192 px at 96 dpi is 2 in, the 50.8 mm the test expects back.
    picture.setWidth(192);
    picture.setHeight(96);
    c.insertImage(picture);

    documents::PageSetup page;
    // Margins are in millimetres, as the export test reads them back. A5 landscape gives a 210 ×
    // 148 mm page.
    page.paper = "A5";
    page.landscape = true;
    page.left = 30;
    page.right = 15;
    page.top = 18;
    page.bottom = 12;
    page.header = "T.C. KARAAĞAÇLI BELEDİYESİ";
    page.footer = "Encümen Kararı 2024/17";
    container.setPageSetup(page);
}

} // namespace

class TestDocumentExport : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so the override set in withoutTheEngineOnlyPdfIsOffered cannot leak
    // into another test.
    void init() { qunsetenv("MIZRO_SOFFICE"); }

    void editorExportsOdtAndDocxThatKeepThePage()
    {
        if (!DocumentExport::officeAvailable())
            QSKIP("LibreOffice Writer (libreoffice-writer-nogui) is not installed");
        ui::ScriptedMessages messages;
        ui::ScriptedFilePrompts files;
        DocumentContainer container(messages, files);
        container.createObject("Word.Document");
        container.doVerb(-1);
        fill(container);

        QTemporaryDir dir;
        const QString odt = dir.filePath("karar.odt");
        const QString docx = dir.filePath("karar"); // the suffix is added
        // Answers are used in order: the ODT prompt gets the first, the DOCX prompt the second.
        files.answer(odt);
        files.answer(docx);
        QElapsedTimer timer;
        timer.start();
        container.odtAction()->trigger();
        // Measures only the ODT export, which includes starting the engine once.
        const qint64 oneStart = timer.elapsed();
        container.docxAction()->trigger();
        // Any message means an export failed, and the messages become the failure text.
        QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.texts().join('\n')));
        QVERIFY(QFile::exists(odt));
        QVERIFY(QFile::exists(docx + ".docx"));
        QCOMPARE(files.lastFilter(), QString("DOCX dosyaları (*.docx)"));

        // Both read back by the engine in one start.
        const QString back = dir.filePath("back");
        QDir().mkpath(back);
        // Distinct base names keep the two conversions from both writing karar.fodt into the same
        // folder.
        QFile::rename(odt, dir.filePath("odt.odt"));
        QFile::rename(docx + ".docx", dir.filePath("docx.docx"));
        DocumentExport::convert({dir.filePath("odt.odt"), dir.filePath("docx.docx")}, "fodt", back);
        // Both files go to the engine in a single convert call.
        qInfo("one export took %lld ms (one start of the engine)", oneStart);

        for (const QString &kind : {QString("odt"), QString("docx")}) {
            qInfo("%s", qPrintable(kind));
            const ReadBack r = readBack(QDir(back).filePath(kind + ".fodt"));
            const QByteArray what = kind.toLatin1();
            // Text, with the Turkish letters.
            QVERIFY2(r.paragraphs.contains(Heading), what);
            QVERIFY2(r.paragraphs.contains(Body), what);
            // Fonts, sizes, alignment, spacing.
            QCOMPARE(r.textProperty(Heading, "style:font-name"), QString("Arial"));
            QCOMPARE(r.textProperty(Heading, "fo:font-size"), QString("14pt"));
            QCOMPARE(r.textProperty(Heading, "fo:font-weight"), QString("bold"));
            QCOMPARE(r.textProperty(Heading, "fo:text-align"), QString("center"));
            // Converts mm back to points: 16 px is 12 pt, about 4.233 mm, and 4.233 / 25.4 × 72
            // rounds to 12.
            QCOMPARE(qRound(toMm(r.textProperty(Heading, "fo:margin-bottom")) / 25.4 * 72), 12);
            QCOMPARE(r.textProperty(Body, "style:font-name"), QString("Times New Roman"));
            QCOMPARE(r.textProperty(Body, "fo:font-size"), QString("12pt"));
            QCOMPARE(r.textProperty(Body, "fo:text-align"), QString("justify"));
            QCOMPARE(r.textProperty(Body, "fo:line-height"), QString("150%"));
            QCOMPARE(qRound(toMm(r.textProperty(Body, "fo:text-indent")) / 25.4 * 72), 36);
            // The list.
            QCOMPARE(r.lists, QStringList({"Birinci madde", "İkinci madde"}));
            // The table: cells, the merged row, the widths (A5 landscape
            // less the margins: 165 mm).
            QCOMPARE(r.tables.size(), 1);
            const QList<QStringList> &t = r.tables.first();
            QCOMPARE(t.size(), 3);
            QCOMPARE(t[0], QStringList({"Ada", "Parsel", "Malik"}));
            QCOMPARE(t[1], QStringList({"101", "7", "Öztürk Ilgaz"}));
            // Only the merged row's first cell is checked, since the covered cells may be read
            // back as extra empty entries.
            QCOMPARE(t[2].first(), QString("Toplam: bir parsel"));
            QCOMPARE(r.tableColumns.first().size(), 3);
            QList<double> widths;
            for (const QString &column : r.tableColumns.first())
                widths << toMm(r.property(column, "style:column-width"));
            // Each width may differ from the expected one by up to 1 mm.
            for (const auto &[got, want] :
                 {std::pair{widths[0], 41.25}, std::pair{widths[1], 41.25},
                  std::pair{widths[2], 82.5}})
                QVERIFY2(qAbs(got - want) < 1.0, QByteArray(what + QByteArray::number(got)));
            // The picture, 2 in wide.
            QCOMPARE(r.pictures, 1);
            QVERIFY2(qAbs(r.pictureWidth - 50.8) < 0.5,
                     QByteArray(what + QByteArray::number(r.pictureWidth)));
            // Paper, margins, header and footer with the page number.
            const auto page = [&](const char *name) {
                // Page properties come from the first master page's layout, in mm.
                return toMm(r.property(r.pageLayout, QString::fromLatin1(name)));
            };
            QVERIFY2(qAbs(page("fo:page-width") - 210) < 0.5, what);
            QVERIFY2(qAbs(page("fo:page-height") - 148) < 0.5, what);
            QVERIFY2(qAbs(page("fo:margin-left") - 30) < 0.5, what);
            QVERIFY2(qAbs(page("fo:margin-right") - 15) < 0.5, what);
            QVERIFY2(qAbs(page("fo:margin-top") - 18) < 0.5, what);
            QVERIFY2(qAbs(page("fo:margin-bottom") - 12) < 0.5, what);
            QCOMPARE(r.header, QString("T.C. KARAAĞAÇLI BELEDİYESİ"));
            // The footer text is followed by a tab and then the page number field. Only the start
            // is compared, because the field's digits come after the tab.
            QVERIFY2(r.footer.startsWith("Encümen Kararı 2024/17\t"), qPrintable(r.footer));
            QVERIFY(r.pageNumber);
        }
    }

    void withoutTheEngineOnlyPdfIsOffered()
    {
        // Pointing the override at a path that does not exist makes the engine unavailable.
        qputenv("MIZRO_SOFFICE", "/nonexistent/soffice");
        QVERIFY(!DocumentExport::officeAvailable());
        ui::ScriptedMessages messages;
        ui::ScriptedFilePrompts files;
        DocumentContainer container(messages, files);
        container.createObject("Word.Document");
        container.doVerb(-1);
        QTextCursor(container.document()).insertText(Heading);
        QVERIFY(container.docxAction()->toolTip().contains("libreoffice-writer-nogui"));

        container.docxAction()->trigger();
        QCOMPARE(messages.texts(), QStringList{DocumentExport::officeMissingText()});
        // Without the engine, DOCX shows exactly one message and never asks for a file name.
        QCOMPARE(files.asked(), 0);

        QTemporaryDir dir;
        files.answer(dir.filePath("karar.pdf"));
        container.pdfAction()->trigger();
        // Still the single message from the DOCX attempt, so the PDF export added none.
        QCOMPARE(messages.entries().size(), 1);
        QVERIFY(QFile::exists(dir.filePath("karar.pdf")));
    }
};

MIZRO_TEST_MAIN(TestDocumentExport)
#include "tst_documentexport.moc"
