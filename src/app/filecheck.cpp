/*
 * Checks a database file in two stages: the engine's validation reports damage, then queries on
 * each body's tables look for leftovers, namely attendance rows and decisions whose meeting record
 * is gone, and meeting or decision numbers given twice in one year. run drives both stages into a
 * Report, whose separate lists are joined into findings, counted and summarised. After each body's
 * queries, findEntries drops orphans that belong to a meeting a clerk has open and records
 * unfinished entries, which removeUnfinished deletes one at a time. Cancel is checked on
 * validation progress and between the query steps, and a cancellation throws Cancelled saying how
 * far the check got.
 */
#include "filecheck.h"

#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/writeguard.h"
#include "ui/body.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <functional>

namespace mizro::app {

namespace {

QString bodyName(const ui::Body &body)
{
    return body.isCommittee() ? QStringLiteral("Encümen") : QStringLiteral("Meclis");
}

// An undated value shows as "tarihsiz", and any other value as day.month.year.
QString dateText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("tarihsiz")
                      : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString joined(const QList<int> &numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    return parts.join(QStringLiteral(", "));
}

// Fills only kind, body and table; each caller adds the text, numbers and year.
FileCheck::Finding finding(FileCheck::Kind kind, const QString &body, const QString &table)
{
    FileCheck::Finding f;
    f.kind = kind;
    f.body = body;
    f.table = table;
    return f;
}

// Rows of one query grouped by the values of its first columns.
struct Group {
    QVector<QVariant> key;
    QVector<QVector<QVariant>> rows;
};

// Groups only rows that follow one another, so the query must be ordered by its key columns: keys
// 5, 5, 7 give two groups. An empty result gives no groups.
QVector<Group> groupRows(db::Query &q, int keyColumns)
{
    QVector<Group> groups;
    q.exec();
    while (q.next()) {
        // The key is the first keyColumns values; the stored row keeps every column, key included.
        const QVector<QVariant> key = q.row().mid(0, keyColumns);
        if (groups.isEmpty() || groups.last().key != key)
            groups.append({key, {}});
        groups.last().rows.append(q.row());
    }
    return groups;
}

void findOrphanAttendance(db::Database &db, const ui::Body &body, QVector<FileCheck::Finding> &out)
{
    // Grouped by KAYNO, giving one finding per missing meeting with its member codes: rows (12,3)
    // and (12,8) give one finding for record 12 with 2 rows and codes "3, 8".
    db::Query q(db, QStringLiteral("SELECT A.KAYNO, A.UKOD FROM %1 A\n"
                                   "WHERE NOT EXISTS (SELECT 1 FROM %2 M WHERE M.KAYNO = A.KAYNO)\n"
                                   "ORDER BY A.KAYNO, A.UKOD")
                        .arg(body.attendanceTable, body.meetingTable));
    for (const Group &g : groupRows(q, 1)) {
        FileCheck::Finding f =
            finding(FileCheck::Kind::OrphanAttendance, bodyName(body), body.attendanceTable);
        f.recordNumbers << g.key[0].toInt();
        QList<int> members;
        for (const auto &row : g.rows)
            members << row[1].toInt();
        f.text = QStringLiteral("%1: kayıt no %2 olan oturum yok, ama bu oturuma ait %3 katılım "
                                "satırı duruyor (%4 tablosu, üye kodları %5).")
                     .arg(f.body)
                     .arg(f.recordNumbers.first())
                     .arg(members.size())
                     .arg(f.table, joined(members));
        out << f;
    }
}

void findOrphanDecisions(db::Database &db, const ui::Body &body, QVector<FileCheck::Finding> &out)
{
    db::Query q(db, QStringLiteral("SELECT K.KAYNO, K.KARNO, K.TARIH FROM %1 K\n"
                                   "WHERE NOT EXISTS (SELECT 1 FROM %2 M WHERE M.KAYNO = K.KAYNO)\n"
                                   "ORDER BY K.KAYNO, K.KARNO")
                        .arg(body.decisionTable, body.meetingTable));
    // One finding per row, with no grouping, since each orphan decision carries its own number and
    // date.
    q.exec();
    while (q.next()) {
        FileCheck::Finding f =
            finding(FileCheck::Kind::OrphanDecision, bodyName(body), body.decisionTable);
        f.recordNumbers << q.value(0).toInt();
        f.number = q.value(1).toInt();
        const QVariant date = q.value(2);
        // Year 0 marks a decision with no date.
        f.year = date.isNull() ? 0 : date.toDate().year();
        f.text = QStringLiteral("%1: %2 numaralı karar (%3) kayıt no %4 olan oturuma bağlı, ama bu "
                                "oturum yok (%5 tablosu).")
                     .arg(f.body)
                     .arg(f.number)
                     .arg(dateText(date))
                     .arg(f.recordNumbers.first())
                     .arg(f.table);
        out << f;
    }
}

// One number given twice in a year: the query's first two columns are the
// year and the number, the third the record number; `place` describes a row.
void findDuplicates(db::Query &q, FileCheck::Kind kind, const ui::Body &body, const QString &table,
                    const QString &noun,
                    const std::function<QString(const QVector<QVariant> &)> &place,
                    QVector<FileCheck::Finding> &out)
{
    // One finding per year and number; recordNumbers and the text list every record of the group
    // in query order.
    for (const Group &g : groupRows(q, 2)) {
        FileCheck::Finding f = finding(kind, bodyName(body), table);
        f.year = g.key[0].toInt();
        f.number = g.key[1].toInt();
        QStringList where;
        for (const auto &row : g.rows) {
            f.recordNumbers << row[2].toInt();
            where << place(row);
        }
        f.text = QStringLiteral("%1: %2 yılında %3 numaralı %4 %5 kez kayıtlı: %6.")
                     .arg(f.body)
                     .arg(f.year)
                     .arg(f.number)
                     .arg(noun)
                     .arg(g.rows.size())
                     .arg(where.join(QStringLiteral(", ")));
        out << f;
    }
}

// Meetings without a date have no year to clash in; they are left out.
void findDuplicateMeetings(db::Database &db, const ui::Body &body, QVector<FileCheck::Finding> &out)
{
    // The window count keeps only rows whose year and number occur more than once, ordered so that
    // groupRows sees each clash as consecutive rows; two meetings numbered 4 in one year give ADET
    // 2 and both rows are returned.
    db::Query q(db, QStringLiteral("SELECT D.YIL, D.OTRNO, D.KAYNO, D.TARIH FROM (\n"
                                   "SELECT EXTRACT(YEAR FROM M.TARIH) AS YIL, M.OTRNO, M.KAYNO, "
                                   "M.TARIH,\n"
                                   "COUNT(*) OVER (PARTITION BY EXTRACT(YEAR FROM M.TARIH), "
                                   "M.OTRNO) AS ADET\n"
                                   "FROM %1 M WHERE M.TARIH IS NOT NULL) D\n"
                                   "WHERE D.ADET > 1\n"
                                   "ORDER BY D.YIL, D.OTRNO, D.KAYNO")
                        .arg(body.meetingTable));
    findDuplicates(
        q, FileCheck::Kind::DuplicateMeeting, body, body.meetingTable, QStringLiteral("oturum"),
        [](const QVector<QVariant> &row) {
            return QStringLiteral("kayıt no %1 (%2)").arg(row[2].toInt()).arg(dateText(row[3]));
        },
        out);
}

// The year of a decision is its meeting's year, as the numbering counts it.
void findDuplicateDecisions(db::Database &db, const ui::Body &body,
                            QVector<FileCheck::Finding> &out)
{
    // The inner join drops decisions whose meeting is gone; those are reported by
    // findOrphanDecisions instead.
    db::Query q(db, QStringLiteral("SELECT D.YIL, D.KARNO, D.KAYNO, D.OTRNO, D.TARIH FROM (\n"
                                   "SELECT EXTRACT(YEAR FROM M.TARIH) AS YIL, K.KARNO, K.KAYNO, "
                                   "M.OTRNO, M.TARIH,\n"
                                   "COUNT(*) OVER (PARTITION BY EXTRACT(YEAR FROM M.TARIH), "
                                   "K.KARNO) AS ADET\n"
                                   "FROM %1 K JOIN %2 M ON M.KAYNO = K.KAYNO\n"
                                   "WHERE M.TARIH IS NOT NULL) D\n"
                                   "WHERE D.ADET > 1\n"
                                   "ORDER BY D.YIL, D.KARNO, D.KAYNO")
                        .arg(body.decisionTable, body.meetingTable));
    findDuplicates(
        q, FileCheck::Kind::DuplicateDecision, body, body.decisionTable, QStringLiteral("karar"),
        [](const QVector<QVariant> &row) {
            return QStringLiteral("kayıt no %1 (%2 numaralı oturum, %3)")
                .arg(row[2].toInt())
                .arg(row[3].toInt())
                .arg(dateText(row[4]));
        },
        out);
}

} // namespace

int FileCheck::Report::problemCount() const
{
    return int(findings().size());
}

QVector<FileCheck::Finding> FileCheck::Report::findings() const
{
    // Damage first, then each leftover kind in a fixed order, so the count and the list always
    // match.
    return damage + orphanAttendance + orphanDecisions + duplicateMeetings + duplicateDecisions;
}

QString FileCheck::Report::summary() const
{
    const int n = problemCount();
    if (n == 0)
        return QStringLiteral("Sorun bulunamadı.");
    return QStringLiteral("%1 sorun bulundu.").arg(n);
}

QStringList FileCheck::Report::notes() const
{
    QStringList out;
    // Busy tables are noted only when validation actually ran, since leftovers() leaves it unset.
    if (validated && !validation.busyTables.isEmpty())
        out << QStringLiteral("Başka bir kullanıcı yazdığı için denetlenemeyen tablolar: %1. "
                              "Herkes programdan çıktıktan sonra yeniden deneyiniz.")
                   .arg(validation.busyTables.join(QStringLiteral(", ")));
    for (const auto &[body, entry] : unfinishedEntries)
        out << QStringLiteral("%1: tamamlanmamış oturum kaydı (%2). Kayda karar ekranı "
                              "açıldığında devam edilebilir ya da silinebilir; "
                              "\"mizro-admin check --repair\" de siler.")
                   .arg(bodyName(*body), entry.describe().join(QStringLiteral(", ")));
    out << openEntries;
    if (!leftoversError.isEmpty())
        out << QStringLiteral("Hasar yüzünden kayıtlar denetlenemedi: %1").arg(leftoversError);
    return out;
}

FileCheck::FileCheck(db::Database &db) : m_db(db) {}

// Validation and then the leftover checks; a cancel during validation throws before any leftover
// is checked.
FileCheck::Report FileCheck::run(const db::Services::Progress &progress, const Cancel &cancel)
{
    Report report;
    // The engine's validation only reads: on cancel it is left to end on its
    // own (stopping it through its attachment was seen to hang the service).
    const auto watch = [&](const QString &line) {
        if (progress)
            progress(line);
        if (cancel && cancel())
            throw Cancelled{QStringLiteral("Dosya kontrolü iptal edildi: veritabanının "
                                           "doğrulaması yarıda kaldı, kayıtlar denetlenmedi.")};
    };
    // Uses this connection's login and database name.
    report.validation = db::Services(m_db.login()).validate(m_db.databaseName(), watch);
    report.validated = true;
    QStringList damaged = report.validation.damagedTables;
    // Damage the engine could not put down to a table still counts.
    if (damaged.isEmpty() && !report.validation.clean())
        damaged << QString();
    for (const QString &table : std::as_const(damaged)) {
        Finding f = finding(Kind::Damage, QString(), table);
        f.text = (table.isEmpty() ? QStringLiteral("Veritabanı dosyasında hasar bulundu.")
                                  : QStringLiteral("Veritabanı dosyasında %1 tablosunda hasar "
                                                   "bulundu.")
                                        .arg(table)) +
                 QStringLiteral(" Son alınan yedeği saklayıp teknik destek isteyiniz.");
        report.damage << f;
    }
    try {
        findLeftovers(report, cancel);
    } catch (const db::DbError &e) {
        // Reading a damaged table fails; the damage is the finding then.
        if (report.damage.isEmpty())
            throw;
        report.leftoversError = e.message();
    }
    return report;
}

// The highest attachment id at this moment; passing it later as since to stopServices limits the
// deletion to attachments opened after it.
qint64 FileCheck::serviceMark(db::Database &db)
{
    return db::Query(db, QStringLiteral("SELECT MAX(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS"))
        .scalar()
        .toLongLong();
}

void FileCheck::stopServices(db::Database &db, qint64 since)
{
    // A command of its own: the monitoring tables show one moment per
    // transaction, and a fresh one holds the service's attachment.
    db::WriteGuard command(db);
    // The service's attachment lives inside the engine: no network protocol.
    db::Query q(db, QStringLiteral("DELETE FROM MON$ATTACHMENTS\n"
                                   "WHERE MON$ATTACHMENT_ID > :SINCE\n"
                                   "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION\n"
                                   "AND MON$SYSTEM_FLAG = 0\n"
                                   "AND MON$REMOTE_PROTOCOL IS NULL"));
    // Only attachments newer than the mark, not this connection, not system ones, and with no
    // remote protocol are removed.
    q.bind(QStringLiteral("SINCE"), since);
    q.exec();
    // The deletion runs in the guard's transaction and is committed here.
    command.commit();
}

// Leftover checks alone, with no validation and no cancel.
FileCheck::Report FileCheck::leftovers()
{
    Report report;
    findLeftovers(report);
    return report;
}

void FileCheck::findLeftovers(Report &report, const Cancel &cancel)
{
    using Step = void (*)(db::Database &, const ui::Body &, QVector<Finding> &);
    // Pairs each check with the report list it fills; the same four steps run for each of the two
    // bodies, so total is 8.
    const QVector<QPair<Step, QVector<Finding> *>> steps = {
        {findOrphanAttendance, &report.orphanAttendance},
        {findOrphanDecisions, &report.orphanDecisions},
        {findDuplicateMeetings, &report.duplicateMeetings},
        {findDuplicateDecisions, &report.duplicateDecisions},
    };
    const int total = 2 * int(steps.size());
    int done = 0;
    for (const ui::Body *body : {&ui::Body::committee(), &ui::Body::council()}) {
        for (const auto &[step, out] : steps) {
            // Checked before each step, so a cancel message reads, for example, "3/8" after three
            // steps.
            if (cancel && cancel())
                throw Cancelled{QStringLiteral("Dosya kontrolü iptal edildi: veritabanı "
                                               "doğrulandı (%1), kayıt denetimlerinin %2/%3 "
                                               "bölümü yapıldı.")
                                    .arg(report.damage.isEmpty() ? QStringLiteral("hasar yok")
                                                                 : QStringLiteral("hasar bulundu"))
                                    .arg(done)
                                    .arg(total)};
            step(m_db, *body, *out);
            ++done;
        }
        // Run after each body's steps, since it prunes the orphans those steps just found for that
        // body.
        findEntries(*body, report);
    }
}

void FileCheck::findEntries(const ui::Body &body, Report &report)
{
    const reg::EntryRules entries(m_db, body);
    const QSet<int> open = entries.openElsewhere(true);
    // A meeting a clerk is typing now is no fault of the file.
    const QString name = bodyName(body);
    // Erasing returns the next iterator, so the loop advances only when the finding is kept.
    for (QVector<Finding> *list : {&report.orphanAttendance, &report.orphanDecisions}) {
        for (auto it = list->begin(); it != list->end();) {
            // A finding is dropped when its body matches and its first record number is a meeting
            // open elsewhere.
            if (it->body == name && !it->recordNumbers.isEmpty() &&
                open.contains(it->recordNumbers.first()))
                it = list->erase(it);
            else
                ++it;
        }
    }
    for (int kayno : open)
        report.openEntries << QStringLiteral("%1: kayıt no %2 olan oturum şu anda bir kullanıcı "
                                             "tarafından giriliyor.")
                                  .arg(name)
                                  .arg(kayno);
    for (const reg::EntryRules::LeftEntry &e : entries.leftEntries(true))
        report.unfinishedEntries.append({&body, e});
}

int FileCheck::removeUnfinished(const Report &report, const Told &told)
{
    // Each failure is counted and reported through told; the loop goes on with the remaining
    // entries.
    int failed = 0;
    for (const auto &[body, entry] : report.unfinishedEntries) {
        const QString what = QStringLiteral("%1: %2").arg(
            bodyName(*body), entry.describe().join(QStringLiteral(", ")));
        // Each entry on its own: one a clerk took up meanwhile stays, the
        // rest go, and every outcome is told as it happens.
        try {
            reg::EntryRules(m_db, *body).removeLeft(entry.recordNumber);
            told(true, what, QString());
        } catch (const db::DbError &e) {
            ++failed;
            // The error's details are appended after its message when there are any.
            told(false, what,
                 e.details().isEmpty() ? e.message()
                                       : e.message() + QLatin1Char(' ') + e.details());
        }
    }
    // 0 means every unfinished entry was removed.
    return failed;
}

} // namespace mizro::app
