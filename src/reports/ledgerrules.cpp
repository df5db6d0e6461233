/*
 * Builds the decision ledger for a year or for one month of it. LedgerRules supplies the
 * statements for the screen's grid and for the book, and build opens a read snapshot, lets
 * LedgerSource read the period's meetings, attendance and decisions, then passes the source to
 * buildReport with the ledger layout. LedgerSource indexes attendance and decisions by the meeting
 * key KAYNO, so that masterMoved can switch the current meeting without another query. It also
 * fills the closing page's memos. The report engine must call masterMoved before masterText or the
 * sub-detail calls, and beforeClosing before the closing band is measured, so that the page count
 * reaches the Pages memo.
 */
#include "ledgerrules.h"

#include "ledgerlayout.h"
#include "reportsource.h"

#include "db/dataset.h"
#include "db/query.h"
#include "db/readsnapshot.h"
#include "ui/body.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <algorithm>

namespace mizro::reports {

namespace {

/// Rows read whole, with their fields by name.
struct Rows {
    // Column index by name, taken from the first statement read into this object and kept on every
    // later read.
    QHash<QString, int> fields;
    QVector<QVector<QVariant>> rows;

    // Replaces the rows with the statement's result. The field map is filled only while it is
    // empty, so a Rows reused for another statement keeps the first statement's names.
    void read(db::Query &q)
    {
        rows.clear();
        q.exec();
        if (fields.isEmpty()) {
            for (int i = 0; i < q.fieldCount(); ++i)
                fields.insert(q.fieldNames().at(i), i);
        }
        while (q.next())
            rows.append(q.row());
    }
    QVariant value(int row, const QString &field) const
    {
        // An unknown field name yields a null QVariant rather than an index error.
        const int i = fields.value(field, -1);
        return i < 0 ? QVariant() : rows.at(row).value(i);
    }
    QString text(int row, const QString &field) const
    {
        return db::DataSet::defaultText(value(row, field));
    }
};

/// The ledger's rows, read in a few statements for the whole period and
/// handed to the report meeting by meeting.
class LedgerSource : public ReportSource {
public:
    void read(const LedgerRules &rules, db::Database &db, const db::ReadSnapshot &snapshot,
              const QString &year, int month)
    {
        // Every statement binds the same two dates from period. ofMonth is 0 for the whole year,
        // so the year-numbers statement can cover the full year even when the book is of one
        // month.
        auto run = [&](const QString &sql, Rows &rows, int ofMonth) {
            db::Query q(db, sql);
            q.setSnapshot(&snapshot);
            const auto [first, end] = LedgerRules::period(year, ofMonth);
            q.bind(QStringLiteral("D1"), first);
            q.bind(QStringLiteral("D2"), end);
            rows.read(q);
        };
        const bool byMonth = month != 0;
        run(rules.meetingsSql(), m_meetings, month);
        Rows attendance;
        run(rules.attendanceSql(), attendance, month);
        run(rules.decisionsSql(), m_decisionRows, month);
        const QString kayno = QStringLiteral("KAYNO");
        // Attendance rows are grouped by meeting key in the order read; memberText reverses that
        // order later.
        for (int r = 0; r < attendance.rows.size(); ++r)
            m_attendance[attendance.value(r, kayno).toLongLong()].append(
                {attendance.value(r, QStringLiteral("ADSOY")).toString(),
                 attendance.value(r, QStringLiteral("UNVANI")).toString()});
        // Stores indexes into m_decisionRows, which is ordered by KARNO, so each meeting's list is
        // in decision-number order.
        for (int r = 0; r < m_decisionRows.rows.size(); ++r)
            m_decisionsOf[m_decisionRows.value(r, kayno).toLongLong()].append(r);

        // The closing page: counts of what the book holds, and the gaps of
        // the year's numbering, so that a missing decision cannot pass.
        QVector<int> numbers;
        // Counts only the decisions whose meeting is among the read meetings. The numbers are
        // sorted so that First and Last are the smallest and the largest.
        for (int m = 0; m < m_meetings.rows.size(); ++m)
            for (int r : m_decisionsOf.value(m_meetings.value(m, kayno).toLongLong()))
                numbers << m_decisionRows.value(r, QStringLiteral("KARNO")).toInt();
        std::sort(numbers.begin(), numbers.end());
        QVector<int> yearNumbers = numbers;
        // For a month book the gaps are taken over the whole year's numbers, as the closing
        // comment asks. For a whole-year book, the numbers already read are the year's numbers.
        if (byMonth) {
            Rows all;
            run(rules.yearNumbersSql(), all, 0);
            yearNumbers.clear();
            for (int r = 0; r < all.rows.size(); ++r)
                yearNumbers << all.value(r, QStringLiteral("KARNO")).toInt();
        }
        using C = LedgerLayout::Closing;
        const QString none = QStringLiteral("-");
        m_closing[C::Body] = rules.body().isCommittee() ? QStringLiteral("Belediye Encümeni")
                                                        : QStringLiteral("Belediye Meclisi");
        m_closing[C::Year] = year;
        // Index 0 gives TÜMÜ for the whole year. A month outside 0 to 12 gives an empty text.
        m_closing[C::Month] = LedgerRules::monthNames().value(month);
        m_closing[C::Meetings] = QString::number(m_meetings.rows.size());
        m_closing[C::Decisions] = QString::number(numbers.size());
        m_closing[C::First] = numbers.isEmpty() ? none : QString::number(numbers.first());
        m_closing[C::Last] = numbers.isEmpty() ? none : QString::number(numbers.last());
        const QString missing = LedgerRules::missingNumbers(yearNumbers);
        // Yok is printed when missingNumbers finds no gap.
        m_closing[C::Missing] = missing.isEmpty() ? QStringLiteral("Yok") : missing;
    }
    // The date and the time are each formatted by DataSet::defaultText and joined by one space.
    void setPrinted(const QDateTime &when)
    {
        m_closing[LedgerLayout::Closing::Printed] =
            db::DataSet::defaultText(QVariant(when.date())) + QLatin1Char(' ') +
            db::DataSet::defaultText(QVariant(when.time()));
    }

    int masterCount() const override { return int(m_meetings.rows.size()); }
    // Must run before masterText and the sub-detail calls. It sets the current row and caches that
    // meeting's member text and decision indexes; a meeting with no attendance or no decisions
    // gets empty ones.
    void masterMoved(int row) override
    {
        m_current = row;
        const qint64 kayno = m_meetings.value(row, QStringLiteral("KAYNO")).toLongLong();
        m_memberText = LedgerRules::memberText(m_attendance.value(kayno));
        m_decisions = m_decisionsOf.value(kayno);
    }
    QString masterText(const QString &field) const override
    {
        return m_meetings.text(m_current, field);
    }
    int subDetailCount() const override { return int(m_decisions.size()); }
    QString subDetailText(int row, const QString &field) const override
    {
        // row is the position among the current meeting's decisions, mapped to its row in the
        // period's decision list.
        return m_decisionRows.text(m_decisions.at(row), field);
    }
    // The member memo is checked first. A closing memo is matched by the name closingMemo gives
    // its value, and any other name yields an empty text.
    QString memo(const QString &name) const override
    {
        if (name == LedgerLayout::MemberMemo)
            return m_memberText;
        for (auto i = m_closing.cbegin(); i != m_closing.cend(); ++i)
            if (name == LedgerLayout::closingMemo(i.key()))
                return i.value();
        return QString();
    }
    // The engine passes the number the closing page will have.
    void beforeClosing(int pageCount) override
    {
        m_closing[LedgerLayout::Closing::Pages] = QString::number(pageCount);
    }

private:
    Rows m_meetings;
    Rows m_decisionRows;
    QHash<qint64, QVector<QPair<QString, QString>>> m_attendance;
    QHash<qint64, QVector<int>> m_decisionsOf;
    QMap<LedgerLayout::Closing, QString> m_closing;
    int m_current = -1;
    QVector<int> m_decisions;
    QString m_memberText;
};

} // namespace

LedgerRules::LedgerRules(db::Database &db, const ui::Body &body) : m_db(db), m_body(body) {}

// The position of each name is its month number, so the combo box's index and the :AA value agree.
const QStringList &LedgerRules::monthNames()
{
    static const QStringList names = {
        QStringLiteral("TÜMÜ"),    QStringLiteral("OCAK"),   QStringLiteral("ŞUBAT"),
        QStringLiteral("MART"),    QStringLiteral("NİSAN"),  QStringLiteral("MAYIS"),
        QStringLiteral("HAZİRAN"), QStringLiteral("TEMMUZ"), QStringLiteral("AĞUSTOS"),
        QStringLiteral("EYLÜL"),   QStringLiteral("EKİM"),   QStringLiteral("KASIM"),
        QStringLiteral("ARALIK")};
    return names;
}

namespace {

// Rows in the engine's storage order would make the legal book's order
// change after deletes or a restore.
const QString GridOrder = QStringLiteral("\nORDER BY E.TARIH,E.OTRNO,K.KARNO");

const QString MonthLine = QStringLiteral("\n AND EXTRACT(MONTH FROM E.TARIH)=:AA");

} // namespace

QString LedgerRules::openingSql() const
{
    // TARIH is in both tables; the meeting's is meant.
    return QStringLiteral("SELECT E.TARIH,K.KARNO,OZET,OTRNO FROM %1 K\n"
                          "LEFT JOIN  %2 E ON(E.KAYNO=K.KAYNO)\n"
                          "WHERE EXTRACT (YEAR FROM E.TARIH)=:TT")
               .arg(m_body.decisionTable, m_body.meetingTable) +
           GridOrder;
}

// The month condition (:AA) is added only when month is set. The year parameter here is :YY,
// whereas openingSql uses :TT, and callers must bind by those names.
QString LedgerRules::gridSql(bool month) const
{
    return QStringLiteral("SELECT E.TARIH,K.KARNO,OZET,OTRNO FROM %1 K\n"
                          "LEFT JOIN %2 E ON(E.KAYNO=K.KAYNO)\n"
                          "WHERE EXTRACT(YEAR FROM E.TARIH)=:YY")
               .arg(m_body.decisionTable, m_body.meetingTable) +
           (month ? MonthLine + (m_body.isCommittee() ? QStringLiteral(" ") : QString())
                  : QString()) +
           GridOrder;
}

// Example: year 2023 with month 0 gives 2023-01-01 to 2024-01-01, and month 12 gives 2023-12-01 to
// 2024-01-01. The end date is exclusive, so December needs no special case.
QPair<QDate, QDate> LedgerRules::period(const QString &year, int month)
{
    const QDate first(year.toInt(), month == 0 ? 1 : month, 1);
    return {first, month == 0 ? first.addYears(1) : first.addMonths(1)};
}

// The book's statements take the period as a range of dates (:D1 up to
// :D2), so that the meetings' date index serves them.

QString LedgerRules::meetingsSql() const
{
    return QStringLiteral("SELECT * FROM %1\n"
                          "WHERE TARIH>=:D1 AND TARIH<:D2\n"
                          "ORDER BY TARIH,OTRNO,KAYNO")
        .arg(m_body.meetingTable);
}

QString LedgerRules::attendanceSql() const
{
    // A member number is unique only within a year: the member of the
    // meeting's year, not every year's holder of the number.
    return QStringLiteral("SELECT K.KAYNO,K.UKOD,U.ADSOY,U.UNVANI FROM %1 K\n"
                          "JOIN %3 E ON(E.KAYNO=K.KAYNO)\n"
                          "LEFT JOIN %2  U ON(U.UKOD=K.UKOD AND U.YIL=EXTRACT(YEAR FROM E.TARIH))\n"
                          "WHERE E.TARIH>=:D1 AND E.TARIH<:D2")
        .arg(m_body.attendanceTable, m_body.memberTable, m_body.meetingTable);
}

// The columns come from the body's decision column list, each prefixed with the alias K.
QString LedgerRules::decisionsSql() const
{
    QStringList columns;
    for (const QString &c : m_body.decisionColumns())
        columns << QStringLiteral("K.") + c;
    return QStringLiteral("SELECT %1 FROM %2 K\n"
                          "JOIN %3 E ON(E.KAYNO=K.KAYNO)\n"
                          "WHERE E.TARIH>=:D1 AND E.TARIH<:D2\n"
                          "ORDER BY K.KARNO")
        .arg(columns.join(QLatin1Char(',')), m_body.decisionTable, m_body.meetingTable);
}

QString LedgerRules::yearNumbersSql() const
{
    return QStringLiteral("SELECT K.KARNO FROM %1 K\n"
                          "JOIN %2 E ON(E.KAYNO=K.KAYNO)\n"
                          "WHERE E.TARIH>=:D1 AND E.TARIH<:D2\n"
                          "ORDER BY K.KARNO")
        .arg(m_body.decisionTable, m_body.meetingTable);
}

// Sorts its own copy, so callers may pass the numbers in any order. Example: 2, 3, 7, 10 starts
// with expected 1 and gives 1, then 4-6 before 7, then 8-9 before 10, joined as "1, 4-6, 8-9".
// expected only grows, so duplicates and numbers below 1 add nothing, and nothing after the
// largest number counts as missing.
QString LedgerRules::missingNumbers(QVector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    QStringList gaps;
    int expected = 1;
    for (int n : std::as_const(numbers)) {
        if (n > expected)
            gaps << (n - 1 == expected ? QString::number(expected)
                                       : QStringLiteral("%1-%2").arg(expected).arg(n - 1));
        expected = std::max(expected, n + 1);
    }
    return gaps.join(QStringLiteral(", "));
}

QString LedgerRules::memberText(const QVector<QPair<QString, QString>> &rows)
{
    QString text;
    // Each row goes in front of the text built so far. For example, rows (A, a) then (B, b) give
    // "B b, A a, ", with a trailing separator.
    for (const auto &[name, title] : rows)
        text = name + QLatin1Char(' ') + title + QStringLiteral(", ") + text;
    return text;
}

ReportDocument LedgerRules::build(const QString &year, int month,
                                  const ReportProgressHook &progress) const
{
    LedgerSource source;
    {
        // The snapshot lives only while the statements read, so all of them see one state of the
        // database.
        const db::ReadSnapshot snapshot(m_db);
        source.read(*this, m_db, snapshot, year, month);
    }
    // The printed time is taken after reading, from the clock set with setClock or else the
    // current time.
    source.setPrinted(m_clock());
    ReportDocument doc = buildReport(LedgerLayout::make(m_body), source, progress);
    // The title is the layout caption followed by the year, with the month name added for a month
    // book.
    doc.title = doc.layout.caption + QLatin1Char(' ') + year;
    if (month != 0)
        doc.title += QLatin1Char(' ') + monthNames().value(month);
    return doc;
}

} // namespace mizro::reports
