/*
 * Builds the landscape report layout for a body's decision ledger: a title band with the caption,
 * a detail band per meeting, a sub-detail band per decision under it, and a closing band with one
 * memo per summary value and two signature places. Fixed tables of text rows give each band's
 * labels and data fields in millimetres, and addTexts turns them into elements. Whether the body
 * is a committee picks the layout name, the caption and the decision band's fourth field.
 */
#include "ledgerlayout.h"

#include "ui/body.h"

namespace mizro::reports {

namespace {

// Two rule weights: Rule for band borders and column dividers, ThinRule for the meeting band's
// inner split and the signature lines.
constexpr double Rule = 0.35;
constexpr double ThinRule = 0.1;

// One label, data field or memo placed in a band; a null text means the caller's fourth-column
// field.
struct TextRow {
    ReportElement::Kind kind;
    const char16_t *text; // label text or field
    MmRect place;
    Align align;
    bool wrap;
    bool stretch = false;
};

using K = ReportElement::Kind;

// Meeting band: left, top, width x height in mm within the band.
const TextRow MeetingTexts[] = {
    {K::Label, u"Oturum No", {2.1, 5.3, 16.1, 4.4}, Align::Left, false},
    {K::DataText, u"OTRNO", {2.9, 12.2, 15.2, 4.4}, Align::Center, false},
    {K::Label, u" Tarihi", {20.7, 5.3, 11.5, 4.4}, Align::Left, false},
    {K::DataText, u"TARIH", {20.6, 12.2, 15.2, 4.4}, Align::Center, false},
    {K::Label, u"Saati", {38.4, 5.3, 9.5, 4.4}, Align::Left, false},
    {K::DataText, u"SAAT", {38.0, 12.2, 13.6, 4.4}, Align::Center, false},
    {K::Label, u"Türü", {54.5, 5.3, 9.5, 4.4}, Align::Left, false},
    {K::DataText, u"TUR", {53.7, 12.2, 15.2, 4.4}, Align::Center, false},
    {K::Label, u"Açıklama", {71.0, 9.0, 13.5, 4.4}, Align::Left, false},
    {K::DataText, u"ACIK", {90.6, 3.5, 62.4, 14.3}, Align::Left, true, true},
    {K::Memo, u"QRMEMO1", {157.0, 3.5, 115.1, 14.3}, Align::Left, true, true},
};
// The member box is drawn smaller, down to this, before the band grows.
constexpr double MemberFloor = 7;
// Under "Açıklama" on a meeting band repeated on the next page.
constexpr MmRect ContinuedPlace{71.0, 13.6, 17.5, 4.4};
// Column dividers of the meeting band, drawn from the top border at 2.2 down to the band's height;
// they fall between the text rows' boxes, e.g. 19.4 between "Oturum No" (2.1 + 16.1 = 18.2) and "
// Tarihi" (20.7).
const double MeetingVerticals[] = {1.5, 19.4, 36.8, 52.7, 69.7, 89.0, 155.8, 273.7};

// Decision band; the fourth column's field differs by body.
const TextRow DecisionTexts[] = {
    {K::Label, u"Karar No", {2.4, 2.0, 13.2, 4.4}, Align::Left, false},
    {K::DataText, u"KARNO", {20.6, 2.0, 15.1, 4.4}, Align::Center, false},
    {K::Label, u"Evrak No", {38.2, 2.0, 13.2, 4.4}, Align::Left, false},
    {K::DataText, nullptr, {53.6, 2.0, 14.6, 4.4}, Align::Center, false},
    {K::Label, u"Karar Özeti", {70.9, 2.0, 16.1, 4.4}, Align::Left, false},
    {K::DataText, u"OZET", {90.4, 0.7, 182.2, 6.9}, Align::Left, true},
};
// The meeting band's dividers without 155.8, so the summary field runs from 90.4 to 272.6 across
// the memo's column.
const double DecisionVerticals[] = {1.5, 19.4, 36.8, 52.7, 69.7, 89.0, 273.7};

template <size_t N>
void addTexts(ReportBand &band, const TextRow (&rows)[N], const QString &fourth = {})
{
    // Elements are appended in table order, so callers that tag the last element must add it after
    // this call.
    for (const TextRow &r : rows) {
        ReportElement e;
        e.kind = r.kind;
        // Only DecisionTexts has a null text; MeetingTexts has none, so the empty default is never
        // used there.
        e.text = r.text ? QString::fromUtf16(r.text) : fourth;
        e.place = r.place;
        e.align = r.align;
        e.wrap = r.wrap;
        e.stretch = r.stretch;
        // Only the member memo may shrink its type, down to MemberFloor, before the band grows.
        if (e.kind == K::Memo)
            e.minPointSize = MemberFloor;
        band.elements.append(e);
    }
}

// The closing page: each value under its caption, one row each.
struct ClosingRow {
    LedgerLayout::Closing value;
    const char16_t *caption;
};
const ClosingRow ClosingRows[] = {
    {LedgerLayout::Closing::Body, u"Karar organı"},
    {LedgerLayout::Closing::Year, u"Yılı"},
    {LedgerLayout::Closing::Month, u"Ayı"},
    {LedgerLayout::Closing::Meetings, u"Oturum sayısı"},
    {LedgerLayout::Closing::Decisions, u"Karar sayısı"},
    {LedgerLayout::Closing::First, u"İlk karar numarası"},
    {LedgerLayout::Closing::Last, u"Son karar numarası"},
    {LedgerLayout::Closing::Missing, u"Yılın eksik karar numaraları"},
    {LedgerLayout::Closing::Pages, u"Sayfa sayısı"},
    {LedgerLayout::Closing::Printed, u"Basım tarihi"},
};
constexpr double ClosingFirstRow = 26;
constexpr double ClosingPitch = 9;
constexpr double ClosingSignatures = 135;

// Rows start at 26 mm and step 9 mm, so the ten rows sit at 26 to 107 and end at 113, clear of the
// signatures at 135.
void addClosing(ReportBand &closing, const QString &title)
{
    ReportFont big;
    big.pointSize = 14;
    big.bold = true;
    ReportFont heading;
    heading.pointSize = 12;
    heading.bold = true;
    ReportFont text;
    text.pointSize = 11;
    closing.label({0, 2.4, 277, 6.3}, title, Align::BandCenter, big);
    closing.label({0, 11.5, 277, 5.5}, QStringLiteral("KAPANIŞ TUTANAĞI"), Align::BandCenter,
                  heading);
    closing.horizontalRule(40.0, 237.0, 20.0, Rule);
    double top = ClosingFirstRow;
    for (const ClosingRow &row : ClosingRows) {
        closing.label({40.0, top, 85.0, 6.0}, QString::fromUtf16(row.caption), Align::Left, text);
        closing.label({125.0, top, 4.0, 6.0}, QStringLiteral(":"), Align::Left, text);
        closing.memo({130.0, top, 107.0, 6.0}, LedgerLayout::closingMemo(row.value), Align::Left,
                     text);
        // The memo was appended just above, so last() is it; only this row's height follows its
        // text.
        if (row.value == LedgerLayout::Closing::Missing)
            closing.elements.last().stretch = true; // every missing number, named
        top += ClosingPitch;
    }
    // Places for the signatures of the mayor and of the clerk.
    const struct {
        double left;
        const char16_t *office;
    } signatures[] = {{40.0, u"Belediye Başkanı"}, {157.0, u"Yazı İşleri Müdürü"}};
    for (const auto &s : signatures) {
        closing.label({s.left, ClosingSignatures, 80.0, 6.0}, QString::fromUtf16(s.office),
                      Align::Center, heading);
        closing.label({s.left, ClosingSignatures + 9, 80.0, 6.0}, QStringLiteral("Adı Soyadı"),
                      Align::Center, text);
        closing.horizontalRule(s.left + 5, s.left + 75, ClosingSignatures + 30, ThinRule);
        closing.label({s.left, ClosingSignatures + 31, 80.0, 6.0}, QStringLiteral("İmza"),
                      Align::Center, text);
    }
    // The signatures' lowest label starts at 135 + 31 = 166 and is 6 mm tall, which gives the 173
    // mm band.
    closing.height = ClosingSignatures + 38;
}

} // namespace

QString LedgerLayout::closingMemo(Closing value)
{
    // Gives "KAPANIS" followed by the enumerator's integer value, so each Closing value has its
    // own memo name.
    return QStringLiteral("KAPANIS%1").arg(int(value));
}

QString LedgerLayout::caption(const ui::Body &body)
{
    return body.isCommittee() ? QStringLiteral("ENCÜMEN KARAR DEFTERİ")
                              : QStringLiteral("MECLİS KARAR DEFTERİ");
}

ReportLayout LedgerLayout::make(const ui::Body &body)
{
    ReportLayout r;
    r.name = body.isCommittee() ? QStringLiteral("TQRENCDEF") : QStringLiteral("TQRMECDEF");
    r.caption = caption(body);
    // A meeting band with many decisions is printed again at the top of each following page; the
    // "(devam)" label shows only on such repeats.
    r.repeatDetailOnNewPage = true;
    r.orientation = QPageLayout::Landscape;
    r.marginLeft = r.marginTop = r.marginRight = r.marginBottom = 10;
    // The title and closing still print when there are no meetings.
    r.printIfEmpty = true;
    r.pageNumberText = QStringLiteral("Sayfa %1 / %2");

    r.title.height = 10.6;
    ReportFont titleFont;
    titleFont.pointSize = 14;
    titleFont.bold = true;
    r.title.label({0, 2.4, 277, 6.3}, r.caption, Align::BandCenter, titleFont);

    ReportBand &meeting = r.detail;
    meeting.height = 19.1;
    meeting.horizontalRule(1.5, 274.0, 2.2, Rule);
    meeting.horizontalRule(1.5, 274.0, 18.7, Rule);
    // Splits the first four columns between the labels above (top 5.3) and the values below (top
    // 12.2).
    meeting.horizontalRule(1.7, 69.7, 10.3, ThinRule);
    for (double x : MeetingVerticals)
        meeting.verticalRule(x, 2.2, meeting.height, Rule);
    addTexts(meeting, MeetingTexts);
    meeting.label(ContinuedPlace, QStringLiteral("(devam)"));
    // Tags the "(devam)" label just added, so it must stay right after the label call.
    meeting.elements.last().continuedOnly = true;

    ReportBand &decision = r.subDetail;
    decision.height = 8.9;
    // Prints the decision band even for a meeting without decisions, keeping the grid under the
    // meeting.
    decision.printIfEmpty = true;
    for (double x : DecisionVerticals)
        decision.verticalRule(x, 0, decision.height, Rule);
    decision.horizontalRule(1.5, 274.0, 8.5, Rule);
    // A committee's ledger shows EVSAY under "Evrak No", a council's SNO.
    addTexts(decision, DecisionTexts,
             body.isCommittee() ? QStringLiteral("EVSAY") : QStringLiteral("SNO"));

    addClosing(r.closing, r.caption);
    return r;
}

} // namespace mizro::reports
