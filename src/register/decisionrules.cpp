/*
 * Keeps the decisions of one meeting in a DataSet whose select, insert, update, delete and refresh
 * statements the constructor builds for the body's decision table. The document column is read and
 * written apart, through a BlobColumn keyed by KAYNO and KARNO. add() and numberPending() hand out
 * a decision number and an order number and remember them as given. fillBeforeSave(), run by the
 * DataSet before each post, takes the numbering lock and checks both numbers against stored rows.
 * A given number someone else took meanwhile is replaced by the next free one and reported through
 * takeNotices(), a typed one is refused, and each accepted write is reported to the attached
 * EntryRules with a rollback hook that takes it back.
 */
#include "decisionrules.h"

#include "entryrules.h"
#include "numbering.h"

#include "db/blobcolumn.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "db/query.h"
#include "ui/body.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QSet>

namespace mizro::reg {

namespace {

// Joins SQL pieces with newlines, so each clause of a built statement stands on its own line.
QString lines(const QStringList &parts)
{
    return parts.join(QLatin1Char('\n'));
}

// "  A = :A," ... for the update's set list, and the bare lists for insert.
QString setList(const QStringList &columns)
{
    // Example: {KARNO, SNO} gives "  KARNO = :KARNO" and "  SNO = :SNO" joined by a comma and a
    // newline.
    QStringList out;
    for (const QString &c : columns)
        out << QStringLiteral("  %1 = :%1").arg(c);
    return out.join(QStringLiteral(",\n"));
}

} // namespace

DecisionRules::DecisionRules(ui::Session &session, const ui::Body &body, Variant variant,
                             QObject *parent)
    : QObject(parent), m_session(session), m_body(body), m_variant(variant),
      m_decisions(std::make_unique<db::DataSet>(session.database())),
      m_documents(std::make_unique<db::BlobColumn>(
          session.database(), body.decisionTable, QStringLiteral("KARAR"),
          QStringList{QStringLiteral("KAYNO"), QStringLiteral("KARNO")}))
{
    const QString &t = body.decisionTable;
    // Every column but the document, which is read and written on its own.
    const QStringList listed = body.decisionColumns();
    // Insert and update write these columns, while select and refresh read all listed ones. A
    // classic, non-committee register writes only the five named, so its other listed columns get
    // the table's defaults on insert and stay untouched on update.
    QStringList columns = listed;
    if (variant == Variant::Classic && !body.isCommittee())
        columns = {QStringLiteral("KARNO"), QStringLiteral("KAYNO"), QStringLiteral("MKAR"),
                   QStringLiteral("OZET"), QStringLiteral("SNO")};
    // Parameters follow the written columns one to one and in the same order, so insert's values
    // line up with its column list.
    QStringList params;
    for (const QString &c : columns)
        params << QLatin1Char(':') + c;
    const QString select = QStringLiteral("SELECT ") + listed.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM ") + t;
    // The single-screen variant lists the meeting's decisions by order number; the others leave
    // the order to the database.
    m_decisions->setSelectSql(
        variant == Variant::SingleScreen
            ? lines({select, QStringLiteral("WHERE KAYNO=:OT"), QStringLiteral("ORDER BY SNO")})
            : lines({select, QStringLiteral("WHERE KAYNO=:OT")}));
    m_decisions->setTable(t, {QStringLiteral("KAYNO"), QStringLiteral("KARNO")});
    m_decisions->setInsertSql(
        lines({QStringLiteral("insert into ") + t,
               QStringLiteral("  (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
               QStringLiteral("values"),
               QStringLiteral("  (") + params.join(QStringLiteral(", ")) + QLatin1Char(')')}));
    // Update and delete find the row by the key it was read with (the OLD_ parameters), so a save
    // that changes KARNO, as checkNumber may, still reaches the stored row; refresh then reads it
    // back by the new key.
    m_decisions->setUpdateSql(
        lines({QStringLiteral("update ") + t, QStringLiteral("set"), setList(columns),
               QStringLiteral("where"), QStringLiteral("  KARNO = :OLD_KARNO and"),
               QStringLiteral("  KAYNO = :OLD_KAYNO")}));
    m_decisions->setDeleteSql(lines({QStringLiteral("delete from ") + t, QStringLiteral("where"),
                                     QStringLiteral("  KARNO = :OLD_KARNO and"),
                                     QStringLiteral("  KAYNO = :OLD_KAYNO")}));
    m_decisions->setRefreshSql(
        lines({QStringLiteral("Select ") + listed.join(QStringLiteral(", ")),
               QStringLiteral("from ") + t + QLatin1Char(' '), QStringLiteral("where"),
               QStringLiteral("  KARNO = :KARNO and"), QStringLiteral("  KAYNO = :KAYNO")}));
    // Each post first runs fillBeforeSave, which fills, locks and checks the row and returns a
    // refusal text, empty when the save may go on.
    m_decisions->setBeforePost([this](db::DataSet &ds) { return fillBeforeSave(ds); });
}

DecisionRules::~DecisionRules() = default;

void DecisionRules::list(int recordNumber)
{
    // A pending insert or edit would otherwise be carried into the reopened list; it is dropped,
    // not saved.
    if (m_decisions->isEditing())
        m_decisions->cancel();
    m_decisions->setParam(QStringLiteral("OT"), recordNumber);
    m_decisions->open();
}

int DecisionRules::yearMaximum() const
{
    // The WHERE on E.TARIH drops rows the LEFT JOIN found no meeting for, so decisions of meetings
    // still being entered do not count here. MAX over no rows is NULL, which toInt() turns into 0.
    db::Query q(m_session.database(),
                lines({QStringLiteral("SELECT MAX(KARNO) KNO FROM ") + m_body.decisionTable +
                           QStringLiteral(" K"),
                       QStringLiteral("LEFT JOIN ") + m_body.meetingTable +
                           QStringLiteral(" E ON(E.KAYNO=K.KAYNO)"),
                       QStringLiteral("WHERE EXTRACT(YEAR FROM E.TARIH)=:YL")}));
    q.bind(QStringLiteral("YL"), m_session.workingYearNumber());
    return q.scalar().toInt();
}

void DecisionRules::prepareNumbering()
{
    m_counter = yearMaximum();
}

void DecisionRules::coverListed()
{
    const db::DataSet &ds = *m_decisions;
    // Example: a counter of 41 and listed numbers 40 and 43 leave it at 43; the counter never goes
    // down here.
    for (int r = 0; r < ds.count(); ++r)
        m_counter = qMax(m_counter, ds.rowValue(r, QStringLiteral("KARNO")).toInt());
}

int DecisionRules::nextOrderNumber(int recordNumber) const
{
    // A meeting without decisions gives NULL, read as 0, so its first order number is 1.
    db::Query q(m_session.database(), QStringLiteral("SELECT MAX(SNO) SNO FROM ") +
                                          m_body.decisionTable +
                                          QStringLiteral(" WHERE KAYNO=:KN "));
    q.bind(QStringLiteral("KN"), recordNumber);
    return q.scalar().toInt() + 1;
}

void DecisionRules::numberPending(int recordNumber)
{
    // Drawn from the stored maximum, not from m_counter. Both numbers are kept as given so that
    // checkNumber and checkOrder may replace them if another clerk saves the same ones first.
    const int number = yearMaximum() + 1;
    const int order = nextOrderNumber(recordNumber);
    m_decisions->setValue(QStringLiteral("KARNO"), number);
    m_decisions->setValue(QStringLiteral("SNO"), order);
    m_givenNumber = number;
    m_givenOrder = order;
}

void DecisionRules::setMeeting(int recordNumber, const QDate &date)
{
    m_meetingRecord = recordNumber;
    m_meetingDate = date;
}

QString DecisionRules::fillBeforeSave(db::DataSet &ds)
{
    // The classic register stores what its editor gives, but its numbers
    // stay unique just the same.
    if (m_variant != Variant::SingleScreen) {
        // checkNumber and checkOrder below run after this lock is taken.
        lockNumbering(m_session.database());
        // The meeting is held until the decision is written: one another
        // clerk deleted meanwhile takes no decision, and a delete begun
        // meanwhile sees this one.
        db::Query meeting(
            m_session.database(),
            QStringLiteral("UPDATE %1 SET KAYNO=KAYNO WHERE KAYNO=:K").arg(m_body.meetingTable));
        // Setting KAYNO to itself changes no value but touches the meeting row; zero affected rows
        // means the meeting no longer exists.
        meeting.bind(QStringLiteral("K"), ds.value(QStringLiteral("KAYNO")));
        meeting.exec();
        if (meeting.rowsAffected() == 0)
            return QStringLiteral("Bu kararın oturumu başka bir kullanıcı tarafından silinmiş; "
                                  "karar kaydedilmedi.");
    } else {
        // The single-screen save takes its meeting from setMeeting, not from the row; a record
        // number of 0 or less means none was set.
        if (m_meetingRecord <= 0)
            return QStringLiteral("Karar hiçbir oturuma bağlı değil; kayıt yapılamadı.");
        // The decision carries the meeting's date itself, so checkNumber can count it in the
        // working year while the meeting row is not stored yet; an invalid date is written as
        // NULL.
        ds.setValue(QStringLiteral("KAYNO"), m_meetingRecord);
        ds.setValue(QStringLiteral("TARIH"),
                    m_meetingDate.isValid() ? QVariant(m_meetingDate) : QVariant());
        // Here the lock comes after the row is filled, and no meeting row is touched.
        lockNumbering(m_session.database());
    }
    // Number first, then order: the first refusal stops the save, and m_errorField tells the
    // caller which field to correct.
    m_errorField = Field::None;
    QString refusal = checkNumber(ds);
    if (!refusal.isEmpty()) {
        m_errorField = Field::Number;
        return refusal;
    }
    refusal = checkOrder(ds);
    if (!refusal.isEmpty()) {
        m_errorField = Field::Order;
        return refusal;
    }
    // Reached only when both checks pass, so the entry hears only of rows that get past the
    // checks.
    tellEntry(ds);
    return QString();
}

void DecisionRules::tellEntry(db::DataSet &ds)
{
    if (!m_entry)
        return;
    const int number = ds.value(QStringLiteral("KARNO")).toInt();
    // An insert has no stored number, so previous is 0; an edit passes the number the row was read
    // with, so a renumbered decision stays the entry's under its new number.
    const int previous =
        ds.state() == db::DataSet::State::Insert ? 0 : ds.oldValue(QStringLiteral("KARNO")).toInt();
    m_entry->decisionWritten(number, previous);
    // A command that does not get through writes nothing the entry keeps.
    EntryRules *entry = m_entry;
    // The callback captures the entry pointer and both numbers by value, so it needs nothing of
    // this object when it runs.
    m_session.database().onRollback(
        [entry, number, previous] { entry->decisionUnwritten(number, previous); });
}

QString DecisionRules::checkOrder(db::DataSet &ds)
{
    const QVariant order = ds.value(QStringLiteral("SNO"));
    const bool inserting = ds.state() == db::DataSet::State::Insert;
    // A NULL order number is not checked, nor is an edit that keeps the order number it was read
    // with.
    if (order.isNull() || (!inserting && order == ds.oldValue(QStringLiteral("SNO"))))
        return QString();
    const QVariant kayno = ds.value(QStringLiteral("KAYNO"));
    // Queries this meeting's decisions, of one order number when withOrder is valid. An edit
    // leaves out its own row by its stored KARNO, and IS DISTINCT FROM also keeps rows whose KARNO
    // is NULL.
    const auto ofMeeting = [&](const QString &select, const QVariant &withOrder) {
        db::Query q(m_session.database(),
                    lines({select + QStringLiteral(" FROM ") + m_body.decisionTable,
                           QStringLiteral("WHERE KAYNO=:K") +
                               (withOrder.isValid() ? QStringLiteral(" AND SNO=:S") : QString()) +
                               (inserting ? QString()
                                          : QStringLiteral(" AND KARNO IS DISTINCT FROM :N"))}));
        q.bind(QStringLiteral("K"), kayno);
        if (withOrder.isValid())
            q.bind(QStringLiteral("S"), withOrder);
        if (!inserting)
            q.bind(QStringLiteral("N"), ds.oldValue(QStringLiteral("KARNO")));
        return q.scalar().toInt();
    };
    if (ofMeeting(QStringLiteral("SELECT COUNT(*)"), order) == 0)
        return QString();
    // Only an insert whose order number is still the one add() or numberPending() gave is
    // renumbered; an edit, or a number the clerk typed, is refused.
    if (!inserting || order.toInt() != m_givenOrder)
        return QStringLiteral("Bu oturumun %1 sıra numaralı kararı zaten var. Başka bir sıra "
                              "numarası giriniz.")
            .arg(order.toInt());
    // Example: given 3 while another clerk stored 3 and 4 meanwhile, the count is 1 and MAX(SNO)
    // is 4, so the decision is saved as 5. The new value becomes the given one, so a retried save
    // is checked against it.
    const int given = ofMeeting(QStringLiteral("SELECT MAX(SNO)"), QVariant()) + 1;
    ds.setValue(QStringLiteral("SNO"), given);
    m_givenOrder = given;
    m_notices << renumberedText(QStringLiteral("Sıra"), order.toInt(), given);
    return QString();
}

QString DecisionRules::checkNumber(db::DataSet &ds)
{
    const QVariant number = ds.value(QStringLiteral("KARNO"));
    // Apart from a NULL number, an insert is always checked, and an edit only when its number
    // changed.
    if (number.isNull() ||
        (ds.state() == db::DataSet::State::Edit && number == ds.oldValue(QStringLiteral("KARNO"))))
        return QString();
    // The year's decisions, and those of this year's meetings still being
    // entered (by this clerk or another), whose meeting is not stored yet.
    const auto ofYear = [&](const QString &select, const QVariant &withNumber) {
        db::Query q(
            m_session.database(),
            lines({select + QStringLiteral(" FROM ") + m_body.decisionTable + QStringLiteral(" K"),
                   QStringLiteral("LEFT JOIN ") + m_body.meetingTable +
                       QStringLiteral(" E ON(E.KAYNO=K.KAYNO)"),
                   QStringLiteral("WHERE (EXTRACT(YEAR FROM E.TARIH)=:YL OR (E.KAYNO IS NULL "
                                  "AND EXTRACT(YEAR FROM K.TARIH)=:YL))") +
                       (withNumber.isValid() ? QStringLiteral(" AND K.KARNO=:N") : QString())}));
        q.bind(QStringLiteral("YL"), m_session.workingYearNumber());
        if (withNumber.isValid())
            q.bind(QStringLiteral("N"), withNumber);
        return q.scalar().toInt();
    };
    if (ofYear(QStringLiteral("SELECT COUNT(*)"), number) == 0)
        return QString();
    // Only the number the addition gave is replaced; one typed by hand is
    // the clerk's to correct.
    if (ds.state() != db::DataSet::State::Insert || number.toInt() != m_givenNumber)
        return QStringLiteral("Bu yılın %1 numaralı kararı zaten var. Başka bir karar numarası "
                              "giriniz.")
            .arg(number.toInt());
    // Example: given 57 while another clerk saved 57 and 58, the count is 1 and MAX is 58, so the
    // decision becomes 59. m_counter rises to at least 59, so the next add() does not hand out a
    // taken number.
    const int given = ofYear(QStringLiteral("SELECT MAX(K.KARNO)"), QVariant()) + 1;
    ds.setValue(QStringLiteral("KARNO"), given);
    m_givenNumber = given;
    m_counter = qMax(m_counter, given);
    // The notice names the left entry holding the taken number when there is one, and otherwise
    // tells only of the change of number.
    const int left = leftEntryHolding(number.toInt());
    m_notices << (left > 0 ? leftEntryText(number.toInt(), left, given)
                           : renumberedText(QStringLiteral("Karar"), number.toInt(), given));
    return QString();
}

int DecisionRules::leftEntryHolding(int number) const
{
    // Decisions of the year whose meeting is not stored, held by no clerk
    // connected now: an entry a crash or a lost server left, not a number
    // another clerk gave.
    db::Query q(
        m_session.database(),
        lines({QStringLiteral("SELECT K.KAYNO FROM ") + m_body.decisionTable + QStringLiteral(" K"),
               QStringLiteral("WHERE K.KARNO=:N AND EXTRACT(YEAR FROM K.TARIH)=:YL"),
               QStringLiteral("AND NOT EXISTS (SELECT 1 FROM ") + m_body.meetingTable +
                   QStringLiteral(" E WHERE E.KAYNO=K.KAYNO)")}));
    q.bind(QStringLiteral("N"), number);
    q.bind(QStringLiteral("YL"), m_session.workingYearNumber());
    q.exec();
    QList<int> holders;
    while (q.next())
        holders << q.value(0).toInt();
    if (holders.isEmpty())
        return 0;
    // A fresh EntryRules reads only other attachments' markers; this clerk's own open entry is
    // matched through m_entry instead.
    const QSet<int> open = EntryRules(m_session.database(), m_body).openElsewhere();
    // Any holder that is live work, elsewhere or here, means a clerk took the number, so 0 is
    // returned and the plain renumbering notice is used.
    for (int kayno : std::as_const(holders))
        if (open.contains(kayno) || (m_entry && m_entry->recordNumber() == kayno))
            return 0;
    // When several left entries hold the number, the first one read is named.
    return holders.first();
}

QString DecisionRules::leftEntryText(int taken, int recordNumber, int given)
{
    return QStringLiteral("Karar numarası %1, tamamlanmamış bir oturum kaydında (kayıt no %2) "
                          "duruyor; yerine %3 numarası verildi. O kayıt, karar ekranı yeniden "
                          "açıldığında devam ettirilebilir ya da silinebilir.")
        .arg(taken)
        .arg(recordNumber)
        .arg(given);
}

QVector<QPair<int, QString>> DecisionRules::departments() const
{
    db::Query q(m_session.database(), QStringLiteral("SELECT * FROM BIRIM"));
    q.exec();
    QVector<QPair<int, QString>> out;
    while (q.next()) {
        // The decision holds the code as a number: a code that is none
        // cannot be chosen.
        bool number = false;
        // Codes are read as text and trimmed before parsing, so " 12" gives 12 and "A1" is
        // skipped.
        const int code = q.value(QStringLiteral("BIRKOD")).toString().trimmed().toInt(&number);
        if (number)
            out.append({code, q.value(QStringLiteral("BIRIMADI")).toString()});
    }
    return out;
}

bool DecisionRules::setDocumentKind(const QString &kind)
{
    // The kind is kept even when it cannot go into the row, so documentKind() reports the clerk's
    // choice. The row takes it only for a body with document particulars and a current row, an
    // empty kind as NULL.
    m_documentKind = kind;
    if (!m_body.documentParticulars || m_decisions->currentRow() < 0)
        return false;
    return m_decisions->setValue(QStringLiteral("ETUR"), kind.isEmpty() ? QVariant() : kind);
}

bool DecisionRules::add(const QTime &now)
{
    m_error.clear();
    // Opens the list for the meeting given to setMeeting when none is open yet; its DbError
    // becomes lastError instead of escaping.
    if (!m_decisions->isOpen()) {
        try {
            list(m_meetingRecord);
        } catch (const db::DbError &e) {
            m_error.set(e);
            return false;
        }
    }
    if (!m_decisions->append()) {
        m_error.set(m_decisions->lastError(), m_decisions->lastErrorDetails());
        return false;
    }
    try {
        // The order number is read before the counter is raised, so a failing query leaves
        // m_counter unchanged; once raised, it stays raised even if the row is cancelled later.
        const int sno = nextOrderNumber(m_meetingRecord);
        m_givenOrder = sno;
        ++m_counter;
        m_decisions->setValue(QStringLiteral("KAYNO"), m_meetingRecord);
        // The time is kept to the minute; seconds and milliseconds are dropped.
        m_decisions->setValue(QStringLiteral("SAAT"), QTime(now.hour(), now.minute()));
        // Taken from m_counter, not from a fresh query, so prepareNumbering() and coverListed()
        // decide where additions start; without them the first addition gets 1.
        m_decisions->setValue(QStringLiteral("KARNO"), m_counter);
        m_givenNumber = m_counter;
        m_decisions->setValue(QStringLiteral("SNO"), sno);
    } catch (const db::DbError &e) {
        // A failed query leaves no half-filled row behind.
        m_decisions->cancel();
        m_error.set(e);
        return false;
    }
    return true;
}

bool DecisionRules::save()
{
    m_error.clear();
    // Reset before post, so a save that fails for another cause does not report the field of an
    // earlier refusal.
    m_errorField = Field::None;
    if (m_decisions->post())
        return true;
    m_error.set(m_decisions->lastError(), m_decisions->lastErrorDetails());
    return false;
}

QVariantList DecisionRules::currentKey() const
{
    // The key as stored, whatever is being typed over it.
    if (m_decisions->currentRow() < 0 || m_decisions->state() == db::DataSet::State::Insert)
        throw db::DbError(db::DbError::Kind::Other,
                          QStringLiteral("Karar kaydedilmeden metni okunamaz ya da yazılamaz."));
    return {m_decisions->oldValue(QStringLiteral("KAYNO")),
            m_decisions->oldValue(QStringLiteral("KARNO"))};
}

QByteArray DecisionRules::document() const
{
    return m_documents->read(currentKey());
}

bool DecisionRules::storeDocument(const QByteArray &value, const QByteArray &asRead)
{
    m_error.clear();
    try {
        // Fails before any write while the decision is being inserted or no row is current,
        // because currentKey throws then.
        m_documents->write(currentKey(), value, asRead);
    } catch (const db::DbError &e) {
        m_error.set(e);
        return false;
    }
    return true;
}

void DecisionRules::cancel()
{
    m_decisions->cancel();
}

bool DecisionRules::remove(QWidget *parent)
{
    m_error.clear();
    if (m_decisions->currentRow() < 0)
        return false;
    // A classic register asks the body's own question; the others ask a fixed one.
    const QString question = m_variant == Variant::Classic
                                 ? m_body.classicDecisionDeleteQuestion
                                 : QStringLiteral("BU KARAR SİLİNECEKTİR. "
                                                  "ONAYLIYORMUSUNUZ");
    // The decision number shown is the row's current value, edits included.
    if (!m_session.messages().question(
            parent, question,
            QStringLiteral("Karar No: %1")
                .arg(m_decisions->value(QStringLiteral("KARNO")).toString())))
        return false;
    if (!m_decisions->remove()) {
        m_error.set(m_decisions->lastError(), m_decisions->lastErrorDetails());
        return false;
    }
    // After a classic delete, the cursor moves to the last decision.
    if (m_variant == Variant::Classic)
        m_decisions->last();
    return true;
}

} // namespace mizro::reg
