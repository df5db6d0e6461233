#pragma once

#include "reportlayout.h"

namespace mizro::ui {
struct Body;
}

namespace mizro::reports {

/// TQRENCDEF / TQRMECDEF: the decision ledger, A4 landscape. Its data
/// texts name the columns of the meeting and decision rows; the member box
/// is the memo MemberMemo.
struct LedgerLayout {
    static inline const QString MemberMemo = QStringLiteral("QRMEMO1");
    /// The closing page's values, each a memo the ledger fills.
    enum class Closing {
        Body,
        Year,
        Month,
        Meetings,
        Decisions,
        First,
        Last,
        Missing,
        Pages,
        Printed,
    };
    static QString closingMemo(Closing value);
    /// "ENCÜMEN KARAR DEFTERİ" / "MECLİS KARAR DEFTERİ".
    static QString caption(const ui::Body &body);
    static ReportLayout make(const ui::Body &body);
};

} // namespace mizro::reports
