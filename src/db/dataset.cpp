/*
 * A table model over the rows of a select query, with editing through a buffer and writes back to
 * one table. The Insert, Update, Delete and Refresh statements come from m_sql; Check and Reread
 * are generated from the key fields. The state moves from Inactive to Browse on open, to Edit or
 * Insert while editing, and back to Browse on post() or cancel(). post() and remove() run in a
 * WriteGuard. They first confirm, with a locking select, that the stored row still matches what
 * was read, and they register undos so that a failing outer command restores the row. A detail set
 * follows its master through currentRowChanged.
 */
#include "dataset.h"

#include <QScopedValueRollback>

#include "database.h"
#include "query.h"
#include "writeguard.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTime>

namespace mizro::db {

namespace {

// A parameter with this prefix binds the value as read rather than as edited; :OLD_ID, for
// example, binds field ID of the old row.
const QString OldPrefix = QStringLiteral("OLD_");

QString changedWhileEditing()
{
    return DbError::kindText(DbError::Kind::RowChanged) +
           QStringLiteral(" Yazdıklarınız duruyor; vazgeçtiğinizde kaydın güncel hâli okunur.");
}

/// Values alike as stored: a value the program set as text matches the
/// number the engine gives back.
bool sameValue(const QVariant &stored, const QVariant &asRead)
{
    // Null matches only null. For example, the text "5" the program stored matches the integer 5
    // the engine returns, through the string comparison.
    if (stored.isNull() || asRead.isNull())
        return stored.isNull() == asRead.isNull();
    return stored == asRead || stored.toString() == asRead.toString();
}

QString changedBeforeDelete()
{
    return QStringLiteral("Bu kayıt, siz okuduktan sonra başka bir kullanıcı tarafından "
                          "değiştirilmiş ya da silinmiş; silinmedi. Kaydın güncel hâli okundu.");
}

} // namespace

DataSet::DataSet(Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

// Unlinks in both directions, so neither the master nor the details keep a dangling pointer.
DataSet::~DataSet()
{
    if (m_master)
        m_master->m_details.removeAll(this);
    for (DataSet *d : std::as_const(m_details))
        d->m_master = nullptr;
}

void DataSet::setSelectSql(const QString &sql)
{
    m_selectSql = sql;
    // Dropping the query makes the next read prepare the new text.
    m_select.reset();
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    // Stored upper-cased. readRows binds a parameter only when the query's own name for it matches
    // exactly.
    m_params.insert(name.toUpper(), value);
}

void DataSet::setTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_keyFields.clear();
    for (const QString &k : keyFields)
        m_keyFields << k.toUpper();
}

void DataSet::setMaster(DataSet *master, const QHash<QString, QString> &paramsFromFields)
{
    // The previous master is disconnected first, so only one master ever drives this set. The map
    // goes from a detail parameter to a master field, both upper-cased.
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(this);
    }
    m_master = master;
    m_masterParams.clear();
    for (auto it = paramsFromFields.cbegin(); it != paramsFromFields.cend(); ++it)
        m_masterParams.insert(it.key().toUpper(), it.value().toUpper());
    if (master) {
        master->m_details.append(this);
        connect(master, &DataSet::currentRowChanged, this, &DataSet::followMaster);
    }
}

void DataSet::followMaster()
{
    if (!m_master)
        return;
    // Never dropped unseen: a pending edit that cannot be stored keeps
    // these rows, with the typing and the error shown.
    if (isModified() && !post())
        return;
    // When the master is closed or on no row, every linked parameter becomes null and this set
    // closes.
    const bool onRow = m_master->isOpen() && m_master->currentRow() >= 0;
    for (auto it = m_masterParams.cbegin(); it != m_masterParams.cend(); ++it)
        setParam(it.key(), onRow ? m_master->value(it.value()) : QVariant());
    try {
        if (onRow)
            open();
        else
            close();
    } catch (const DbError &e) {
        fail(e);
    } catch (const std::exception &e) {
        failUnexpected(e);
    }
}

void DataSet::addCalculatedField(const QString &name, Calc calc)
{
    m_calcs.append({name.toUpper(), std::move(calc)});
}

void DataSet::setFilter(std::function<bool(const DataSet &, const Row &)> filter)
{
    m_filter = std::move(filter);
}

void DataSet::setDisplayColumns(const QVector<Column> &columns)
{
    // A model reset, because the number of columns can change.
    beginResetModel();
    m_columns = columns;
    for (Column &c : m_columns)
        c.field = c.field.toUpper();
    endResetModel();
}

Query &DataSet::statement(Statement which)
{
    // Check and Reread are rebuilt on every call from the origins of the latest read. For example,
    // fields ID and NAME read from table DEP with key ID give "SELECT ID, NAME FROM DEP WHERE ID
    // IS NOT DISTINCT FROM :OLD_ID WITH LOCK".
    if (which == Check || which == Reread) {
        // The row as stored, by the key it had when read: the fields of the
        // select that are columns of the table. The check also locks it for
        // the rest of the command.
        QStringList columns;
        m_checked.clear();
        for (int i = 0; i < m_tableFieldCount; ++i) {
            if (m_origins[i].first.compare(m_table, Qt::CaseInsensitive) == 0) {
                columns << m_origins[i].second;
                m_checked << i;
            }
        }
        QStringList where;
        for (const QString &k : std::as_const(m_keyFields)) {
            const int f = fieldIndex(k);
            // A key field that is not read from the table cannot identify the row, so the
            // statement is refused.
            if (f < 0 || !m_checked.contains(f))
                throw DbError(DbError::Kind::Parameter,
                              QStringLiteral("Anahtar alan okunmuyor: %1").arg(k));
            where << QStringLiteral("%1 IS NOT DISTINCT FROM :%2%3")
                         .arg(m_origins[f].second, OldPrefix, k);
        }
        QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                      QStringLiteral("\nFROM ") + m_table;
        if (!where.isEmpty())
            sql += QStringLiteral("\nWHERE ") + where.join(QStringLiteral(" AND "));
        if (which == Check)
            sql += QStringLiteral("\nWITH LOCK");
        m_sql[which] = sql;
    }
    auto &q = m_queries[which];
    // A query is built again only when its text has changed.
    if (!q || q->sql() != m_sql[which])
        q = std::make_unique<Query>(m_db, m_sql[which]);
    return *q;
}

void DataSet::open()
{
    readRows(Row(), -1);
}

void DataSet::reopen()
{
    // Tries to stay on the same row by key, falling back to the same index.
    readRows(m_current >= 0 ? keyOf(m_rows[m_current]) : Row(), m_current);
}

DataSet::Row DataSet::keyOf(const Row &row) const
{
    Row key;
    for (const QString &k : m_keyFields)
        key << row.value(fieldIndex(k));
    return key;
}

// Rows are read into locals, and the model changes only after the whole read succeeds, so views
// never see a half-read list. In each row the calculated fields follow the table fields.
void DataSet::readRows(const Row &keepKey, int keepIndex)
{
    QVector<Row> rows;
    QStringList fields;
    QVector<int> lengths;
    // The rows shown, should the read be cut off by a lost connection.
    const QStringList shownFields = m_fields;
    const QHash<QString, int> shownIndex = m_fieldIndex;
    const QVector<QPair<QString, QString>> shownOrigins = m_origins;
    const int shownTableFields = m_tableFieldCount;
    try {
        if (!m_select || m_select->sql() != m_selectSql)
            m_select = std::make_unique<Query>(m_db, m_selectSql);
        Query &q = *m_select;
        q.setSnapshot(m_snapshot);
        q.clearBindings();
        // A parameter nobody set stays unbound, and the query refuses to run.
        for (const QString &name : q.parameterNames()) {
            if (m_params.contains(name))
                q.bind(name, m_params.value(name));
        }
        q.exec();
        fields = q.fieldNames();
        m_origins.clear();
        for (int i = 0; i < fields.size(); ++i) {
            lengths << q.fieldLength(i);
            m_origins << qMakePair(q.fieldTable(i), q.fieldColumn(i));
        }
        // The number of fields from the query, taken before the calculated names are appended.
        const int tableFields = int(fields.size());
        for (const auto &calc : std::as_const(m_calcs))
            fields << calc.first;
        // The calculations and the filter look fields up by name.
        m_fields = fields;
        m_fieldIndex.clear();
        // For a duplicated name, the first field wins.
        for (int i = 0; i < m_fields.size(); ++i)
            if (!m_fieldIndex.contains(m_fields[i]))
                m_fieldIndex.insert(m_fields[i], i);
        m_tableFieldCount = tableFields;
        while (q.next()) {
            Row row = q.row();
            row.resize(fields.size());
            computeCalculated(row);
            // The filter sees calculated values, and rejected rows are never kept.
            if (m_filter && !m_filter(*this, row))
                continue;
            rows.append(std::move(row));
        }
    } catch (const DbError &e) {
        // The same rows read again: they stay, with the current row and any
        // typing, until the connection is back.
        if (e.kind() == DbError::Kind::ConnectionLost && isOpen() && m_readSql == m_selectSql &&
            m_readParams == m_params) {
            m_fields = shownFields;
            m_fieldIndex = shownIndex;
            m_origins = shownOrigins;
            m_tableFieldCount = shownTableFields;
            throw;
        }
        // Any other failure leaves the set closed and empty.
        close();
        throw;
    } catch (...) {
        close();
        throw;
    }
    m_readSql = m_selectSql;
    m_readParams = m_params;
    beginResetModel();
    m_rows = std::move(rows);
    m_fieldLengths = lengths;
    m_buffer.clear();
    m_old.clear();
    m_changedElsewhere = false;
    int current = m_rows.isEmpty() ? -1 : 0;
    // For example, keepIndex 5 with only 3 rows read gives row 2, unless the kept key is found on
    // another row.
    if (!m_rows.isEmpty() && keepIndex >= 0) {
        current = qMin(keepIndex, int(m_rows.size()) - 1);
        if (!keepKey.isEmpty()) {
            for (int r = 0; r < m_rows.size(); ++r) {
                if (keyOf(m_rows[r]) == keepKey) {
                    current = r;
                    break;
                }
            }
        }
    }
    m_current = current;
    const bool stateChange = m_state != State::Browse;
    m_state = State::Browse;
    endResetModel();
    if (stateChange)
        emit stateChanged(m_state);
    emit currentRowChanged(m_current);
    // Reported after the signals, so the error arrives with the new rows in place.
    reportCalculationFailure();
}

void DataSet::close()
{
    if (m_state == State::Inactive)
        return;
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_buffer.clear();
    m_old.clear();
    m_changedElsewhere = false;
    m_state = State::Inactive;
    endResetModel();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

// A failing calculation leaves its field null. Only the first failure's text is kept until
// reportCalculationFailure shows it.
void DataSet::computeCalculated(Row &row) const
{
    for (int i = 0; i < m_calcs.size(); ++i) {
        QVariant v;
        try {
            v = m_calcs[i].second(*this, row);
        } catch (const DbError &e) {
            if (m_calcFailure.isEmpty())
                m_calcFailure = e.message() + QLatin1Char('\n') + e.details();
        } catch (const std::exception &e) {
            if (m_calcFailure.isEmpty())
                m_calcFailure = QString::fromLocal8Bit(e.what());
        }
        row[m_tableFieldCount + i] = v;
    }
}

void DataSet::reportCalculationFailure()
{
    if (m_calcFailure.isEmpty())
        return;
    const QString details = m_calcFailure.trimmed();
    m_calcFailure.clear();
    fail(QStringLiteral("Hesaplanan bir alan okunamadı; boş gösteriliyor."), DbError::Kind::Other,
         details);
}

void DataSet::recalculate(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    computeCalculated(m_rows[row]);
    // While the current row is being edited, the buffer is recalculated too, since that is what
    // views show.
    if (row == m_current && isEditing())
        computeCalculated(m_buffer);
    emitRowChanged(row);
    reportCalculationFailure();
}

QVariant DataSet::rowValue(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return {};
    // While editing, the current row is read from the buffer, so views show the typing before it
    // is posted.
    if (row == m_current && isEditing())
        return m_buffer.value(f);
    return m_rows[row].value(f);
}

// The leave hook runs first, then each detail, then this row's own pending edit. Any refusal keeps
// the cursor where it is.
bool DataSet::mayLeaveRow()
{
    if (m_leaveCheck) {
        try {
            if (!m_leaveCheck())
                return false;
        } catch (const std::exception &e) {
            failUnexpected(e);
            return false;
        }
    }
    // The rows of the details belong to this row: they are settled first.
    for (DataSet *d : std::as_const(m_details)) {
        if (!d->mayLeaveRow())
            return false;
    }
    if (m_state == State::Insert && !m_modified) {
        // A row that was appended and never touched is dropped, as grids do.
        cancel();
    } else if (isEditing() && !post()) {
        return false;
    }
    return true;
}

bool DataSet::setCurrentRow(int row)
{
    if (m_state == State::Inactive || row < 0 || row >= m_rows.size())
        return false;
    // Already on the row: nothing to settle.
    if (row == m_current)
        return true;
    // A view that follows a removal moves its own cursor: the data set
    // decides where it stands afterwards.
    if (m_removing)
        return false;
    if (!mayLeaveRow())
        return false;
    // Dropping an untouched new row may have shortened the list.
    row = qMin(row, int(m_rows.size()) - 1);
    if (row < 0)
        return false;
    m_current = row;
    emit currentRowChanged(m_current);
    return true;
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    for (int r = 0; r < m_rows.size(); ++r) {
        // Compared through rowValue, so the edit buffer counts for the current row. Moving there
        // can fail when the row cannot be left.
        if (rowValue(r, field) == value)
            return setCurrentRow(r);
    }
    return false;
}

QVariant DataSet::value(const QString &field) const
{
    return rowValue(m_current, field);
}

QVariant DataSet::oldValue(const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || m_current < 0)
        return {};
    // While editing this is the row as read; otherwise it is the stored row.
    return isEditing() ? m_old.value(f) : m_rows[m_current].value(f);
}

bool DataSet::setValue(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0 || m_current < 0)
        return false;
    if (!isEditing() && !edit())
        return false;
    // A value equal in both value and type changes nothing.
    if (m_buffer[f] == value && m_buffer[f].typeId() == value.typeId())
        return true;
    m_buffer[f] = value;
    // Values the new-record hook sets are not counted as changes, so a row that was appended and
    // never touched is still dropped by mayLeaveRow.
    if (!m_inNewRecord)
        m_modified = true;
    emitRowChanged(m_current);
    return true;
}

bool DataSet::edit()
{
    if (isEditing())
        return true;
    // Editing needs Browse state and a current row.
    if (m_state != State::Browse || m_current < 0)
        return false;
    m_old = m_rows[m_current];
    m_buffer = m_old;
    m_modified = false;
    m_changedElsewhere = false;
    setState(State::Edit);
    return true;
}

bool DataSet::append()
{
    if (m_state == State::Inactive || !mayLeaveRow())
        return false;
    // The previous current row is remembered so that cancel can return to it.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(Row(m_fields.size()));
    endInsertRows();
    m_insertReturn = m_current;
    m_current = row;
    m_old = Row(m_fields.size());
    m_buffer = m_old;
    m_modified = false;
    m_changedElsewhere = false;
    setState(State::Insert);
    emit currentRowChanged(m_current);
    if (m_onNewRecord) {
        m_inNewRecord = true;
        try {
            m_onNewRecord(*this);
        } catch (const std::exception &e) {
            m_inNewRecord = false;
            // A failing new-record hook takes the new row back out and reports the error.
            cancel();
            if (const auto *dbError = dynamic_cast<const DbError *>(&e))
                fail(*dbError);
            else
                failUnexpected(e);
            return false;
        }
        m_inNewRecord = false;
    }
    return true;
}

void DataSet::bindRow(Query &q, const Row &values, const Row &old)
{
    // Every parameter must name a field; those with the old prefix bind from old, all others from
    // values.
    for (const QString &name : q.parameterNames()) {
        if (name.startsWith(OldPrefix)) {
            const int f = fieldIndex(name.mid(OldPrefix.size()));
            if (f < 0)
                throw DbError(DbError::Kind::Parameter,
                              QStringLiteral("Alan bulunamadı: %1").arg(name));
            q.bind(name, old.value(f));
        } else {
            const int f = fieldIndex(name);
            if (f < 0)
                throw DbError(DbError::Kind::Parameter,
                              QStringLiteral("Alan bulunamadı: %1").arg(name));
            q.bind(name, values.value(f));
        }
    }
}

void DataSet::checkUnchanged(const Row &old)
{
    // Without a table there is no way to check the row, so it is taken as unchanged.
    if (m_table.isEmpty())
        return;
    Query &q = statement(Check);
    bindRow(q, old, old);
    // Run through waitingForLocks, so a lock conflict on the locking select is retried inside a
    // command. A row that is missing, or that differs in any checked column, is RowChanged.
    m_db.waitingForLocks([&] {
        q.exec();
        const bool found = q.next();
        bool same = found;
        for (int i = 0; same && i < m_checked.size(); ++i)
            same = sameValue(q.value(i), old.value(m_checked[i]));
        q.close();
        if (!same)
            throw DbError(DbError::Kind::RowChanged, QString());
    });
}

void DataSet::lockCurrentRow()
{
    // Without a current row there is nothing to lock, which is reported as a changed row.
    if (m_current < 0)
        throw DbError(DbError::Kind::RowChanged, QString());
    checkUnchanged(isEditing() ? m_old : m_rows[m_current]);
}

bool DataSet::post()
{
    if (!isEditing())
        return m_state == State::Browse;
    // Everything between the hook and the commit runs in one WriteGuard. An update that affects no
    // rows means the row is gone or its key changed, which is RowChanged.
    const bool inserting = m_state == State::Insert;
    Row stored;
    QString refusal;
    try {
        // The hook runs inside the command: what it reads and locks (a
        // number to check, say) holds until the row is written.
        WriteGuard guard(m_db);
        if (m_beforePost)
            refusal = m_beforePost(*this);
        if (!refusal.isEmpty())
            throw DbError(DbError::Kind::Other, refusal);
        stored = m_buffer;
        if (!inserting)
            checkUnchanged(m_old);
        Query &q = statement(inserting ? Insert : Update);
        bindRow(q, m_buffer, m_old);
        q.exec();
        if (!inserting && q.rowsAffected() == 0)
            throw DbError(DbError::Kind::RowChanged, QString());
        // The row as stored, so that the next check compares like with like.
        const bool byKey = !m_table.isEmpty();
        if (byKey || !m_sql[Refresh].isEmpty()) {
            Query &r = statement(byKey ? Reread : Refresh);
            // Reread is bound with the buffer as the old row too, because the key may have been
            // edited and only the new key finds the stored row.
            bindRow(r, m_buffer, byKey ? m_buffer : m_old);
            r.exec();
            if (r.next()) {
                for (int i = 0; i < r.fieldCount(); ++i) {
                    const int f = fieldIndex(r.fieldNames().at(i));
                    // Only table fields take reread values; calculated fields are computed
                    // afterwards.
                    if (f >= 0 && f < m_tableFieldCount)
                        stored[f] = r.value(i);
                }
            }
            r.close();
        }
        guard.commit();
    } catch (const DbError &e) {
        // After a failure the state stays Edit with the buffer intact. RowChanged sets
        // m_changedElsewhere so that cancel reads the row again.
        m_changedElsewhere = e.kind() == DbError::Kind::RowChanged;
        if (!refusal.isEmpty())
            fail(refusal, DbError::Kind::Other);
        else if (m_changedElsewhere)
            fail(changedWhileEditing(), e.kind(), e.details());
        else
            fail(e);
        return false;
    } catch (const std::exception &e) {
        failUnexpected(e);
        return false;
    }
    // Still in a command after the guard commits means an outer command is open, so this post can
    // still be undone.
    if (m_db.inCommand())
        undoOnRollback();
    computeCalculated(stored);
    m_rows[m_current] = stored;
    m_buffer.clear();
    m_old.clear();
    m_changedElsewhere = false;
    setState(State::Browse);
    emitRowChanged(m_current);
    reportCalculationFailure();
    return true;
}

void DataSet::undoOnRollback()
{
    // Part of a larger command: should it fail, the row is pending again,
    // with what the clerk typed, as if the post had never happened.
    const Row row = m_rows[m_current];
    const Row buffer = m_buffer;
    const Row old = m_old;
    const State state = m_state;
    const bool modified = m_modified;
    const int index = m_current;
    QPointer<DataSet> self(this);
    m_db.onRollback([=] {
        // Skipped when the set has moved on: it was destroyed, it is editing again, or the row no
        // longer exists.
        if (!self || self->m_state != State::Browse || index >= self->m_rows.size())
            return;
        self->m_rows[index] = row;
        self->m_current = index;
        self->m_buffer = buffer;
        self->m_old = old;
        self->m_modified = modified;
        self->setState(state);
        emit self->currentRowChanged(index);
        self->emitRowChanged(index);
    });
}

void DataSet::cancel()
{
    // A reread happens only after an Edit failed on a row changed elsewhere.
    const bool reread = m_changedElsewhere && m_state == State::Edit;
    m_changedElsewhere = false;
    if (m_state == State::Insert) {
        const int row = m_current;
        m_buffer.clear();
        m_old.clear();
        takeRow(row);
        // For example, with m_insertReturn at -1 (no row was current before the append), the
        // cursor goes to the last row.
        m_current = m_rows.isEmpty()
                        ? -1
                        : qBound(0, m_insertReturn < 0 ? int(m_rows.size()) - 1 : m_insertReturn,
                                 int(m_rows.size()) - 1);
        setState(State::Browse);
        emit currentRowChanged(m_current);
    } else if (m_state == State::Edit) {
        m_buffer.clear();
        m_old.clear();
        setState(State::Browse);
        emitRowChanged(m_current);
        if (reread)
            refreshRow();
    }
}

bool DataSet::refreshRow()
{
    // The row is read again by its key. A row no longer stored is dropped from the list, and the
    // call still returns true.
    if (m_current < 0 || m_table.isEmpty())
        return false;
    if (isEditing()) {
        m_changedElsewhere = false;
        cancel();
        if (m_current < 0)
            return false;
    }
    bool found = false;
    Row fresh = m_rows[m_current];
    try {
        Query &q = statement(Reread);
        bindRow(q, fresh, fresh);
        q.exec();
        found = q.next();
        for (int i = 0; found && i < m_checked.size(); ++i)
            fresh[m_checked[i]] = q.value(i);
        q.close();
    } catch (const DbError &e) {
        fail(e);
        return false;
    } catch (const std::exception &e) {
        failUnexpected(e);
        return false;
    }
    if (found) {
        computeCalculated(fresh);
        m_rows[m_current] = fresh;
        emitRowChanged(m_current);
        reportCalculationFailure();
        return true;
    }
    dropCurrentRow();
    return true;
}

void DataSet::takeRow(int row)
{
    // While set, setCurrentRow refuses the cursor moves views make as they follow the removal.
    QScopedValueRollback<bool> removing(m_removing, true);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void DataSet::dropCurrentRow()
{
    const int gone = m_current;
    takeRow(gone);
    m_current = m_rows.isEmpty() ? -1 : qMin(gone, int(m_rows.size()) - 1);
    emit currentRowChanged(m_current);
}

bool DataSet::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_current < 0)
        return false;
    // The edit is cancelled first, without a reread, so that the check tests the row as read.
    if (m_state == State::Edit) {
        // The check below decides about the row as it was read.
        m_changedElsewhere = false;
        cancel();
    }
    const Row row = m_rows[m_current];
    try {
        WriteGuard guard(m_db);
        checkUnchanged(row);
        Query &q = statement(Delete);
        bindRow(q, row, row);
        q.exec();
        if (q.rowsAffected() == 0)
            throw DbError(DbError::Kind::RowChanged, QString());
        guard.commit();
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::RowChanged) {
            // A row changed elsewhere is read again, or dropped if deleted, before the clerk is
            // told.
            refreshRow();
            fail(changedBeforeDelete(), e.kind(), e.details());
        } else {
            fail(e);
        }
        return false;
    } catch (const std::exception &e) {
        failUnexpected(e);
        return false;
    }
    if (m_db.inCommand()) {
        // Part of a larger command: should it fail, the row is back.
        const int index = m_current;
        QPointer<DataSet> self(this);
        m_db.onRollback([=] {
            // The test is > rather than >=, because inserting at the end is valid.
            if (!self || self->m_state != State::Browse || index > self->m_rows.size())
                return;
            self->beginInsertRows({}, index, index);
            self->m_rows.insert(index, row);
            self->endInsertRows();
            self->m_current = index;
            emit self->currentRowChanged(index);
        });
    }
    dropCurrentRow();
    return true;
}

void DataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void DataSet::fail(const QString &message, DbError::Kind kind, const QString &details)
{
    m_lastError = message;
    m_lastErrorDetails = details;
    m_lastErrorKind = kind;
    emit errorOccurred(message);
}

void DataSet::failUnexpected(const std::exception &e)
{
    fail(DbError::kindText(DbError::Kind::Other), DbError::Kind::Other,
         QString::fromLocal8Bit(e.what()));
}

void DataSet::fail(const DbError &e)
{
    // Only when no custom text is set for this kind. If the engine's column name matches a display
    // column with a title, the message uses that title instead of the name.
    if (e.kind() == DbError::Kind::MissingValue && !m_errorTexts.contains(int(e.kind()))) {
        // The engine names the column: the clerk is told the field by its
        // caption (validation error for column "T"."F", value "*** null ***").
        static const QRegularExpression column(
            QStringLiteral("column \"?[^\".,\\s]*\"?\\.\"?([^\",\\s]+)"));
        const QRegularExpressionMatch m = column.match(e.details());
        if (m.hasMatch()) {
            QString caption = m.captured(1);
            for (const Column &c : std::as_const(m_columns)) {
                if (c.field.compare(caption, Qt::CaseInsensitive) == 0 &&
                    !c.title.trimmed().isEmpty())
                    caption = c.title.trimmed();
            }
            fail(QStringLiteral("\"%1\" alanı boş bırakılamaz; kayıt yapılamadı.").arg(caption),
                 e.kind(), e.details());
            return;
        }
    }
    // A text set for the kind replaces the error's own message; the details are always kept.
    fail(m_errorTexts.value(int(e.kind()), e.message()), e.kind(), e.details());
}

void DataSet::emitRowChanged(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataSet::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Without display columns, every field is shown, calculated ones included.
    return m_columns.isEmpty() ? int(m_fields.size()) : int(m_columns.size());
}

QString DataSet::columnField(int column) const
{
    if (m_columns.isEmpty())
        return m_fields.value(column);
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

QString DataSet::defaultText(const QVariant &value)
{
    // Dates as dd/MM/yyyy and times as hh:mm; binary values show as nothing.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}

QVariant DataSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant v = rowValue(index.row(), columnField(index.column()));
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::DisplayRole) {
        if (!m_columns.isEmpty() && m_columns[index.column()].format)
            return m_columns[index.column()].format(v);
        return defaultText(v);
    }
    return {};
}

bool DataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Editing a cell on another row first moves there, which may post the pending edit or be
    // refused.
    if (index.row() != m_current && !setCurrentRow(index.row()))
        return false;
    return setValue(columnField(index.column()), value);
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (m_columns.isEmpty())
        return m_fields.value(section);
    return section < m_columns.size() ? m_columns[section].title : QString();
}

Qt::ItemFlags DataSet::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const bool readOnly = !m_columns.isEmpty() && index.column() < m_columns.size() &&
                          m_columns[index.column()].readOnly;
    // Editable only when the set allows editing and the column is not marked read-only.
    if (m_editable && index.isValid() && !readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace mizro::db
