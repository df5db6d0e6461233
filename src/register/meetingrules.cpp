/*
 * Holds a body's meetings of the working year in one data set whose SQL is built from the body's
 * table names, and keeps a map of decision counts beside it that a calculated KARSAY column reads.
 * list() fills that map with one grouped query, then opens the set, makes its last row current and
 * remembers that row's meeting number. beginNew() or beginChange() put the set into insert or
 * edit; check() and save() validate it and write it, together with any pending decision, under one
 * write guard. remove() deletes decisions, attendance and the meeting together. The two variants
 * differ in the list's year parameter and order, where a new meeting number comes from, the OTURUM
 * column, and filling KAYNO before a post.
 */
#include "meetingrules.h"

#include "decisionrules.h"
#include "numbering.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/writeguard.h"
#include "ui/body.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QTime>

namespace mizro::reg {

namespace {

// Joins SQL fragments with newlines so each statement below is written as parts: {"SELECT 1",
// "FROM T"} gives "SELECT 1\nFROM T".
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

/// The meeting a delete question is about: its number, date and decisions.
QString deletionSubject(const db::DataSet &meetings, int decisions)
{
    // Reads OTRNO and TARIH of the data set's current row and shows the date as day/month/year;
    // the decision count comes from the caller and is not read here.
    return QStringLiteral("Oturum No: %1, Tarihi: %2, %3 karar")
        .arg(
            meetings.value(QStringLiteral("OTRNO")).toString(),
            meetings.value(QStringLiteral("TARIH")).toDate().toString(QStringLiteral("dd/MM/yyyy")))
        .arg(decisions);
}

} // namespace

// The count query is prepared once here and only rebound in decisionCount(). The session and body
// are held by reference, so both must outlive this object.
MeetingRules::MeetingRules(ui::Session &session, const ui::Body &body, Variant variant,
                           QObject *parent)
    : QObject(parent), m_session(session), m_body(body), m_variant(variant),
      m_meetings(std::make_unique<db::DataSet>(session.database())),
      m_count(std::make_unique<db::Query>(
          session.database(),
          lines({QStringLiteral("SELECT COUNT(SNO) KSAY FROM ") + body.decisionTable,
                 QStringLiteral("WHERE KAYNO=:KNO")})))
{
    const QString &t = body.meetingTable;
    // The single-screen list is ordered by date and bound through YIL. The classic list uses YL
    // and has no ORDER BY, so its last row is whatever the database returns last, and beginNew()
    // reads that row as the latest meeting.
    if (variant == Variant::SingleScreen)
        m_meetings->setSelectSql(lines({QStringLiteral("SELECT * FROM ") + t,
                                        QStringLiteral("WHERE EXTRACT(YEAR FROM TARIH)=:YIL"),
                                        QStringLiteral("ORDER BY TARIH")}));
    else
        m_meetings->setSelectSql(lines({QStringLiteral("SELECT * FROM ") + t,
                                        QStringLiteral("WHERE EXTRACT(YEAR FROM TARIH)=:YL")}));
    m_meetings->setInsertSql(
        lines({QStringLiteral("insert into ") + t,
               QStringLiteral("  (KAYNO, OTRNO, TARIH, SAAT, TUR, ACIK)"), QStringLiteral("values"),
               QStringLiteral("  (:KAYNO, :OTRNO, :TARIH, :SAAT, :TUR, :ACIK)")}));
    m_meetings->setUpdateSql(
        lines({QStringLiteral("update ") + t, QStringLiteral("set"),
               QStringLiteral("  KAYNO = :KAYNO, OTRNO = :OTRNO, TARIH = :TARIH,"),
               QStringLiteral("  SAAT = :SAAT, TUR = :TUR, ACIK = :ACIK"), QStringLiteral("where"),
               QStringLiteral("  KAYNO = :OLD_KAYNO")}));
    m_meetings->setDeleteSql(lines({QStringLiteral("delete from ") + t, QStringLiteral("where"),
                                    QStringLiteral("  KAYNO = :OLD_KAYNO")}));
    m_meetings->setRefreshSql(lines({QStringLiteral("Select * from ") + t, QStringLiteral("where"),
                                     QStringLiteral("  KAYNO = :KAYNO")}));
    // KAYNO is the data set's key; the update, delete and refresh statements above all match on
    // it.
    m_meetings->setTable(t, {QStringLiteral("KAYNO")});
    // The counts of the year are read in one statement when the list is read.
    m_meetings->addCalculatedField(
        QStringLiteral("KARSAY"), [this](const db::DataSet &ds, const db::DataSet::Row &row) {
            // A row without KAYNO, such as a new row not yet numbered, shows no count.
            const QVariant kayno = row[ds.fieldIndex(QStringLiteral("KAYNO"))];
            // The counting query joins meetings to decisions, so m_counts holds only meetings with
            // at least one decision; any other listed meeting shows 0 through the default.
            return kayno.isNull() ? QVariant() : QVariant(m_counts.value(kayno.toInt(), 0));
        });
    if (variant == Variant::Classic)
        m_meetings->addCalculatedField(
            QStringLiteral("OTURUM"), [](const db::DataSet &ds, const db::DataSet::Row &row) {
                // Shows the TUR code as its text through typeText(); an unknown code shows empty.
                return QVariant(typeText(row[ds.fieldIndex(QStringLiteral("TUR"))].toString()));
            });
    if (variant == Variant::Classic) {
        // A row begun elsewhere without a record number gets one when stored.
        m_meetings->setBeforePost([this](db::DataSet &ds) {
            // Only an insert that still lacks KAYNO is numbered here. An edit, or an insert that
            // already has a number, returns an empty text and the post goes on.
            if (ds.state() != db::DataSet::State::Insert ||
                !ds.value(QStringLiteral("KAYNO")).isNull())
                return QString();
            QString error;
            // When the numbers are used up, drawRecordNumber() returns 0 and fills the error.
            // KAYNO then stays null, and the message is returned to the data set.
            const int kayno = drawRecordNumber(error);
            if (kayno > 0)
                ds.setValue(QStringLiteral("KAYNO"), kayno);
            return error;
        });
    }
}

MeetingRules::~MeetingRules() = default;

QString MeetingRules::typeText(const QString &tur)
{
    // Only the codes "1" and "2" have a text; any other value, including a null, gives an empty
    // text.
    if (tur == QStringLiteral("1"))
        return QStringLiteral("Olağan");
    if (tur == QStringLiteral("2"))
        return QStringLiteral("Olağanüstü");
    return QString();
}

// Each call rebinds KNO on the one prepared query and reads the database again. COUNT(SNO) skips
// decisions whose SNO is null.
int MeetingRules::decisionCount(int recordNumber) const
{
    m_count->bind(QStringLiteral("KNO"), recordNumber);
    return m_count->scalar().toInt();
}

void MeetingRules::readCounts()
{
    // The meetings of the year by the date index, then their decisions by
    // the key: a tenth of the time of starting from the decisions.
    db::Query q(m_session.database(),
                lines({QStringLiteral("SELECT E.KAYNO, COUNT(K.SNO) KSAY FROM ") +
                           m_body.meetingTable + QStringLiteral(" E"),
                       QStringLiteral("JOIN ") + m_body.decisionTable +
                           QStringLiteral(" K ON K.KAYNO=E.KAYNO"),
                       QStringLiteral("WHERE E.TARIH >= :ILK AND E.TARIH < :SON"),
                       QStringLiteral("GROUP BY E.KAYNO")}));
    // The map is emptied before the year is checked, so a year below 1 leaves no stale counts from
    // an earlier listing.
    m_counts.clear();
    const int year = m_session.workingYearNumber();
    if (year < 1)
        return; // no meeting is listed either
    // Uses a half-open range: for year N the bounds are 1 January N and 1 January N+1, so every
    // date of year N matches and no other does.
    q.bind(QStringLiteral("ILK"), QDate(year, 1, 1));
    q.bind(QStringLiteral("SON"), QDate(year + 1, 1, 1));
    q.exec();
    while (q.next())
        m_counts.insert(q.value(0).toInt(), q.value(1).toInt());
}

void MeetingRules::refreshDecisionCount(int recordNumber)
{
    // The fresh count goes into the map first because the KARSAY calculation reads the map. Only
    // rows with that KAYNO are then recalculated, found by a scan of every listed row.
    m_counts.insert(recordNumber, decisionCount(recordNumber));
    db::DataSet &ds = *m_meetings;
    for (int r = 0; r < ds.count(); ++r) {
        if (ds.rowValue(r, QStringLiteral("KAYNO")).toInt() == recordNumber)
            ds.recalculate(r);
    }
}

void MeetingRules::list()
{
    readCounts();
    listMeetings();
}

void MeetingRules::listMeetings()
{
    // An unsaved insert or edit is dropped before the set is reopened, so listing always throws
    // away pending changes.
    if (m_meetings->isEditing())
        m_meetings->cancel();
    if (m_variant == Variant::SingleScreen)
        m_meetings->setParam(QStringLiteral("YIL"), m_session.workingYear());
    else
        m_meetings->setParam(QStringLiteral("YL"), m_session.workingYearNumber());
    m_meetings->open();
    // last() makes the final row current, and takeLastMeetingNumber() reads that same final row.
    // In the single-screen list that row is the meeting with the latest date.
    m_meetings->last();
    takeLastMeetingNumber();
}

void MeetingRules::takeLastMeetingNumber()
{
    const int n = m_meetings->count();
    // An empty list gives 0.
    m_lastMeetingNumber = n ? m_meetings->rowValue(n - 1, QStringLiteral("OTRNO")).toInt() : 0;
}

bool MeetingRules::deletionOffered() const
{
    // No current row means nothing can be deleted.
    if (m_meetings->currentRow() < 0)
        return false;
    // A committee body in the classic register may delete any meeting.
    if (m_variant == Variant::Classic && m_body.isCommittee())
        return true;
    // Otherwise only a meeting carrying the last listed number may be deleted: with numbers 1 to 7
    // listed, only a meeting numbered 7 is offered.
    return m_meetings->value(QStringLiteral("OTRNO")).toInt() == m_lastMeetingNumber;
}

int MeetingRules::drawRecordNumber(QString &error)
{
    db::Query q(m_session.database(),
                QStringLiteral("SELECT GEN_ID(GEN_KAYNO,1) YENINO FROM RDB$DATABASE"));
    // GEN_ID(...,1) advances the generator by one and returns the new value, so each call uses up
    // a number even when the caller later fails.
    const qint64 n = q.scalar().toLongLong();
    // The generator advanced; a number the column cannot hold is never used.
    if (n > MaxRecordNumber || n < 1) {
        error = QStringLiteral("DİKKAT! Oturum kayıt numaraları tükendi (en büyük numara %1). "
                               "Yeni oturum açılamaz; veritabanının bakımı için yazılım "
                               "sorumlunuza başvurunuz.")
                    .arg(MaxRecordNumber);
        // The caller tells a failure by the filled error text; 0 is never a valid record number
        // here.
        return 0;
    }
    return int(n);
}

QString MeetingRules::beginNew(const QDate &today, const Resume &resume)
{
    m_error.clear();
    try {
        int kayno = 0;
        int otrno = 0;
        // Both registers draw the record number now: attendance added during
        // the entry belongs to this meeting, not to record number 0.
        QString error;
        // A resumed entry keeps its own record number and draws none: resume.recordNumber 15 gives
        // KAYNO 15 and leaves the generator alone.
        kayno = resume.recordNumber > 0 ? resume.recordNumber : drawRecordNumber(error);
        if (!error.isEmpty())
            return error;
        if (m_variant == Variant::SingleScreen) {
            // The next number is the year's highest stored OTRNO plus one, read from the table
            // rather than the list. With no meeting that year, MAX gives null, toInt() gives 0 and
            // the number is 1.
            db::Query q(m_session.database(),
                        QStringLiteral("SELECT MAX(OTRNO) OTRNO FROM ") + m_body.meetingTable +
                            QStringLiteral(" WHERE EXTRACT(YEAR FROM TARIH)=:YL"));
            q.bind(QStringLiteral("YL"), m_session.workingYearNumber());
            otrno = q.scalar().toInt() + 1;
        } else {
            // The classic register follows the last row of its unordered list.
            m_meetings->last();
            // With an empty list the number is 1; otherwise it is the last row's OTRNO plus one,
            // for example 6 after a last row numbered 5.
            otrno =
                m_meetings->isEmpty() ? 1 : m_meetings->value(QStringLiteral("OTRNO")).toInt() + 1;
        }
        // append() puts the set into insert state. If it refuses, the set's error is returned and
        // any record number already drawn is left unused.
        if (!m_meetings->append())
            return m_meetings->lastError();
        if (kayno)
            m_meetings->setValue(QStringLiteral("KAYNO"), kayno);
        m_meetings->setValue(QStringLiteral("OTRNO"), otrno);
        // Remembers the offered number. checkNumber() replaces a conflicting number only while the
        // entry still carries this value, so a number typed by hand is refused rather than
        // replaced.
        m_drawnNumber = otrno;
        // A resumed entry's date is used when it is valid; otherwise today's date is used.
        m_meetings->setValue(QStringLiteral("TARIH"), resume.date.isValid() ? resume.date : today);
        m_meetings->setValue(QStringLiteral("SAAT"), QTime(10, 0));
        m_meetings->setValue(QStringLiteral("TUR"), QStringLiteral("1"));
        m_meetings->setValue(QStringLiteral("ACIK"), m_body.defaultDescription);
    } catch (const db::DbError &e) {
        // Any database failure during setup is returned as the message text instead of being
        // thrown.
        return e.message();
    }
    return QString();
}

bool MeetingRules::beginChange()
{
    return m_meetings->edit();
}

MeetingRules::CheckResult MeetingRules::check(const ScreenState &screen) const
{
    // The checks run in a fixed order and stop at the first failure; the returned Field names the
    // field that failure is about.
    const QVariant time = m_meetings->value(QStringLiteral("SAAT"));
    // Both a null value and an invalid QTime fail.
    if (time.isNull() || !time.toTime().isValid())
        return {QStringLiteral("Oturum Saati Boş Olamaz..!"), Field::Time};
    if (!screen.typeChosen)
        return {QStringLiteral("Oturum Türü Boş Olamaz..!"), Field::Type};
    if (m_variant == Variant::SingleScreen) {
        if (screen.decisionSummaryEmpty)
            return {QStringLiteral("Karar Özetini Giriniz..!"), Field::Summary};
        const QDate date = m_meetings->value(QStringLiteral("TARIH")).toDate();
        const QString year = date.isValid() ? QString::number(date.year()) : QString();
        // The year is compared as text: a date in year N gives "N", which must equal
        // definitionsYear().
        if (year != m_session.definitionsYear())
            return {QStringLiteral("DİKKAT! Ourum Tarihi Çalışma Yılından farklı olamaz.."),
                    Field::Date};
    }
    return {};
}

bool MeetingRules::checkNumber()
{
    db::DataSet &ds = *m_meetings;
    const bool inserting = ds.state() == db::DataSet::State::Insert;
    const QVariant number = ds.value(QStringLiteral("OTRNO"));
    // A meeting keeps the number it was stored with, even an old duplicate.
    if (!inserting && number == ds.oldValue(QStringLiteral("OTRNO")))
        return true;
    const QDate date = ds.value(QStringLiteral("TARIH")).toDate();
    if (number.isNull() || !date.isValid())
        return true; // the database refuses the first, the checks the second
    // Over the other meetings of the meeting's year, with this number when given.
    const auto ofYear = [&](const QString &select, const QVariant &withNumber) {
        db::Query q(
            m_session.database(),
            lines({select + QStringLiteral(" FROM ") + m_body.meetingTable,
                   QStringLiteral("WHERE TARIH >= :ILK AND TARIH < :SON"),
                   QStringLiteral("AND KAYNO IS DISTINCT FROM :K") +
                       (withNumber.isValid() ? QStringLiteral(" AND OTRNO=:N") : QString())}));
        q.bind(QStringLiteral("ILK"), QDate(date.year(), 1, 1));
        q.bind(QStringLiteral("SON"), QDate(date.year() + 1, 1, 1));
        q.bind(QStringLiteral("K"), ds.value(QStringLiteral("KAYNO")));
        if (withNumber.isValid())
            q.bind(QStringLiteral("N"), withNumber);
        return q.scalar().toInt();
    };
    // No other meeting of the year has this number, so it is accepted.
    if (ofYear(QStringLiteral("SELECT COUNT(*)"), number) == 0)
        return true;
    // Only an insert still carrying the number beginNew() offered is renumbered. Example: 8 was
    // offered, someone else saved 8 in the meantime, and the year's MAX is now 8, so the entry
    // gets 9 and a notice reports the change.
    if (inserting && number.toInt() == m_drawnNumber) {
        const int given = ofYear(QStringLiteral("SELECT MAX(OTRNO)"), QVariant()) + 1;
        ds.setValue(QStringLiteral("OTRNO"), given);
        // Updating m_drawnNumber lets a repeated save renumber again if 9 has also been taken.
        m_drawnNumber = given;
        m_notices << renumberedText(QStringLiteral("Oturum"), number.toInt(), given);
        return true;
    }
    // A number typed by hand, or a taken number during an edit, is refused with the year and
    // number in the message.
    m_error.set(QStringLiteral("%1 yılında %2 numaralı bir oturum zaten var. Başka bir oturum "
                               "numarası giriniz.")
                    .arg(date.year())
                    .arg(number.toInt()));
    m_errorField = Field::Number;
    return false;
}

bool MeetingRules::save(DecisionRules *pendingDecision)
{
    // Error, error field and notices are reset at each attempt, so takeNotices() returns only this
    // save's notices.
    m_error.clear();
    m_errorField = Field::None;
    m_notices.clear();
    // KAYNO is read before anything is written because the single-screen relist below moves the
    // current row, and this value is used to find the saved meeting again.
    const QVariant kayno = m_meetings->value(QStringLiteral("KAYNO"));
    const bool written = [&] {
        try {
            // The meeting and its pending decision together: a refusal of
            // either leaves both as the clerk typed them.
            db::WriteGuard guard(m_session.database());
            // checkNumber() runs under the numbering lock, which is taken here after the write
            // guard is opened and before the post.
            lockNumbering(m_session.database());
            if (!checkNumber())
                return false;
            if (!m_meetings->post()) {
                m_error.set(m_meetings->lastError(), m_meetings->lastErrorDetails());
                return false;
            }
            // A pending decision is saved only while its data set is editing; with a null pointer
            // or an idle decision set, the meeting is written alone.
            if (pendingDecision && pendingDecision->decisions().isEditing() &&
                !pendingDecision->save()) {
                m_error.set(pendingDecision->lastError(), pendingDecision->lastErrorDetails());
                return false;
            }
            // Commit is reached only when the number check, the post and any decision save have
            // all succeeded.
            guard.commit();
        } catch (const db::DbError &e) {
            m_error.set(e);
            return false;
        }
        return true;
    }();
    // A number given instead stays in the entry, saved or not: it is told.
    if (!written)
        return false;
    // The save has already been committed; a failure to read the list again is shown as an error,
    // and save() still returns true.
    relist(nullptr, QStringLiteral("Kayıt yapıldı; ancak oturum listesi yeniden okunamadı."), [&] {
        // Only the saved meeting's count can have changed by this save.
        if (m_variant == Variant::SingleScreen) {
            // The single-screen register stores the fresh count, reopens the list, then makes the
            // saved meeting current again by its KAYNO.
            m_counts.insert(kayno.toInt(), decisionCount(kayno.toInt()));
            listMeetings();
            m_meetings->locate(QStringLiteral("KAYNO"), kayno);
        } else {
            // The classic register keeps its list and only recounts the current row; a
            // non-committee body then takes the last meeting number again from the list's final
            // row.
            refreshDecisionCount(m_meetings->value(QStringLiteral("KAYNO")).toInt());
            if (!m_body.isCommittee())
                takeLastMeetingNumber();
        }
    });
    return true;
}

void MeetingRules::cancel()
{
    m_meetings->cancel();
}

bool MeetingRules::remove(QWidget *parent)
{
    m_error.clear();
    // Nothing is deleted when there is no current row or the row is an unsaved new one; false is
    // returned with no error text.
    if (m_meetings->currentRow() < 0 || m_meetings->state() == db::DataSet::State::Insert)
        return false;
    const QVariant kayno = m_meetings->value(QStringLiteral("KAYNO"));
    // The question shows the count as listed; a record missing from the map shows 0.
    if (!m_session.messages().question(parent, m_body.meetingDeleteQuestion,
                                       deletionSubject(*m_meetings, m_counts.value(kayno.toInt()))))
        return false;
    try {
        // The decisions and the meeting go together or not at all, and only
        // if nobody changed the meeting, or gave it a decision, since the
        // clerk saw it: the meeting stays locked until the end.
        db::WriteGuard guard(m_session.database());
        m_meetings->lockCurrentRow();
        // The count is read again inside the transaction after the row lock. If it differs from
        // the listed count (listed 3, now 4), a RowChanged error is thrown and nothing is
        // committed.
        if (decisionCount(kayno.toInt()) != m_counts.value(kayno.toInt(), 0))
            throw db::DbError(db::DbError::Kind::RowChanged,
                              QStringLiteral("Bu oturumun kararları, siz okuduktan sonra başka "
                                             "bir kullanıcı tarafından değiştirilmiş; oturum "
                                             "silinmedi."));
        // Decisions and attendance are deleted before the meeting row, each table matched by the
        // same KAYNO.
        for (const QString &table :
             {m_body.decisionTable, m_body.attendanceTable, m_body.meetingTable}) {
            db::Query q(m_session.database(), lines({QStringLiteral("DELETE FROM ") + table,
                                                     QStringLiteral("WHERE KAYNO=:ONO")}));
            q.bind(QStringLiteral("ONO"), kayno);
            q.exec();
        }
        guard.commit();
    } catch (const db::DbError &e) {
        m_error.set(e);
        return false;
    }
    // The list is read again only after the commit; a failure is reported against the parent
    // widget, and the delete still returns true.
    relist(parent, QStringLiteral("Oturum silindi; ancak oturum listesi yeniden okunamadı."),
           [this] { list(); });
    return true;
}

void MeetingRules::relist(QWidget *parent, const QString &text, const std::function<void()> &read)
{
    // What was written stays written: a failing list is told as such.
    try {
        read();
    } catch (const db::DbError &e) {
        // Only DbError is caught; the caller's text is shown together with the error's details.
        m_session.messages().error(parent, text, e.details());
    }
}

} // namespace mizro::reg
