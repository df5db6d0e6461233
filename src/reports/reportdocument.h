#pragma once

#include "reportlayout.h"

#include <QStringList>
#include <functional>

namespace mizro::reports {

class ReportSource;

/// A band placed on a page, with the texts of its data texts and memos (in
/// the order of the band's elements; labels and rules have none).
struct PlacedBand {
    enum class Kind { Title, Detail, SubDetail, Closing };
    Kind kind = Kind::Detail;
    double top = 0; // millimetres below the top margin
    QStringList texts;
    /// Millimetres the band grew by to hold its stretching texts.
    double extra = 0;
    /// A detail repeated at the top of a page its sub-details run onto.
    bool continued = false;
    /// The size each text is drawn at, in the order of texts; 0 or none:
    /// the element's own.
    QVector<double> pointSizes;

    double height(const ReportBand &band) const { return band.height + extra; }
};

struct ReportPage {
    QVector<PlacedBand> bands;
};

/// A report built into pages, ready to be drawn as often as needed.
struct ReportDocument {
    ReportLayout layout;
    /// The document's title (PDF metadata); the layout's caption when empty.
    QString title;
    QVector<ReportPage> pages;
    bool cancelled = false;

    const ReportBand &band(PlacedBand::Kind kind) const;
    /// The title, else the layout's caption, else its name.
    QString fullTitle() const
    {
        return !title.isEmpty() ? title : !layout.caption.isEmpty() ? layout.caption : layout.name;
    }
    int pageCount() const { return int(pages.size()); }
};

/// Told the pages built so far; false stops the work.
using ReportProgressHook = std::function<bool(int pages)>;

/// Steps through the source and places the bands: a band that does not fit
/// on the rest of a page starts the next one; a band with stretching texts
/// grows to hold them. Throws what the source throws.
ReportDocument buildReport(const ReportLayout &layout, ReportSource &source,
                           const ReportProgressHook &progress = nullptr);

} // namespace mizro::reports
