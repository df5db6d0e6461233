/*
 * Tracks one register entry per EntryRules object and finds entries that were cut short. A new
 * meeting's entry is marked with a session value named after the meeting table, which
 * openElsewhere() reads for other connections from the monitoring table. A change of a stored
 * meeting is not marked; it keeps instead the numbers of the decisions it added, fed by
 * decisionWritten() and decisionUnwritten(). discard() deletes what the entry wrote through
 * removeStored(), while end() only forgets it, and leftEntries() gathers decision and attendance
 * rows whose meeting was never stored and that nobody has open.
 */
#include "entryrules.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/readsnapshot.h"
#include "db/writeguard.h"
#include "ui/body.h"

#include <QMap>

namespace mizro::reg {

QString EntryRules::markerName(const ui::Body &body)
{
    // One name per meeting table, so entries of different bodies never see each other's markers.
    return QStringLiteral("MIZRO_ENTRY_") + body.meetingTable;
}

QStringList EntryRules::LeftEntry::describe() const
{
    QStringList out;
    out << QStringLiteral("Kayıt no: %1").arg(recordNumber);
    if (date.isValid())
        out << QStringLiteral("Tarih: %1").arg(date.toString(QStringLiteral("dd/MM/yyyy")));
    for (const auto &[number, summary] : decisions) {
        QString s = summary.simplified();
        // Example: a 75-character summary becomes its first 59 characters and an ellipsis, 60 in
        // all; one of 60 or fewer stays as it is.
        if (s.size() > 60)
            s = s.left(59) + QChar(0x2026);
        out << QStringLiteral("Karar %1: %2")
                   .arg(number)
                   .arg(s.isEmpty() ? QStringLiteral("(özet yok)") : s);
    }
    if (decisions.isEmpty())
        out << QStringLiteral("Karar yok");
    out << QStringLiteral("Katılan üye sayısı: %1").arg(attendance);
    return out;
}

QString EntryRules::LeftEntry::offer() const
{
    return QStringLiteral("Kaydı tamamlanmamış bir oturum bulundu (program kayıt yapılmadan "
                          "kapanmış ya da veritabanı bağlantısı kopmuş olabilir):\n\n") +
           describe().join(QLatin1Char('\n')) +
           QStringLiteral("\n\nBu oturumun kaydına devam edilsin mi?");
}

QStringList EntryRules::LeftEntry::offerButtons()
{
    return {QStringLiteral("Devam Et"), QStringLiteral("Sil"), QStringLiteral("Sonra")};
}

EntryRules::EntryRules(db::Database &db, const ui::Body &body) : m_db(db), m_body(body) {}

void EntryRules::begin(int recordNumber, bool newMeeting)
{
    // Only a new meeting is marked: a change's meeting is stored, so leftEntries can never list
    // it.
    if (newMeeting)
        m_db.setSessionValue(markerName(m_body), recordNumber);
    m_recordNumber = recordNumber;
    m_newMeeting = newMeeting;
    m_added.clear();
}

void EntryRules::decisionWritten(int number, int previous)
{
    // A new meeting's discard removes everything by record number, so only a change tracks
    // numbers. Example: a change adds 12, then renumbers it to 15, and m_added goes from [12] to
    // [15]; renumbering a stored 7 to 9 adds nothing.
    if (!isOpen() || m_newMeeting)
        return;
    // A decision the change added keeps belonging to it under a new number.
    if (previous == 0 || m_added.removeOne(previous))
        m_added << number;
}

void EntryRules::decisionUnwritten(int number, int previous)
{
    if (!isOpen() || m_newMeeting)
        return;
    // The reverse of decisionWritten: rolling back the renumbering of 12 to 15 restores [12], and
    // rolling back an insert just drops its number.
    if (m_added.removeOne(number) && previous != 0)
        m_added << previous;
}

void EntryRules::end()
{
    // Read before the reset, which clears m_newMeeting.
    const bool marked = m_newMeeting;
    m_recordNumber = 0;
    m_newMeeting = false;
    m_added.clear();
    if (!marked)
        return;
    try {
        m_db.setSessionValue(markerName(m_body), QVariant());
    } catch (const db::DbError &) {
        // A lost connection took the marker with it.
    }
}

bool EntryRules::discard()
{
    if (!isOpen())
        return false;
    // Computed before end() clears m_added; a new meeting returns false, since its meeting was
    // never stored.
    const bool change = !m_newMeeting && !m_added.isEmpty();
    // If removeStored throws, end() is not reached, so the entry stays open and discard() can be
    // called again.
    if (m_newMeeting)
        removeStored(m_recordNumber, {});
    else if (change)
        removeStored(m_recordNumber, m_added);
    end();
    return change;
}

void EntryRules::removeStored(int recordNumber, const QList<int> &decisions)
{
    // All deletes go through one guard and are committed together at the end.
    db::WriteGuard guard(m_db);
    if (decisions.isEmpty()) {
        // Only while the meeting is not stored: a saved entry is nobody's to
        // take back by this road.
        const QString notStored = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 M WHERE "
                                                 "M.KAYNO=:K)")
                                      .arg(m_body.meetingTable);
        // The same not-stored condition guards both tables, so a meeting stored meanwhile loses
        // nothing.
        for (const QString &table : {m_body.decisionTable, m_body.attendanceTable}) {
            db::Query q(m_db,
                        QStringLiteral("DELETE FROM %1 WHERE KAYNO=:K").arg(table) + notStored);
            q.bind(QStringLiteral("K"), recordNumber);
            q.exec();
        }
    } else {
        db::Query q(
            m_db,
            QStringLiteral("DELETE FROM %1 WHERE KAYNO=:K AND KARNO=:N").arg(m_body.decisionTable));
        // One statement is rebound and run for each number; a number no longer stored deletes
        // nothing.
        for (int number : decisions) {
            q.bind(QStringLiteral("K"), recordNumber);
            q.bind(QStringLiteral("N"), number);
            q.exec();
        }
    }
    guard.commit();
}

QSet<int> EntryRules::openElsewhere(bool ownToo) const
{
    // The monitoring tables show one moment per transaction: a snapshot of
    // its own, so that the moment is now.
    db::ReadSnapshot now(m_db);
    // This attachment's own marker is left out unless ownToo is set.
    db::Query q(
        m_db,
        QStringLiteral("SELECT V.MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES V\n"
                       "WHERE V.MON$VARIABLE_NAME=:N") +
            (ownToo ? QString() : QStringLiteral("\nAND V.MON$ATTACHMENT_ID<>CURRENT_CONNECTION")));
    q.setSnapshot(&now);
    q.bind(QStringLiteral("N"), markerName(m_body));
    q.exec();
    QSet<int> out;
    // The marker value is read as text and parsed; a value that is not a number gives 0.
    while (q.next())
        out.insert(q.value(0).toString().toInt());
    return out;
}

QVector<EntryRules::LeftEntry> EntryRules::leftEntries(bool ownToo) const
{
    QSet<int> open = openElsewhere(ownToo);
    // This object's own open entry is never offered, whether or not ownToo is set.
    if (isOpen())
        open.insert(m_recordNumber);
    // Record number 0 is what an older program wrote attendance under before
    // a meeting had one: no entry to continue (the file check names it).
    QMap<int, LeftEntry> found;
    // Ordered by KAYNO and KARNO, so each entry's decisions arrive by number, and the QMap keeps
    // entries by ascending record number.
    db::Query decisions(m_db,
                        QStringLiteral("SELECT K.KAYNO, K.KARNO, K.OZET, K.TARIH FROM %1 K\n"
                                       "WHERE K.KAYNO>0 AND NOT EXISTS (SELECT 1 FROM %2 M WHERE "
                                       "M.KAYNO=K.KAYNO)\n"
                                       "ORDER BY K.KAYNO, K.KARNO")
                            .arg(m_body.decisionTable, m_body.meetingTable));
    decisions.exec();
    while (decisions.next()) {
        const int kayno = decisions.value(0).toInt();
        if (open.contains(kayno))
            continue;
        LeftEntry &e = found[kayno];
        e.recordNumber = kayno;
        e.decisions.append({decisions.value(1).toInt(), decisions.value(2).toString()});
        // The first decision with a valid date supplies the entry's date.
        if (!e.date.isValid())
            e.date = decisions.value(3).toDate();
    }
    // An entry with attendance but no decisions is still found, because found[] creates it.
    db::Query attendance(m_db,
                         QStringLiteral("SELECT A.KAYNO, COUNT(*) FROM %1 A\n"
                                        "WHERE A.KAYNO>0 AND NOT EXISTS (SELECT 1 FROM %2 M WHERE "
                                        "M.KAYNO=A.KAYNO)\n"
                                        "GROUP BY A.KAYNO")
                             .arg(m_body.attendanceTable, m_body.meetingTable));
    attendance.exec();
    while (attendance.next()) {
        const int kayno = attendance.value(0).toInt();
        if (open.contains(kayno))
            continue;
        LeftEntry &e = found[kayno];
        e.recordNumber = kayno;
        e.attendance = attendance.value(1).toInt();
    }
    return QVector<LeftEntry>(found.cbegin(), found.cend());
}

int EntryRules::firstRecordOfYear(int year) const
{
    // Half-open range: every date of the year counts and the first day of the next does not; no
    // meeting gives NULL, read as 0.
    db::Query q(m_db,
                QStringLiteral("SELECT MIN(KAYNO) FROM %1 WHERE TARIH >= :ILK AND TARIH < :SON")
                    .arg(m_body.meetingTable));
    q.bind(QStringLiteral("ILK"), QDate(year, 1, 1));
    q.bind(QStringLiteral("SON"), QDate(year + 1, 1, 1));
    return q.scalar().toInt();
}

void EntryRules::removeLeft(int recordNumber)
{
    // removeStored deletes only while the meeting is still not stored, so an entry saved meanwhile
    // is left alone too.
    if (openElsewhere().contains(recordNumber))
        throw db::DbError(db::DbError::Kind::RowChanged,
                          QStringLiteral("Bu oturum kaydına başka bir kullanıcı şu anda devam "
                                         "ediyor; silinmedi."));
    removeStored(recordNumber, {});
}

} // namespace mizro::reg
