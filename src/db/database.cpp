/*
 * Keeps the program's single Firebird attachment and its transactions: one long-lived
 * read-committed read transaction, plus one write transaction per command. Engine errors pass
 * through watched() and failed(), which mark the connection lost on ConnectionLost. The next
 * transaction(), beginCommand() or startSnapshot() then calls recover(), which drops the dead
 * attachment and attaches again with the same name and login. After attaching, the remembered
 * session context values are applied again. Undo callbacks registered during a command are run,
 * deepest first, by rolledBack() and discarded by committed(). Lock conflicts inside a command are
 * retried by waitingForLocks.
 */
#include "database.h"

#include "fbapi.h"
#include "query.h"
#include "services.h"

#include <QFileInfo>
#include <QThread>
#include <ibase.h>

namespace mizro::db {

using namespace Firebird;

namespace {

// Adds the user name, password and connection character set to a parameter buffer and returns it
// for chaining.
fb::Xpb &addLogin(fb::Xpb &dpb, const Login &login)
{
    dpb.string(isc_dpb_user_name, login.user.toUtf8());
    dpb.string(isc_dpb_password, login.password.toUtf8());
    // Text crosses the wire as UTF-8 whatever the client's locale.
    dpb.string(isc_dpb_lc_ctype, "UTF8");
    return dpb;
}

} // namespace

// The caller's pointer is always set to null, even when the engine fails. An FbException from
// commit or rollback is swallowed, and release() then frees the handle those calls could not end.
void Database::endTransaction(ITransaction *&tra, bool commit)
{
    if (!tra)
        return;
    try {
        fb::Status st;
        if (commit)
            tra->commit(st.get());
        else
            tra->rollback(st.get());
    } catch (const FbException &) {
        tra->release();
    }
    tra = nullptr;
}

const Login &Login::standard()
{
    static const Login login{QStringLiteral("SYSDBA"), QStringLiteral("VUTE")};
    return login;
}

Database::Database(QObject *parent) : QObject(parent) {}

Database::~Database()
{
    disconnect();
}

// A loss found while attaching is reported as a plain connection failure, with the message emptied
// and the details and codes kept. Other errors pass through unchanged.
void Database::connect()
{
    disconnect();
    try {
        attach();
    } catch (const DbError &e) {
        // Not a loss: it never was connected.
        if (e.kind() != DbError::Kind::ConnectionLost)
            throw;
        throw DbError(DbError::Kind::Connection, QString(), e.details(), e.codes(), e.sqlCode());
    }
}

// The attachment comes first, then the read transaction. If that transaction cannot start, the
// attachment is dropped, so no half-built connection remains. Only when both exist is the lost
// state cleared and the generation bumped. Session values are applied after that; a failure while
// applying them throws with the attachment already in place.
void Database::attach()
{
    if (m_name.isEmpty())
        throw DbError(DbError::Kind::Connection, QStringLiteral("Veritabanı adı boş."));
    fb::guarded([&] {
        fb::Xpb dpb(IXpbBuilder::DPB);
        addLogin(dpb, m_login);
        // An unreachable server must not hang the window for minutes.
        dpb.integer(isc_dpb_connect_timeout, 10);
        fb::Status st;
        const QByteArray name = m_name.toUtf8();
        m_attachment =
            fb::provider()->attachDatabase(st.get(), name.constData(), dpb.length(), dpb.buffer());
    });
    try {
        m_read = start(false, false);
    } catch (...) {
        dropAttachment();
        throw;
    }
    m_lost = false;
    m_lostDetails.clear();
    ++m_generation;
    // Markers of work in progress belong to the clerk, not to one attachment.
    for (auto it = m_sessionValues.cbegin(); it != m_sessionValues.cend(); ++it)
        applySessionValue(it.key(), it.value());
}

// The value is applied before it is remembered, so a DbError from applySessionValue leaves
// m_sessionValues unchanged. Without an attachment the value is only remembered, and attach()
// applies it later.
void Database::setSessionValue(const QString &name, const QVariant &value)
{
    // Kept only once set: a value that failed is not set again later.
    if (m_attachment)
        applySessionValue(name, value);
    if (value.isNull())
        m_sessionValues.remove(name);
    else
        m_sessionValues.insert(name, value);
}

// RDB$SET_CONTEXT is a function, so it is called through a one-row select, and next() fetches that
// row. The value is passed as text. A null value clears the variable.
void Database::applySessionValue(const QString &name, const QVariant &value)
{
    Query q(*this, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', :N, :V) "
                                  "FROM RDB$DATABASE"));
    q.bind(QStringLiteral("N"), name);
    q.bind(QStringLiteral("V"), value.isNull() ? QVariant() : QVariant(value.toString()));
    q.exec();
    q.next();
}

// Does nothing unless the connection is marked lost. If attaching again fails, the connection
// stays marked lost, with the engine's latest text as its details.
void Database::recover()
{
    if (!m_lost)
        return;
    // Only between commands: what a command wrote died with its attachment,
    // and only the clerk's next try runs it again.
    if (m_attachment)
        dropAttachment();
    try {
        attach();
    } catch (const DbError &e) {
        m_lostDetails = e.details();
        throw lostError(e.details());
    }
}

// Only ConnectionLost marks the connection. The details of the first loss are kept, and later
// failures do not overwrite them. The error returned carries the program's lost-connection text,
// with the engine's details and codes.
DbError Database::failed(const DbError &e)
{
    if (e.kind() != DbError::Kind::ConnectionLost)
        return e;
    if (!m_lost) {
        m_lost = true;
        m_lostDetails = e.details();
    }
    return DbError(DbError::Kind::ConnectionLost, lostError(QString()).message(), e.details(),
                   e.codes(), e.sqlCode());
}

// The text depends on whether the name points to a server or to a local file.
DbError Database::lostError(const QString &details) const
{
    const QString text =
        Services::target(m_name).remote
            ? QStringLiteral("Veritabanı sunucusuyla bağlantı koptu; işlem yapılamadı. Sunucuya "
                             "yeniden ulaşılabildiğinde işlemi yineleyiniz: bağlantı "
                             "kendiliğinden yeniden kurulur.")
            : QStringLiteral("Veritabanı dosyasına ulaşılamıyor; işlem yapılamadı. Dosyaya "
                             "yeniden ulaşılabildiğinde işlemi yineleyiniz: bağlantı "
                             "kendiliğinden yeniden kurulur.");
    return DbError(DbError::Kind::ConnectionLost, text, details);
}

// For example, start(false, false) gives the read-only, read-committed, record-version transaction
// used for reading, and start(false, true) gives a read-only concurrency snapshot.
ITransaction *Database::start(bool write, bool snapshot)
{
    return fb::guarded([&] {
        fb::Xpb tpb(IXpbBuilder::TPB);
        tpb.tag(write ? isc_tpb_write : isc_tpb_read);
        if (snapshot) {
            tpb.tag(isc_tpb_concurrency);
        } else {
            tpb.tag(isc_tpb_read_committed).tag(isc_tpb_rec_version);
        }
        // A held row is waited for by trying again (waitingForLocks), so that
        // the wait is bounded and the window can show that it waits.
        tpb.tag(isc_tpb_nowait);
        fb::Status st;
        return m_attachment->startTransaction(st.get(), tpb.length(), tpb.buffer());
    });
}

// The order matters. A pending command's undos run, its transaction is rolled back, and the read
// transaction is committed before the detach. If any step in the guarded block throws, the
// attachment is dropped by force. The text returned prefers the engine's details over the message.
// rolledBack(0) runs every undo recorded at a depth above 0.
QString Database::disconnect()
{
    if (!m_attachment)
        return {};
    QString error;
    // A command still open did not complete: nothing of it is kept.
    if (m_write)
        rolledBack(0);
    endTransaction(m_write, false);
    try {
        fb::guarded([&] {
            fb::Status st;
            if (m_read)
                m_read->commit(st.get());
            m_read = nullptr;
            m_attachment->detach(st.get());
            m_attachment = nullptr;
        });
    } catch (const DbError &e) {
        error = e.details().isEmpty() ? e.message() : e.details();
    }
    if (m_attachment)
        dropAttachment();
    m_commandDepth = 0;
    m_lost = false;
    m_lostDetails.clear();
    return error;
}

// The forced cleanup after failures. Both transactions are rolled back, and the undos are
// discarded without running. A failed detach falls back to release().
void Database::dropAttachment()
{
    endTransaction(m_write, false);
    endTransaction(m_read, false);
    m_commandDepth = 0;
    m_undos.clear();
    try {
        fb::Status st;
        m_attachment->detach(st.get());
    } catch (const FbException &) {
        m_attachment->release();
    }
    m_attachment = nullptr;
}

// The lost state is checked first, so a lost connection is reported with its own text rather than
// as not connected.
IAttachment *Database::attachment() const
{
    if (m_lost)
        throw lostError(m_lostDetails);
    if (!m_attachment)
        throw DbError(DbError::Kind::NotConnected, QString());
    return m_attachment;
}

// Inside a command there is no recovery: a new attachment would hold none of what the command
// wrote, so the call fails with the lost error. Outside a command, the connection is recovered and
// the read transaction is started again if it is missing.
ITransaction *Database::transaction()
{
    if (m_write) {
        attachment(); // a command that lost its connection goes no further
        return m_write;
    }
    recover();
    attachment();
    if (!m_read)
        m_read = watched([&] { return start(false, false); });
    return m_read;
}

void Database::beginCommand()
{
    if (m_write)
        return;
    // A second try is made only when this start is what found the loss. When the loss was already
    // known, recover() above has already attached again.
    const bool knownLost = m_lost;
    recover();
    attachment();
    try {
        m_write = watched([&] { return start(true, false); });
    } catch (const DbError &) {
        if (knownLost || !m_lost)
            throw;
        recover();
        m_write = watched([&] { return start(true, false); });
    }
}

// m_write is cleared only after a successful commit. watched marks a loss that the commit itself
// finds.
void Database::commitCommand()
{
    if (!m_write)
        return;
    watched([&] {
        fb::guarded([&] {
            fb::Status st;
            m_write->commit(st.get());
        });
    });
    m_write = nullptr;
}

void Database::rollbackCommand()
{
    endTransaction(m_write, false);
}

ITransaction *Database::startSnapshot()
{
    recover();
    attachment();
    return watched([&] { return start(false, true); });
}

void Database::onRollback(std::function<void()> undo)
{
    // The undo is recorded with the current guard depth, which rolledBack() compares against.
    m_undos.append({m_commandDepth, std::move(undo)});
}

// For example, with undos at depths 1, 2 and 2, rolledBack(1) runs the two depth-2 undos, the
// latest first, and keeps the depth-1 undo.
void Database::rolledBack(int level)
{
    // The latest first, as a stack is unwound.
    while (!m_undos.isEmpty() && m_undos.last().first > level) {
        const std::function<void()> undo = m_undos.takeLast().second;
        undo();
    }
}

void Database::committed()
{
    m_undos.clear();
}

// Returns false once 3000 ms have passed since the first try. The busy handler is told true only
// once per wait, and each retry sleeps 50 ms.
bool Database::retryAfterLock(const QElapsedTimer &waited)
{
    if (waited.elapsed() >= LockWaitMilliseconds)
        return false;
    if (!m_busyShown && m_busy) {
        m_busyShown = true;
        m_busy(true);
    }
    QThread::msleep(50);
    return true;
}

// Only the end of the outermost wait tells the handler false, and only if it was told true.
void Database::endWaiting()
{
    --m_waitDepth;
    if (m_waitDepth == 0 && m_busyShown) {
        m_busyShown = false;
        if (m_busy)
            m_busy(false);
    }
}

// Uses the built-in login, since this is static and has no instance. The new attachment is
// detached at once, which leaves only the file.
void Database::createFile(const QString &path, const CreateOptions &options)
{
    if (QFileInfo::exists(path))
        throw DbError(DbError::Kind::Other, QStringLiteral("Dosya zaten var: %1").arg(path));
    fb::guarded([&] {
        fb::Xpb dpb(IXpbBuilder::DPB);
        addLogin(dpb, Login::standard());
        dpb.integer(isc_dpb_page_size, 8192);
        dpb.integer(isc_dpb_sql_dialect, 3);
        dpb.string(isc_dpb_set_db_charset, "UTF8");
        dpb.integer(isc_dpb_force_write, options.forcedWrites ? 1 : 0);
        fb::Status st;
        const QByteArray name = path.toUtf8();
        IAttachment *att =
            fb::provider()->createDatabase(st.get(), name.constData(), dpb.length(), dpb.buffer());
        att->detach(st.get());
    });
}

} // namespace mizro::db
