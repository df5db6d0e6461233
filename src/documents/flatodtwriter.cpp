/*
 * Turns a QTextDocument and its page setup into one flat OpenDocument text XML, returned as UTF-8
 * bytes. Writer walks the root frame's blocks, lists and tables in order. It turns each block
 * format, character format, list, table column and cell into property XML, which Styles
 * deduplicates and names. Styles and fonts are collected while the body and master page are
 * written, so both must be built before the style sections are put out. Lengths from the document
 * are layout pixels converted to points at 0.75, page size and margins are written in millimetres,
 * and images are embedded inline as base64.
 */
#include "flatodtwriter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <map>

namespace mizro::documents {

namespace {

// The document is laid out at 96 dpi: a pixel of its formats is 0.75 pt.
constexpr double PtPerPx = 0.75;
// Point size of the header and footer text; pageLayout also uses it to size the gap between them
// and the body.
constexpr double MarginFontSize = 9;

// Formats a length in points with two decimals, e.g. 13.5 becomes "13.50pt".
QString pt(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("pt");
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Builds one XML attribute with a leading space and escapes the value, so quotes and angle
// brackets in user text stay inside it; attr("a", "x\"y") gives a="x&quot;y".
QString attr(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + escaped(value) +
           QLatin1Char('"');
}

// HexRgb gives #rrggbb with no alpha, so a translucent brush is written as its opaque colour.
QString colour(const QBrush &brush)
{
    return brush.color().name(QColor::HexRgb);
}

// The styles a document needs, each written once.
class Styles {
public:
    // Returns the name of the automatic style with these properties in this family and writes its
    // XML only the first time. The key joins family and properties, so equal properties in two
    // families make two styles. The number counts all styles so far, not those of one prefix: a
    // new paragraph, then a new span, then another new paragraph are named P1, T2 and P3.
    QString name(const QString &family, const QString &prefix, const QString &properties)
    {
        const QString key = family + QLatin1Char('|') + properties;
        auto it = m_names.find(key);
        if (it != m_names.end())
            return it->second;
        const QString name = prefix + QString::number(m_names.size() + 1);
        m_names.emplace(key, name);
        m_xml += QStringLiteral("<style:style") + attr("style:name", name) +
                 attr("style:family", family) + QLatin1Char('>') + properties +
                 QStringLiteral("</style:style>");
        return name;
    }
    // Same deduplication for list styles, keyed by the whole level XML and numbered L1, L2 and so
    // on in a sequence of their own.
    QString listStyle(const QString &levelXml)
    {
        auto it = m_lists.find(levelXml);
        if (it != m_lists.end())
            return it->second;
        const QString name = QStringLiteral("L") + QString::number(m_lists.size() + 1);
        m_lists.emplace(levelXml, name);
        m_xml += QStringLiteral("<text:list-style") + attr("style:name", name) + QLatin1Char('>') +
                 levelXml + QStringLiteral("</text:list-style>");
        return name;
    }
    void addFont(const QString &family) { m_fonts.insert(family); }
    const QString &xml() const { return m_xml; }
    // The names are sorted so the declarations come out in the same order on every run, whatever
    // order the set iterates in.
    QString fontDecls() const
    {
        QStringList fonts(m_fonts.begin(), m_fonts.end());
        fonts.sort();
        QString out;
        for (const QString &f : fonts)
            out += QStringLiteral("<style:font-face") + attr("style:name", f) +
                   attr("svg:font-family", QLatin1Char('\'') + f + QLatin1Char('\'')) +
                   QStringLiteral("/>");
        return out;
    }

private:
    std::map<QString, QString> m_names;
    std::map<QString, QString> m_lists;
    // Every font family used anywhere, each declared once by fontDecls.
    QSet<QString> m_fonts;
    // Every style element in the order it was first asked for, written inside
    // office:automatic-styles.
    QString m_xml;
};

class Writer {
public:
    // The text width is the page's paint rect in points; it bounds tables and images and places
    // the footer's right tab.
    Writer(const QTextDocument &document, const PageSetup &page)
        : m_document(document), m_page(page),
          m_textWidth(page.pageLayout().paintRect(QPageLayout::Point).width())
    {
    }

    QByteArray write()
    {
        // The page font is registered first, because the default style names it even when no text
        // sets a family.
        m_styles.addFont(m_page.fontFamily);
        QString body;
        // The body and the master page are built before any header section because both add styles
        // and fonts. Only after them are fontDecls and the automatic styles complete.
        writeFlow(body, m_document.rootFrame()->begin(), m_document.rootFrame()->end());
        const QString master = masterPage();
        QString out = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document"
            " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
            " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
            " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
            " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
            " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
            " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
            " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
            " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
            " office:version=\"1.3\""
            " office:mimetype=\"application/vnd.oasis.opendocument.text\">");
        out += QStringLiteral("<office:font-face-decls>") + m_styles.fontDecls() +
               QStringLiteral("</office:font-face-decls>");
        // The default paragraph style sets zero margins and single line height, so only explicit
        // block formats add spacing. The page font and size become the default for all text.
        out += QStringLiteral("<office:styles><style:default-style style:family=\"paragraph\">"
                              "<style:paragraph-properties fo:margin-top=\"0pt\" "
                              "fo:margin-bottom=\"0pt\" fo:line-height=\"100%\" "
                              "fo:hyphenate=\"false\"/><style:text-properties") +
               attr("style:font-name", m_page.fontFamily) +
               attr("fo:font-size", pt(m_page.fontSize)) +
               QStringLiteral(" fo:language=\"tr\" fo:country=\"TR\"/></style:default-style>"
                              "<style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
                              "</office:styles>");
        out += QStringLiteral("<office:automatic-styles>") + pageLayout() + m_styles.xml() +
               QStringLiteral("</office:automatic-styles>");
        out += QStringLiteral("<office:master-styles>") + master +
               QStringLiteral("</office:master-styles>");
        out += QStringLiteral("<office:body><office:text>") + body +
               QStringLiteral("</office:text></office:body></office:document>\n");
        return out.toUtf8();
    }

private:
    // Blocks and frames (tables) in order, consecutive list items inside
    // their list.
    void writeFlow(QString &out, QTextFrame::iterator it, QTextFrame::iterator end)
    {
        // The QTextList whose text:list element is open in this flow. Each nested call keeps its
        // own, so a table cell never closes its caller's list.
        QTextList *open = nullptr;
        const auto closeList = [&] {
            if (open)
                out += QStringLiteral("</text:list>");
            open = nullptr;
        };
        for (; it != end; ++it) {
            if (QTextFrame *frame = it.currentFrame()) {
                // A frame ends any open list first, so a table never ends up inside a text:list
                // element.
                closeList();
                if (auto *table = qobject_cast<QTextTable *>(frame))
                    writeTable(out, *table);
                else
                    writeFlow(out, frame->begin(), frame->end());
                continue;
            }
            const QTextBlock block = it.currentBlock();
            // Invalid blocks are skipped and leave any open list open.
            if (!block.isValid())
                continue;
            QTextList *list = block.textList();
            // Any change of list, including to no list, ends the current list element before
            // another one opens.
            if (list != open) {
                closeList();
                if (list) {
                    out += QStringLiteral("<text:list") +
                           attr("text:style-name", listStyle(*list, block));
                    // When the same QTextList comes back after other content, e.g. items 1 and 2,
                    // a plain paragraph, then item 3, the list reopens with continue-numbering so
                    // the third item keeps 3.
                    if (m_seenLists.contains(list))
                        out += QStringLiteral(" text:continue-numbering=\"true\"");
                    out += QLatin1Char('>');
                    m_seenLists.insert(list);
                    open = list;
                }
            }
            if (open)
                out += QStringLiteral("<text:list-item>");
            // With inList set, the paragraph leaves its left margin and text indent out, because
            // the list style carries them.
            writeParagraph(out, block, open != nullptr);
            if (open)
                out += QStringLiteral("</text:list-item>");
        }
        closeList();
    }

    // Builds a one-level list style from the list format and the first block of the run. The
    // indent in points is (left margin + (block indent + list indent) × indent width) × 0.75. With
    // no margin, block indent 0, list indent 1 and an indent width of 40 px, that is 30 pt.
    QString listStyle(const QTextList &list, const QTextBlock &first)
    {
        const QTextListFormat f = list.format();
        const double indent =
            (first.blockFormat().leftMargin() +
             (first.blockFormat().indent() + f.indent()) * m_document.indentWidth()) *
            PtPerPx;
        // The label hangs back by at most 18 pt. At a 30 pt indent the bullet starts at 12 pt and
        // the text at the tab stop at 30 pt.
        const double label = qMin(indent, 18.0);
        const QString alignment =
            QStringLiteral("<style:list-level-properties "
                           "text:list-level-position-and-space-mode=\"label-alignment\">"
                           "<style:list-level-label-alignment text:label-followed-by=\"listtab\"") +
            attr("text:list-tab-stop-position", pt(indent)) + attr("fo:text-indent", pt(-label)) +
            attr("fo:margin-left", pt(indent)) + QStringLiteral("/></style:list-level-properties>");
        QString level;
        const auto bullet = [&](const QString &c) {
            level = QStringLiteral("<text:list-level-style-bullet text:level=\"1\"") +
                    attr("text:bullet-char", c) + QLatin1Char('>') + alignment +
                    QStringLiteral("</text:list-level-style-bullet>");
        };
        // The suffix falls back to "." only when the format has no suffix property, so a suffix
        // set empty stays empty.
        const auto number = [&](const QString &format) {
            level = QStringLiteral("<text:list-level-style-number text:level=\"1\"") +
                    attr("style:num-format", format) + attr("style:num-prefix", f.numberPrefix()) +
                    attr("style:num-suffix", f.hasProperty(QTextFormat::ListNumberSuffix)
                                                 ? f.numberSuffix()
                                                 : QStringLiteral(".")) +
                    QLatin1Char('>') + alignment +
                    QStringLiteral("</text:list-level-style-number>");
        };
        // Any style not listed here, the disc style included, gets the default bullet.
        switch (f.style()) {
        case QTextListFormat::ListCircle:
            bullet(QStringLiteral("◦"));
            break;
        case QTextListFormat::ListSquare:
            bullet(QStringLiteral("▪"));
            break;
        case QTextListFormat::ListDecimal:
            number(QStringLiteral("1"));
            break;
        case QTextListFormat::ListLowerAlpha:
            number(QStringLiteral("a"));
            break;
        case QTextListFormat::ListUpperAlpha:
            number(QStringLiteral("A"));
            break;
        case QTextListFormat::ListLowerRoman:
            number(QStringLiteral("i"));
            break;
        case QTextListFormat::ListUpperRoman:
            number(QStringLiteral("I"));
            break;
        default:
            bullet(QStringLiteral("•"));
            break;
        }
        // Equal level XML gives the same L name, so lists that look alike share one style.
        return m_styles.listStyle(level);
    }

    // Writes only the properties the format sets, and returns an empty string when there are none
    // so callers can skip the span. The family is the first of the font families, falling back to
    // the single family property, and each family found is registered for the font declarations.
    QString textProperties(const QTextCharFormat &f)
    {
        QString p;
        QString family;
        if (f.hasProperty(QTextFormat::FontFamilies)) {
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty())
                family = families.first();
        }
        if (family.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
            family = f.stringProperty(QTextFormat::FontFamily);
        if (!family.isEmpty()) {
            m_styles.addFont(family);
            p += attr("style:font-name", family);
        }
        double size = 0;
        // A point size wins over a pixel size; pixels convert at 0.75, so 16 px becomes 12 pt.
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            size = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize) &&
                 f.intProperty(QTextFormat::FontPixelSize) > 0)
            size = f.intProperty(QTextFormat::FontPixelSize) * PtPerPx;
        if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
            // Headings and <big>/<small>: the steps Qt lays them out with.
            static const double steps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
            // The adjustment is shifted by 2 and clamped into the table: 0 picks 1.0, 1 picks 1.2,
            // 4 or more picks 2.4, -2 or less picks 0.7. Without its own size the document default
            // is scaled, e.g. 12 pt at adjustment 1 becomes 14.4 pt.
            const int step = qBound(0, f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 6);
            size = (size > 0 ? size : m_defaultSize) * steps[step];
        }
        if (size > 0)
            p += attr("fo:font-size", pt(size));
        // Weights from DemiBold up are written as bold; any lighter weight that is set becomes
        // normal.
        if (f.hasProperty(QTextFormat::FontWeight))
            p += attr("fo:font-weight", f.fontWeight() >= QFont::DemiBold
                                            ? QStringLiteral("bold")
                                            : QStringLiteral("normal"));
        if (f.hasProperty(QTextFormat::FontItalic))
            p += attr("fo:font-style",
                      f.fontItalic() ? QStringLiteral("italic") : QStringLiteral("normal"));
        // The spell-check underline is left out; every other underline style, or the underline
        // flag, is written as one solid line.
        if (f.fontUnderline() || (f.hasProperty(QTextFormat::TextUnderlineStyle) &&
                                  f.underlineStyle() != QTextCharFormat::NoUnderline &&
                                  f.underlineStyle() != QTextCharFormat::SpellCheckUnderline))
            p += QStringLiteral(" style:text-underline-style=\"solid\" "
                                "style:text-underline-width=\"auto\" "
                                "style:text-underline-color=\"font-color\"");
        if (f.fontStrikeOut())
            p += QStringLiteral(" style:text-line-through-style=\"solid\"");
        // A brush set to NoBrush counts as unset, so no colour is written for it.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            p += attr("fo:color", colour(f.foreground()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p += attr("fo:background-color", colour(f.background()));
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            p += QStringLiteral(" style:text-position=\"super 58%\"");
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            p += QStringLiteral(" style:text-position=\"sub 58%\"");
        if (f.hasProperty(QTextFormat::FontCapitalization)) {
            if (f.fontCapitalization() == QFont::AllUppercase)
                p += QStringLiteral(" fo:text-transform=\"uppercase\"");
            else if (f.fontCapitalization() == QFont::SmallCaps)
                p += QStringLiteral(" fo:font-variant=\"small-caps\"");
        }
        return p.isEmpty() ? QString()
                           : QStringLiteral("<style:text-properties") + p + QStringLiteral("/>");
    }

    // Builds paragraph properties from a block format, or returns an empty string when nothing is
    // set. Margins appear only when positive and the text indent only when non-zero, each
    // converted from pixels to points.
    QString paragraphProperties(const QTextBlockFormat &f, bool inList)
    {
        QString p;
        // Justify is tested before centre, right and left, so a combination of bits is settled in
        // that order.
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify)
            p += QStringLiteral(" fo:text-align=\"justify\"");
        else if (a & Qt::AlignHCenter)
            p += QStringLiteral(" fo:text-align=\"center\"");
        else if (a & Qt::AlignRight)
            p += QStringLiteral(" fo:text-align=\"end\"");
        else if (a & Qt::AlignLeft)
            p += QStringLiteral(" fo:text-align=\"start\"");
        if (f.topMargin() > 0)
            p += attr("fo:margin-top", pt(f.topMargin() * PtPerPx));
        if (f.bottomMargin() > 0)
            p += attr("fo:margin-bottom", pt(f.bottomMargin() * PtPerPx));
        // Inside a list the list style sets the left margin and the hanging label, and a margin
        // written here would override them.
        if (!inList) {
            const double left = f.leftMargin() + f.indent() * m_document.indentWidth();
            if (left > 0)
                p += attr("fo:margin-left", pt(left * PtPerPx));
            if (f.textIndent() != 0)
                p += attr("fo:text-indent", pt(f.textIndent() * PtPerPx));
        }
        if (f.rightMargin() > 0)
            p += attr("fo:margin-right", pt(f.rightMargin() * PtPerPx));
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // Proportional heights are percentages: 150 becomes "150%".
            p += attr("fo:line-height", QString::number(f.lineHeight(), 'f', 0) + QLatin1Char('%'));
            break;
        case QTextBlockFormat::FixedHeight:
            p += attr("fo:line-height", pt(f.lineHeight() * PtPerPx));
            break;
        case QTextBlockFormat::MinimumHeight:
            p += attr("style:line-height-at-least", pt(f.lineHeight() * PtPerPx));
            break;
        case QTextBlockFormat::LineDistanceHeight:
            p += attr("style:line-spacing", pt(f.lineHeight() * PtPerPx));
            break;
        default:
            break;
        }
        // Both flags may be set, which gives a page break on each side of the paragraph.
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            p += QStringLiteral(" fo:break-before=\"page\"");
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
            p += QStringLiteral(" fo:break-after=\"page\"");
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p += attr("fo:background-color", colour(f.background()));
        return p.isEmpty()
                   ? QString()
                   : QStringLiteral("<style:paragraph-properties") + p + QStringLiteral("/>");
    }

    // Writes one block as a text:p whose style joins the block format and the block's character
    // format, then its fragments in order: images inline, text inside a span when its format sets
    // anything.
    void writeParagraph(QString &out, const QTextBlock &block, bool inList)
    {
        const QString style = m_styles.name(QStringLiteral("paragraph"), QStringLiteral("P"),
                                            paragraphProperties(block.blockFormat(), inList) +
                                                textProperties(block.charFormat()));
        out += QStringLiteral("<text:p") + attr("text:style-name", style) + QLatin1Char('>');
        bool spaceBefore = true; // a leading space would be dropped
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // Each character of an image fragment is one image, so a fragment of length 2
                // writes the picture twice.
                for (int i = 0; i < fragment.length(); ++i)
                    writeImage(out, format.toImageFormat());
                spaceBefore = false;
                continue;
            }
            const QString span = textProperties(format);
            if (!span.isEmpty())
                out += QStringLiteral("<text:span") +
                       attr("text:style-name",
                            m_styles.name(QStringLiteral("text"), QStringLiteral("T"), span)) +
                       QLatin1Char('>');
            for (const QChar c : fragment.text()) {
                const char16_t u = c.unicode();
                // A space right after another space, or at the very start, becomes text:s, which
                // is kept where a plain space would be collapsed. "a  b" gives "a <text:s/>b".
                if (u == u' ') {
                    out += spaceBefore ? QStringLiteral("<text:s/>") : QStringLiteral(" ");
                    spaceBefore = true;
                    continue;
                }
                spaceBefore = false;
                if (u == u'\t')
                    out += QStringLiteral("<text:tab/>");
                else if (u == QChar::LineSeparator || u == u'\n')
                    out += QStringLiteral("<text:line-break/>");
                else if (u == u'<')
                    out += QStringLiteral("&lt;");
                else if (u == u'>')
                    out += QStringLiteral("&gt;");
                else if (u == u'&')
                    out += QStringLiteral("&amp;");
                else if (u >= 0x20 && u != QChar::ObjectReplacementCharacter && u != 0xFFFE &&
                         u != 0xFFFF)
                    out += c;
            }
            if (!span.isEmpty())
                out += QStringLiteral("</text:span>");
        }
        out += QStringLiteral("</text:p>");
    }

    void writeImage(QString &out, const QTextImageFormat &f)
    {
        const QString name = f.name();
        QByteArray bytes;
        // For a data URI, the bytes after the comma are percent-decoded, then base64-decoded when
        // the header ends in ";base64", and those bytes are embedded as they are.
        if (name.startsWith(QLatin1String("data:"))) {
            const QByteArray uri = QUrl(name).toString(QUrl::FullyEncoded).toLatin1();
            const qsizetype comma = uri.indexOf(',');
            if (comma > 0) {
                bytes = QByteArray::fromPercentEncoding(uri.mid(comma + 1));
                if (uri.left(comma).endsWith(";base64"))
                    bytes = QByteArray::fromBase64(bytes);
            }
        }
        // The image must still load as a document resource; if it does not, nothing is written,
        // not even the data URI's bytes.
        const QImage image =
            qvariant_cast<QImage>(m_document.resource(QTextDocument::ImageResource, QUrl(name)));
        if (image.isNull())
            return;
        // Any other source is embedded as freshly encoded PNG.
        if (bytes.isEmpty()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        // A size that is unset or not positive comes from the other one through the image's aspect
        // ratio, or both come from the image. qMax(1, …) keeps a zero dimension from dividing. A
        // width of 200 px on a 400×300 image gives 150 px, written as 150 pt by 112.5 pt.
        double w = f.width() > 0 ? f.width() : 0;
        double h = f.height() > 0 ? f.height() : 0;
        if (w <= 0 && h <= 0) {
            w = image.width();
            h = image.height();
        } else if (w <= 0) {
            w = h * image.width() / qMax(1, image.height());
        } else if (h <= 0) {
            h = w * image.height() / qMax(1, image.width());
        }
        w *= PtPerPx;
        h *= PtPerPx;
        // E.g. 600 by 300 pt on a 450 pt text width becomes 450 by 225 pt.
        if (w > m_textWidth) { // as the page shows it: scaled to the text width
            h = h * m_textWidth / w;
            w = m_textWidth;
        }
        const QString style =
            m_styles.name(QStringLiteral("graphic"), QStringLiteral("G"),
                          QStringLiteral("<style:graphic-properties style:vertical-pos=\"top\" "
                                         "style:vertical-rel=\"baseline\" fo:border=\"none\"/>"));
        // The frame is anchored as a character so it stays in its line of text, and the running
        // counter gives each frame a different name.
        out += QStringLiteral("<draw:frame") + attr("draw:style-name", style) +
               attr("draw:name", QStringLiteral("Resim%1").arg(++m_images)) +
               QStringLiteral(" text:anchor-type=\"as-char\"") + attr("svg:width", pt(w)) +
               attr("svg:height", pt(h)) + QStringLiteral("><draw:image><office:binary-data>") +
               QString::fromLatin1(bytes.toBase64()) +
               QStringLiteral("</office:binary-data></draw:image></draw:frame>");
    }

    // Gives an fo:border value: "none" for no style or no width. Other widths convert to points
    // with at least 0.5 pt, and a missing brush means black. A 1 px solid border gives "0.75pt
    // solid #000000", and 0.5 px is raised from 0.375 to "0.50pt". Styles other than dashed,
    // dotted and double come out solid.
    static QString border(const QTextFrameFormat::BorderStyle style, double widthPx,
                          const QBrush &brush)
    {
        if (style == QTextFrameFormat::BorderStyle_None || widthPx <= 0)
            return QStringLiteral("none");
        const QString line =
            style == QTextFrameFormat::BorderStyle_Dashed   ? QStringLiteral("dashed")
            : style == QTextFrameFormat::BorderStyle_Dotted ? QStringLiteral("dotted")
            : style == QTextFrameFormat::BorderStyle_Double ? QStringLiteral("double")
                                                            : QStringLiteral("solid");
        const QString c = brush.style() == Qt::NoBrush ? QStringLiteral("#000000") : colour(brush);
        return pt(qMax(0.5, widthPx * PtPerPx)) + QLatin1Char(' ') + line + QLatin1Char(' ') + c;
    }

    // The table is a percentage of the text width, a fixed pixel width in points, or else the full
    // text width. Fixed and percentage columns are taken from that. The remaining columns share
    // what is left equally, at least 18 pt each. E.g. at 450 pt with three columns, the first
    // fixed at 100 px (75 pt), the others get (450 − 75) / 2 = 187.5 pt.
    QList<double> columnWidths(const QTextTable &table, double &tableWidth) const
    {
        const QTextTableFormat f = table.format();
        const int columns = table.columns();
        const QTextLength width = f.width();
        tableWidth = m_textWidth;
        if (width.type() == QTextLength::PercentageLength)
            tableWidth = m_textWidth * width.rawValue() / 100.0;
        else if (width.type() == QTextLength::FixedLength)
            tableWidth = width.rawValue() * PtPerPx;
        const QList<QTextLength> constraints = f.columnWidthConstraints();
        QList<double> widths(columns, -1);
        double given = 0;
        int open = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
            if (l.type() == QTextLength::FixedLength)
                widths[c] = l.rawValue() * PtPerPx;
            else if (l.type() == QTextLength::PercentageLength)
                widths[c] = tableWidth * l.rawValue() / 100.0;
            if (widths[c] >= 0)
                given += widths[c];
            else
                ++open;
        }
        const double share = open ? qMax(18.0, (tableWidth - given) / open) : 0;
        double sum = 0;
        for (double &w : widths) {
            if (w < 0)
                w = share;
            // Each column is at least 4 pt, and tableWidth becomes the sum of the columns, so it
            // can be wider than asked for when the given widths and minimums add up past it.
            w = qMax(w, 4.0);
            sum += w;
        }
        tableWidth = sum;
        return widths;
    }

    void writeTable(QString &out, const QTextTable &table)
    {
        const QTextTableFormat f = table.format();
        double tableWidth = 0;
        const QList<double> widths = columnWidths(table, tableWidth);
        QString align = QStringLiteral("left");
        if (f.alignment() & Qt::AlignHCenter)
            align = QStringLiteral("center");
        else if (f.alignment() & Qt::AlignRight)
            align = QStringLiteral("right");
        QString tableProps = QStringLiteral("<style:table-properties") +
                             attr("style:width", pt(tableWidth)) + attr("table:align", align);
        if (f.topMargin() > 0)
            tableProps += attr("fo:margin-top", pt(f.topMargin() * PtPerPx));
        if (f.bottomMargin() > 0)
            tableProps += attr("fo:margin-bottom", pt(f.bottomMargin() * PtPerPx));
        tableProps += QStringLiteral(" table:border-model=\"collapsing\"/>");
        const QString tableStyle =
            m_styles.name(QStringLiteral("table"), QStringLiteral("Tablo"), tableProps);
        out += QStringLiteral("<table:table") +
               attr("table:name", QStringLiteral("Tablo%1").arg(++m_tables)) +
               attr("table:style-name", tableStyle) + QLatin1Char('>');
        // Each column gets a deduplicated column style, so columns of equal width share one.
        for (double w : widths)
            out +=
                QStringLiteral("<table:table-column") +
                attr("table:style-name",
                     m_styles.name(QStringLiteral("table-column"), QStringLiteral("Sutun"),
                                   QStringLiteral("<style:table-column-properties") +
                                       attr("style:column-width", pt(w)) + QStringLiteral("/>"))) +
                QStringLiteral("/>");
        // The header count is clamped to the row count, so the closing header tag at row
        // headerRows − 1 is always reached once it has been opened.
        const int headerRows = qMin(f.headerRowCount(), table.rows());
        // The table's own border is worked out once and passed to every cell, which uses it for
        // each side it does not override.
        const QString tableBorder = border(f.borderStyle(), f.border(), f.borderBrush());
        for (int r = 0; r < table.rows(); ++r) {
            if (r == 0 && headerRows > 0)
                out += QStringLiteral("<table:table-header-rows>");
            out += QStringLiteral("<table:table-row>");
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                // A position covered by a spanning cell reports that cell's top-left origin. It is
                // written as a covered cell, so every row keeps the full column count.
                if (cell.row() != r || cell.column() != c) {
                    out += QStringLiteral("<table:covered-table-cell/>");
                    continue;
                }
                out += QStringLiteral("<table:table-cell") +
                       attr("table:style-name", cellStyle(f, cell, tableBorder));
                if (cell.columnSpan() > 1)
                    out += attr("table:number-columns-spanned", QString::number(cell.columnSpan()));
                if (cell.rowSpan() > 1)
                    out += attr("table:number-rows-spanned", QString::number(cell.rowSpan()));
                out += QStringLiteral(" office:value-type=\"string\">");
                // Cell contents go through writeFlow, so lists and nested tables in a cell are
                // written the same way as in the body.
                writeFlow(out, cell.begin(), cell.end());
                out += QStringLiteral("</table:table-cell>");
            }
            out += QStringLiteral("</table:table-row>");
            if (r + 1 == headerRows)
                out += QStringLiteral("</table:table-header-rows>");
        }
        out += QStringLiteral("</table:table>");
    }

    // Each side uses the table border unless the cell sets a width or a style for it; then the
    // parts the cell leaves out come from the table. Padding on each side defaults to the table's
    // cell padding, with a negative value raised to zero, and converts to points.
    QString cellStyle(const QTextTableFormat &table, const QTextTableCell &cell,
                      const QString &tableBorder)
    {
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        QString p = QStringLiteral("<style:table-cell-properties");
        const auto side = [&](const char *name, QTextFormat::Property width,
                              QTextFormat::Property style, QTextFormat::Property brush) {
            QString b = tableBorder;
            if (f.hasProperty(width) || f.hasProperty(style))
                b = border(f.hasProperty(style)
                               ? QTextFrameFormat::BorderStyle(f.intProperty(style))
                               : table.borderStyle(),
                           f.hasProperty(width) ? f.doubleProperty(width) : table.border(),
                           f.hasProperty(brush) ? f.brushProperty(brush) : table.borderBrush());
            p += attr(name, b);
        };
        side("fo:border-top", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush);
        side("fo:border-bottom", QTextFormat::TableCellBottomBorder,
             QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellBottomBorderBrush);
        side("fo:border-left", QTextFormat::TableCellLeftBorder,
             QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush);
        side("fo:border-right", QTextFormat::TableCellRightBorder,
             QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellRightBorderBrush);
        const auto padding = [&](const char *name, QTextFormat::Property property) {
            const double v = f.hasProperty(property) ? f.doubleProperty(property)
                                                     : qMax(0.0, table.cellPadding());
            p += attr(name, pt(v * PtPerPx));
        };
        padding("fo:padding-top", QTextFormat::TableCellTopPadding);
        padding("fo:padding-bottom", QTextFormat::TableCellBottomPadding);
        padding("fo:padding-left", QTextFormat::TableCellLeftPadding);
        padding("fo:padding-right", QTextFormat::TableCellRightPadding);
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            p += attr("fo:background-color", colour(f.background()));
        if (f.verticalAlignment() == QTextCharFormat::AlignMiddle)
            p += QStringLiteral(" style:vertical-align=\"middle\"");
        else if (f.verticalAlignment() == QTextCharFormat::AlignBottom)
            p += QStringLiteral(" style:vertical-align=\"bottom\"");
        p += QStringLiteral("/>");
        return m_styles.name(QStringLiteral("table-cell"), QStringLiteral("Hucre"), p);
    }

    QString pageLayout() const
    {
        // The paper comes from the full page rect in millimetres. The margins are written as the
        // page setup holds them, in millimetres.
        const QRectF paper = m_page.pageLayout().fullRect(QPageLayout::Millimeter);
        const auto mm = [](double v) -> QString {
            return QString::number(v, 'f', 2) + QStringLiteral("mm");
        };
        // As printed: the header and the footer take their lines inside the
        // margins, a line apart from the text.
        const double gap = QFontMetricsF(marginFont()).height() * PtPerPx;
        return QStringLiteral("<style:page-layout style:name=\"Sayfa\">"
                              "<style:page-layout-properties") +
               attr("fo:page-width", mm(paper.width())) +
               attr("fo:page-height", mm(paper.height())) +
               attr("style:print-orientation",
                    m_page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")) +
               attr("fo:margin-left", mm(m_page.left)) + attr("fo:margin-right", mm(m_page.right)) +
               attr("fo:margin-top", mm(m_page.top)) + attr("fo:margin-bottom", mm(m_page.bottom)) +
               QStringLiteral("/><style:header-style><style:header-footer-properties "
                              "fo:min-height=\"0pt\"") +
               attr("fo:margin-bottom", pt(gap)) +
               QStringLiteral("/></style:header-style><style:footer-style>"
                              "<style:header-footer-properties fo:min-height=\"0pt\"") +
               attr("fo:margin-top", pt(gap)) +
               QStringLiteral("/></style:footer-style></style:page-layout>");
    }

    QFont marginFont() const
    {
        QFont f(m_page.fontFamily);
        f.setPointSizeF(MarginFontSize);
        return f;
    }

    // Splits at newlines and escapes each line, so a header "a\nb" becomes "a<text:line-break/>b".
    QString marginText(const QString &text)
    {
        QString out;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                out += QStringLiteral("<text:line-break/>");
            out += escaped(lines[i]);
        }
        return out;
    }

    QString masterPage()
    {
        const QString font = QStringLiteral("<style:text-properties") +
                             attr("style:font-name", m_page.fontFamily) +
                             attr("fo:font-size", pt(MarginFontSize)) + QStringLiteral("/>");
        QString out = QStringLiteral("<style:master-page style:name=\"Standard\" "
                                     "style:page-layout-name=\"Sayfa\">");
        // The header is written only when there is header text. The footer always is, because it
        // carries the page number.
        if (!m_page.header.isEmpty()) {
            const QString style = m_styles.name(
                QStringLiteral("paragraph"), QStringLiteral("P"),
                QStringLiteral("<style:paragraph-properties fo:text-align=\"center\"/>") + font);
            out += QStringLiteral("<style:header><text:p") + attr("text:style-name", style) +
                   QLatin1Char('>') + marginText(m_page.header) +
                   QStringLiteral("</text:p></style:header>");
        }
        // The footer on the left, the page number on the right, as printed.
        const QString style = m_styles.name(
            QStringLiteral("paragraph"), QStringLiteral("P"),
            QStringLiteral("<style:paragraph-properties><style:tab-stops><style:tab-stop") +
                attr("style:position", pt(m_textWidth)) +
                QStringLiteral(" style:type=\"right\"/></style:tab-stops>"
                               "</style:paragraph-properties>") +
                font);
        out += QStringLiteral("<style:footer><text:p") + attr("text:style-name", style) +
               QLatin1Char('>') + marginText(m_page.footer) +
               QStringLiteral("<text:tab/><text:page-number text:select-page=\"current\">1"
                              "</text:page-number> / <text:page-count>1</text:page-count>"
                              "</text:p></style:footer></style:master-page>");
        return out;
    }

    const QTextDocument &m_document;
    const PageSetup &m_page;
    const double m_textWidth;
    // Declared after m_document and m_page, so both are set when this is initialised. It holds the
    // document's default point size when positive, otherwise the page font size, and only size
    // adjustments without a size of their own use it.
    const double m_defaultSize = m_document.defaultFont().pointSizeF() > 0
                                     ? m_document.defaultFont().pointSizeF()
                                     : m_page.fontSize;
    Styles m_styles;
    // Lists already opened anywhere in the document, table cells included, compared by pointer.
    // These decide continue-numbering.
    QSet<const QTextList *> m_seenLists;
    // Running counters that give each image frame and each table a different name.
    int m_images = 0;
    int m_tables = 0;
};

} // namespace

// Each call makes a fresh Writer, so style numbers, names and counters start over for every
// document.
QByteArray FlatOdtWriter::write(const QTextDocument &document, const PageSetup &page)
{
    return Writer(document, page).write();
}

} // namespace mizro::documents
