/*
 * Converts a PageSetup to and from compact JSON and into a QPageLayout. toJson writes every field,
 * with the orientation as a word and the header picture as Base64 only when there is one. fromJson
 * starts from a default PageSetup and overwrites a field only when the stored value passes its
 * check, so a damaged or partial object still gives a usable setup. The paper name goes through
 * sizeOf when the layout is built, and any unknown name becomes A4.
 */
#include "pagesetup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>

namespace mizro::documents {

namespace {

// Any name but A5 or Letter, an empty one included, gives A4, so pageLayout always has a valid
// size.
QPageSize::PageSizeId sizeOf(const QString &paper)
{
    if (paper == QLatin1String("A5"))
        return QPageSize::A5;
    if (paper == QLatin1String("Letter"))
        return QPageSize::Letter;
    return QPageSize::A4;
}

// A missing key, a non-number or a value outside 0..80 gives the fallback; e.g. 95 or the string
// "20" both keep the default.
double margin(const QJsonObject &o, const char *name, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isDouble() && v.toDouble() >= 0 && v.toDouble() <= 80 ? v.toDouble() : fallback;
}

} // namespace

QStringList PageSetup::papers()
{
    return {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter")};
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(sizeOf(paper)),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(left, top, right, bottom), QPageLayout::Millimeter);
}

QByteArray PageSetup::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("paper"), paper);
    o.insert(QStringLiteral("orientation"),
             landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    o.insert(QStringLiteral("left"), left);
    o.insert(QStringLiteral("top"), top);
    o.insert(QStringLiteral("right"), right);
    o.insert(QStringLiteral("bottom"), bottom);
    o.insert(QStringLiteral("header"), header);
    o.insert(QStringLiteral("footer"), footer);
    o.insert(QStringLiteral("fontFamily"), fontFamily);
    o.insert(QStringLiteral("fontSize"), fontSize);
    o.insert(QStringLiteral("marginFontSize"), marginFontSize);
    if (!headerImage.isEmpty())
        o.insert(QStringLiteral("headerImage"), QString::fromLatin1(headerImage.toBase64()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

PageSetup PageSetup::fromJson(const QByteArray &json)
{
    PageSetup s;
    // Invalid JSON or a non-object gives an empty object, so every field below keeps its default.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const QString paper = o.value(QStringLiteral("paper")).toString();
    if (papers().contains(paper))
        s.paper = paper;
    // Anything but the exact word landscape, a missing key included, means portrait.
    s.landscape = o.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
    s.left = margin(o, "left", s.left);
    s.top = margin(o, "top", s.top);
    s.right = margin(o, "right", s.right);
    s.bottom = margin(o, "bottom", s.bottom);
    // Header and footer are cut to 500 characters; a missing value becomes empty.
    s.header = o.value(QStringLiteral("header")).toString().left(500);
    s.footer = o.value(QStringLiteral("footer")).toString().left(500);
    const QString family = o.value(QStringLiteral("fontFamily")).toString();
    if (!family.isEmpty())
        s.fontFamily = family.left(100);
    const double size = o.value(QStringLiteral("fontSize")).toDouble();
    if (size >= 4 && size <= 96)
        s.fontSize = size;
    const double marginSize = o.value(QStringLiteral("marginFontSize")).toDouble();
    if (marginSize >= 4 && marginSize <= 36)
        s.marginFontSize = marginSize;
    const QString image = o.value(QStringLiteral("headerImage")).toString();
    // A picture of absurd size is not taken (a forged value).
    if (image.size() < 16 * 1024 * 1024)
        s.headerImage = QByteArray::fromBase64(image.toLatin1());
    return s;
}

} // namespace mizro::documents
