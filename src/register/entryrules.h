#pragma once

#include <QDate>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

namespace mizro::db {
class Database;
}

namespace mizro::ui {
struct Body;
}

namespace mizro::reg {

/// What a register's entry writes before its meeting is saved (attendance
/// rows, decisions and their documents) belongs to the entry: cancelling the
/// entry takes it back, and an entry cut short (a crash, a logout, a lost
/// server) is found again as a left entry, never taken for another clerk's.
///
/// An open entry is marked on the clerk's attachment (a USER_SESSION context
/// value), which other attachments see in the monitoring tables for as long
/// as the clerk is connected: that tells an entry still being typed from one
/// whose program is gone.
class EntryRules {
public:
    /// The stored parts of a new meeting's entry that never reached its save.
    struct LeftEntry {
        int recordNumber = 0;
        QDate date;                             // the date its decisions carry, when they carry one
        QVector<QPair<int, QString>> decisions; // number and summary, by number
        int attendance = 0;
        /// What the clerk is told about it, one line each.
        QStringList describe() const;
        /// The question that offers it to be continued ("Devam Et", "Sil", "Sonra").
        QString offer() const;
        static QStringList offerButtons();
    };

    EntryRules(db::Database &db, const ui::Body &body);

    /// A new meeting's entry (its record number drawn) or a change of a
    /// stored meeting begins. Throws DbError.
    void begin(int recordNumber, bool newMeeting);
    bool isOpen() const { return m_recordNumber > 0; }
    int recordNumber() const { return m_recordNumber; }

    /// A decision of the meeting was written during the entry, under its
    /// number now (previous: the number it was stored under before, 0 for a
    /// new row). A change's cancel takes back only what it added.
    void decisionWritten(int number, int previous);
    /// ... and then taken back by a rollback of the command that wrote it.
    void decisionUnwritten(int number, int previous);

    /// The entry was saved: what it wrote stays. Never throws: a marker
    /// left on a live connection names a meeting that is stored now.
    void end();
    /// The entry is cancelled: what it wrote is removed in one command (a new
    /// meeting's attendance, decisions and documents; a change's added
    /// decisions), and the entry ends. True when rows of a stored meeting
    /// went. Throws DbError; the entry stays open then, to be cancelled again.
    bool discard();

    /// Entries of the body whose meeting was never stored and that no
    /// connected clerk has open, oldest first. Throws DbError.
    QVector<LeftEntry> leftEntries(bool ownToo = false) const;
    /// Removes what a left entry stored, if it is still left: its meeting
    /// not stored meanwhile, and nobody continuing it. Throws DbError.
    void removeLeft(int recordNumber);
    /// The lowest record number of the year's stored meetings (0 when none):
    /// record numbers only rise, so an undated left entry below it is older
    /// than the year's work (attendance an older program left behind).
    /// Throws DbError.
    int firstRecordOfYear(int year) const;
    /// Record numbers of the body's entries that connected clerks have open:
    /// other attachments', and this one's too when asked. Throws DbError.
    QSet<int> openElsewhere(bool ownToo = false) const;

    /// The name of the marker for the body's entries.
    static QString markerName(const ui::Body &body);

private:
    void removeStored(int recordNumber, const QList<int> &decisions);

    db::Database &m_db;
    const ui::Body &m_body;
    int m_recordNumber = 0;
    bool m_newMeeting = false;
    QList<int> m_added; // decision numbers a change added
};

} // namespace mizro::reg
