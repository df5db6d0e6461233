/*
 * Builds report bands element by element and derives the A4 page geometry. Labels are added with
 * the stretch flag off, data texts with it set to wrap, and memos with it on. placeOf moves or
 * grows each element by a band's extra height, relative to the lowest stretching element.
 */
#include "reportlayout.h"

#include <QPageSize>
#include <algorithm>

namespace mizro::reports {

void ReportBand::label(const MmRect &place, const QString &text, Align align,
                       const ReportFont &font)
{
    elements.append({ReportElement::Kind::Label, place, text, align, font, false});
}

void ReportBand::dataText(const MmRect &place, const QString &field, Align align, bool wrap,
                          const ReportFont &font)
{
    elements.append({ReportElement::Kind::DataText, place, field, align, font, wrap});
}

void ReportBand::memo(const MmRect &place, const QString &name, Align align, const ReportFont &font)
{
    elements.append({ReportElement::Kind::Memo, place, name, align, font, true});
}

void ReportBand::horizontalRule(double left, double right, double top, double thickness)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Rule;
    // A rule is a thin rectangle: its width is right minus left and its height is the thickness.
    e.place = {left, top, right - left, thickness};
    elements.append(e);
}

void ReportBand::verticalRule(double left, double top, double bottom, double thickness)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Rule;
    e.place = {left, top, thickness, bottom - top};
    elements.append(e);
}

// The lowest bottom edge among the stretching elements, or -1 when none stretch.
double ReportBand::stretchLine() const
{
    double line = -1;
    for (const ReportElement &e : elements)
        if (e.stretch)
            line = std::max(line, e.place.top + e.place.height);
    return line;
}

MmRect ReportBand::placeOf(const ReportElement &e, double extra) const
{
    MmRect r = e.place;
    if (extra <= 0)
        return r;
    const double line = stretchLine();
    constexpr double Near = 0.05;
    if (r.top >= line - Near)
        r.top += extra;
    else if (r.top + r.height >= line - Near)
        r.height += extra;
    return r;
}

QSizeF ReportLayout::pageSize() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    // Landscape swaps A4's width and height, in millimetres.
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

QPageLayout ReportLayout::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(marginLeft, marginTop, marginRight, marginBottom),
                       QPageLayout::Millimeter);
}

} // namespace mizro::reports
