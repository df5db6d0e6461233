/*
 * Lays out a report into pages. buildReport walks the source's master rows, builds each band's
 * texts with textsOf and hands the bands to Placer, which tracks the height used on the current
 * page. Measure caches wrapped-text heights for the whole build. Each placed band keeps its top
 * within the page and any extra height from stretching texts, so drawing it later needs no source.
 */
#include "reportdocument.h"

#include "reportrenderer.h"
#include "reportsource.h"

#include <QHash>

namespace mizro::reports {

namespace {

// The step by which a stretching text is tried smaller.
constexpr double ShrinkStep = 0.5;

class Placer {
public:
    Placer(const ReportLayout &layout, ReportDocument &doc) : m_layout(layout), m_doc(doc) {}

    /// Places a band; keepWith is the height that must fit under it on the
    /// same page (the first band that belongs to it).
    void place(PlacedBand band, double keepWith = 0)
    {
        // Starts a new page when there is none yet, or when the band plus the height to keep with
        // it would pass the usable height. The 1e-9 absorbs rounding in summed millimetres, and
        // m_used > 0 lets a band taller than a page go onto an empty page.
        const double height = band.height(m_doc.band(band.kind));
        // A band taller than a page starts one and runs over its end.
        if (m_doc.pages.isEmpty() ||
            (m_used > 0 && m_used + height + keepWith > m_layout.usableHeight() + 1e-9))
            newPage();
        band.top = m_used;
        m_doc.pages.last().bands.append(std::move(band));
        m_used += height;
    }
    /// True when a band of this height would start a new page.
    bool breaksBefore(double height) const
    {
        return !m_doc.pages.isEmpty() && m_used > 0 &&
               m_used + height > m_layout.usableHeight() + 1e-9;
    }
    void newPage()
    {
        m_doc.pages.append(ReportPage{});
        m_used = 0;
    }

private:
    const ReportLayout &m_layout;
    ReportDocument &m_doc;
    double m_used = 0;
};

/// Heights of wrapped texts, kept: the same member lists and descriptions
/// recur meeting after meeting.
class Measure {
public:
    double height(const QString &text, const ReportFont &font, double width)
    {
        // The key combines point size, width and text, so the same text at another size or width
        // is measured again.
        const QString key = QString::number(font.pointSize) + QLatin1Char('/') +
                            QString::number(width) + QLatin1Char('/') + text;
        auto found = m_heights.constFind(key);
        if (found != m_heights.constEnd())
            return *found;
        // The cache is emptied whole once it passes 4096 entries, which bounds its size.
        if (m_heights.size() > 4096)
            m_heights.clear();
        return *m_heights.insert(key, ReportRenderer::wrappedHeight(text, font, width));
    }

private:
    QHash<QString, double> m_heights;
};

/// The band's texts, and how much it grows to hold its stretching ones.
template <typename TextOf>
PlacedBand textsOf(PlacedBand::Kind kind, const ReportBand &band, const ReportSource &source,
                   TextOf dataText, Measure &measure)
{
    PlacedBand placed;
    placed.kind = kind;
    bool smaller = false;
    QVector<double> sizes;
    for (const ReportElement &e : band.elements) {
        QString text;
        if (e.kind == ReportElement::Kind::DataText)
            text = dataText(e.text);
        else if (e.kind == ReportElement::Kind::Memo)
            text = source.memo(e.text);
        else
            continue;
        double size = 0;
        // Only stretching elements that have text are measured. Other elements keep the band's
        // height and record a size of 0.
        if (e.stretch && !text.isEmpty()) {
            ReportFont font = e.font;
            double needed = measure.height(text, font, e.place.width);
            const double floor = e.minPointSize > 0 ? e.minPointSize : font.pointSize;
            // Example: a 10 pt text with minimum 8 in a 12 mm box that needs 20 mm is tried at
            // 9.5, 9, 8.5 and 8. If it still needs 14 mm at 8 pt, the band grows by 2 mm. Without
            // a minimum, the floor is the element's own size, so the text only grows the band.
            while (needed > e.place.height && font.pointSize - ShrinkStep >= floor - 1e-9) {
                font.pointSize -= ShrinkStep;
                needed = measure.height(text, font, e.place.width);
            }
            if (font.pointSize != e.font.pointSize) {
                size = font.pointSize;
                smaller = true;
            }
            // The band grows by the largest overflow among its elements.
            placed.extra = std::max(placed.extra, needed - e.place.height);
        }
        sizes << size;
        placed.texts << text;
    }
    // pointSizes stays empty unless some text was shrunk.
    if (smaller)
        placed.pointSizes = sizes;
    return placed;
}

} // namespace

const ReportBand &ReportDocument::band(PlacedBand::Kind kind) const
{
    // SubDetail, and any other value, falls through to the sub-detail band.
    switch (kind) {
    case PlacedBand::Kind::Title:
        return layout.title;
    case PlacedBand::Kind::Detail:
        return layout.detail;
    case PlacedBand::Kind::Closing:
        return layout.closing;
    case PlacedBand::Kind::SubDetail:
        break;
    }
    return layout.subDetail;
}

ReportDocument buildReport(const ReportLayout &layout, ReportSource &source,
                           const ReportProgressHook &progress)
{
    using Kind = PlacedBand::Kind;
    ReportDocument doc;
    doc.layout = layout;
    source.beforePrint();
    const int count = source.masterCount();
    // An empty source with printIfEmpty unset gives a document with no pages.
    if (count == 0 && !layout.printIfEmpty)
        return doc;
    Placer placer(layout, doc);
    Measure measure;
    auto empty = [](const QString &) {
        return QString();
    };
    if (!layout.title.isEmpty())
        placer.place(textsOf(Kind::Title, layout.title, source, empty, measure));
    const bool hasSubDetail = !layout.subDetail.isEmpty();
    const bool repeat = layout.repeatDetailOnNewPage;
    // With no master rows and printIfEmpty set, one pass runs with empty texts, so the detail band
    // still prints once.
    for (int row = 0; row < qMax(count, 1); ++row) {
        const bool real = row < count;
        if (real)
            source.masterMoved(row);
        auto master = [&](const QString &field) {
            return real ? source.masterText(field) : QString();
        };
        const PlacedBand detail = textsOf(Kind::Detail, layout.detail, source, master, measure);
        const int details = hasSubDetail && real ? source.subDetailCount() : 0;
        // A meeting with no sub-detail rows gets one empty sub-detail band when that band's
        // printIfEmpty is set.
        const bool oneEmpty = hasSubDetail && details == 0 && layout.subDetail.printIfEmpty;
        QVector<PlacedBand> subs;
        for (int d = 0; d < details; ++d) {
            auto sub = [&](const QString &field) {
                return source.subDetailText(d, field);
            };
            subs << textsOf(Kind::SubDetail, layout.subDetail, source, sub, measure);
        }
        if (oneEmpty)
            subs << textsOf(Kind::SubDetail, layout.subDetail, source, empty, measure);
        const double firstSub = subs.isEmpty() ? 0 : subs.first().height(layout.subDetail);
        // With repeating details, the detail must fit on the same page as its first sub-detail, so
        // it never ends a page alone.
        placer.place(detail, repeat ? firstSub : 0);
        for (PlacedBand &sub : subs) {
            if (repeat && placer.breaksBefore(sub.height(layout.subDetail))) {
                // Every decision row names its meeting on every page.
                placer.newPage();
                // The copy is marked continued and placed at the top of the fresh page, above the
                // sub-detail.
                PlacedBand again = detail;
                again.continued = true;
                placer.place(again);
            }
            placer.place(std::move(sub));
        }
        // Progress is called after each master row with the page count. A false answer returns the
        // pages built so far, marked cancelled.
        if (progress && !progress(doc.pageCount())) {
            doc.cancelled = true;
            return doc;
        }
    }
    if (!layout.closing.isEmpty()) {
        // The closing band always starts a new page, so its number is the current count plus one.
        // The source receives it before its memos are read.
        source.beforeClosing(doc.pageCount() + 1);
        placer.newPage();
        placer.place(textsOf(Kind::Closing, layout.closing, source, empty, measure));
    }
    return doc;
}

} // namespace mizro::reports
