#pragma once

#include "reportdocument.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace mizro::db {
class Database;
}
namespace mizro::ui {
struct Body;
}

namespace mizro::reports {

/// The decision ledger's statements for one body and the building of its
/// report: the grid of the period's decisions, the period's meetings, and
/// for each meeting its attendance (the member text) and its decisions.
class LedgerRules {
public:
    LedgerRules(db::Database &db, const ui::Body &body);

    const ui::Body &body() const { return m_body; }
    /// "TÜMÜ" and the months, by their number (0: the whole year).
    static const QStringList &monthNames();

    /// The grid as the screen first shows it: the whole year, :TT.
    QString openingSql() const;
    /// The grid of the year (:YY), of one month of it with month (:AA).
    /// Both grid and book are in ledger order: meeting date, meeting
    /// number, decision number.
    QString gridSql(bool month) const;
    /// The first day of a year, or of one month of it (0: the whole year),
    /// and the day after its last: the :D1 and :D2 of the book's statements.
    static QPair<QDate, QDate> period(const QString &year, int month);
    /// The meetings of the period, the report's master rows, in order.
    QString meetingsSql() const;
    /// The attendance of every meeting of the period, each member of the
    /// year of the meeting's date; grouped by meeting as read.
    QString attendanceSql() const;
    /// The decisions of every meeting of the period (without their
    /// documents), by decision number.
    QString decisionsSql() const;
    /// The decision numbers of a period, for the closing page's gaps.
    QString yearNumbersSql() const;
    /// Names and titles in the order read: each row put in front of those
    /// before it, each followed by ", ".
    static QString memberText(const QVector<QPair<QString, QString>> &rows);
    /// The numbers from 1 to the last that are not among the numbers, as
    /// "3, 7-9"; empty when none is missing.
    static QString missingNumbers(QVector<int> numbers);

    /// The date and time the closing page gives as printed.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /// Builds the ledger of a year, or of one month of it (0: the whole
    /// year), reading every row through one snapshot, ending with the
    /// closing page. Throws DbError.
    ReportDocument build(const QString &year, int month,
                         const ReportProgressHook &progress = nullptr) const;

private:
    db::Database &m_db;
    const ui::Body &m_body;
    std::function<QDateTime()> m_clock = [] {
        return QDateTime::currentDateTime();
    };
};

} // namespace mizro::reports
