/*
 * Gives each test program an environment of its own and each test a fresh database.
 * initTestProcess sends temporary files, caches, settings and the runtime directory into one
 * temporary directory for the whole process, and it must run before the QApplication is built.
 * templateDatabase builds a schema template once, under a lock that other test programs also
 * respect. DbCopy and TestSession copy that template and open a session on the copy. PrivateServer
 * runs an external server script, endConnection cuts a connection from outside, and the key and
 * menu helpers deliver input as Qt events.
 */
#include "testsupport.h"

#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/schema.h"
#include "demodata.h"
#include "ui/datagrid.h"
#include "ui/fileprompts.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLockFile>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace mizro::test {

namespace {
QTemporaryDir *processDir = nullptr;
}

void initTestProcess()
{
    // Everything a test leaves behind goes to one private directory: the
    // temporary files, the caches, the settings and the single-instance lock.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Being static, the directory outlives every test and is removed only at process exit, so the
    // paths put into the environment stay valid for the whole run.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mizro-test-XXXXXX"));
    processDir = &dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(tmp);
    QDir().mkpath(runtime);
    // Qt rejects an XDG_RUNTIME_DIR that is not owner-only (0700), so the directory gets exactly
    // these bits.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    // Both formats are redirected, so the settings land in the private directory whichever format
    // the program opens.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
}

void clearSettings()
{
    // Uses the same organisation and application pair as setSetting, so both helpers touch one
    // store.
    QSettings s(QStringLiteral("RUFA"), QStringLiteral("MIZRO"));
    s.clear();
    // sync writes the change to disk at once, so a QSettings object opened afterwards by the code
    // under test reads the new state.
    s.sync();
}

void setSetting(const QString &name, const QString &value)
{
    QSettings s(QStringLiteral("RUFA"), QStringLiteral("MIZRO"));
    // sync writes the value to disk before the code under test opens its own QSettings.
    s.setValue(name, value);
    s.sync();
}

QString templateDatabase(const QString &version, bool demo)
{
    const QString dir = QStringLiteral(MIZRO_TEST_TEMPLATE_DIR);
    QDir().mkpath(dir);
    // One file per version and demo flag: for example version "14.001" with demo gives
    // template-14.001-demo.gdb.
    const QString path = dir + QStringLiteral("/template-%1%2.gdb")
                                   .arg(version, demo ? QStringLiteral("-demo") : QString());
    // Test programs run side by side: one builds, the others wait.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    // lock() blocks until the process that holds the lock releases it, so a waiting process then
    // finds the finished template and skips building.
    if (!lock.lock())
        qFatal("cannot lock the template database");
    if (!QFile::exists(path)) {
        // The template is built under a temporary name and renamed only when finished, so the
        // final path never holds a half-built file. A .part left by an interrupted build is
        // deleted first.
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        // The false option is passed as db::Database::CreateOptions; its meaning is not visible
        // here.
        db::Schema::createDatabase(partial, version, db::Database::CreateOptions{false});
        // Demo data goes into the same .part file before the rename, so the demo and plain
        // templates never share a file.
        if (demo) {
            db::Database database;
            database.setDatabaseName(partial);
            database.connect();
            admin::DemoOptions options;
            options.version = version;
            admin::fillDemoData(database, options);
            database.disconnect();
        }
        QFile::rename(partial, path);
    }
    return path;
}

DbCopy::DbCopy(const QString &version, bool demo)
{
    const QString source = templateDatabase(version, demo);
    // m_dir is a fresh QTemporaryDir, so MIZRO.GDB cannot already exist there and a copy failure
    // aborts the test program.
    if (!QFile::copy(source, path()))
        qFatal("cannot copy the template database");
    // QFile::copy carries the source's permissions over, so the copy is explicitly made writable
    // by its owner.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The member order in the class matters: m_messages is built before m_session, which takes a
// reference to it. The database copy exists before the session connects to it.
TestSession::TestSession(const QString &year, const QString &version, bool demo)
    : m_copy(version, demo), m_messages(std::make_unique<ui::ScriptedMessages>()),
      m_files(std::make_unique<ui::ScriptedFilePrompts>()),
      m_session(std::make_unique<ui::Session>(*m_messages))
{
    m_session->setFilePrompts(m_files.get());
    m_session->database().setDatabaseName(m_copy.path());
    m_session->database().connect();
    m_session->setWorkingYear(year);
    m_session->setDefinitionsYear(year);
}

// Defined here and not in the header because ScriptedFilePrompts is only forward-declared there.
// The members are destroyed in reverse order, so the session goes before the messages it refers
// to.
TestSession::~TestSession() = default;

db::Database &TestSession::db()
{
    return m_session->database();
}

void TestSession::exec(const QString &sql, const QVariantList &values)
{
    // Value i is bound to parameter :P(i+1). For example, {2021, 1, "x"} binds :P1=2021, :P2=1 and
    // :P3="x", so the SQL must name its parameters that way.
    db::Query q(db(), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), values[i]);
    q.exec();
}

QVariant TestSession::scalar(const QString &sql, const QVariantList &values)
{
    db::Query q(db(), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), values[i]);
    return q.scalar();
}

QStringList columns(db::Database &db, const QString &table)
{
    // RDB$FIELD_NAME is a blank-padded CHAR, hence the TRIM. The table name must be given exactly
    // as stored (upper case for unquoted names). An unknown table yields an empty list.
    db::Query q(db, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME=:T ORDER BY RDB$FIELD_POSITION"));
    q.bind(QStringLiteral("T"), table);
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool typeIntoNewRow(ui::DataGrid *grid, const QString &text)
{
    QWidget *window = grid->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    grid->setFocus();
    // Moves to the last row so that the following Down arrow goes past it into a new row. An empty
    // grid skips the move.
    if (grid->model()->rowCount() > 0)
        grid->goToRow(grid->model()->rowCount() - 1);
    QTest::keyClick(grid, Qt::Key_Down);
    // Pins the current index to column 0 of the data set's current row, so F2 opens the editor of
    // the first column.
    grid->setCurrentIndex(grid->model()->index(grid->dataSet()->currentRow(), 0));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    // If F2 opened no editor, focus stays on the grid or nowhere, and the helper reports false
    // instead of typing into the grid itself.
    if (!editor || editor == grid)
        return false;
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on the next turn
    return true;
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 with only the text makes widgets insert the character as text, whatever the
        // letter. sendEvent delivers each event synchronously.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

PrivateServer::PrivateServer()
{
    // The && operator means the template is copied only after the start command succeeds.
    // m_running is true only when both steps succeed.
    m_running = run(QStringLiteral("start")) && QFile::copy(templateDatabase(), file());
}

PrivateServer::~PrivateServer()
{
    // Runs even if the server never started or was already stopped; the result is ignored.
    run(QStringLiteral("stop"));
}

bool PrivateServer::stop()
{
    return run(QStringLiteral("stop"));
}

bool PrivateServer::restart()
{
    return run(QStringLiteral("restart"));
}

QString PrivateServer::databaseName() const
{
    QFile port(m_dir.filePath(QStringLiteral("port")));
    if (!port.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("127.0.0.1/") + QString::fromLatin1(port.readAll()).trimmed() +
           QLatin1Char(':') + file();
}

bool PrivateServer::run(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(MIZRO_FBSERVER), {command, m_dir.path()});
    // Success requires the script to finish within 30 seconds, without crashing, and with exit
    // code 0. A timeout counts as failure.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void endConnection(db::Database &victim)
{
    // The victim reports its own attachment id, which a second connection to the same database
    // then deletes from Firebird's MON$ATTACHMENTS. That deletion ends the attachment on the
    // server.
    const QVariant id =
        db::Query(victim, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).scalar();
    db::Database admin;
    admin.setDatabaseName(victim.databaseName());
    admin.connect();
    db::Query kill(admin,
                   QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"));
    kill.bind(QStringLiteral("ID"), id);
    kill.exec();
}

// messages is declared before session in the struct, so it is fully built when session receives
// it.
SecondSession::SecondSession(const QString &path, const QString &year) : session(messages)
{
    session.database().setDatabaseName(path);
    session.database().connect();
    session.setWorkingYear(year);
    session.setDefinitionsYear(year);
}

void pressKey(QWidget *screen, Qt::Key key)
{
    // The keys are the window's shortcuts: they act in the active window.
    if (QApplication::activeWindow() != screen->window()) {
        screen->window()->activateWindow();
        // QVERIFY returns from this function on failure, so the key is not pressed when the window
        // never becomes active.
        QVERIFY(QTest::qWaitForWindowActive(screen->window()));
    }
    QWidget *target = QApplication::focusWidget();
    // If the focus is elsewhere, or on nothing, the key goes to the screen itself.
    if (!target || !screen->isAncestorOf(target)) {
        screen->setFocus();
        target = screen;
    }
    QTest::keyClick(target, key);
    QApplication::processEvents();
}

namespace {

// Opens the widget's context menu; pick runs on the popup.
void withMenu(QWidget *widget, const std::function<void(QMenu *)> &pick)
{
    // The timer is armed before the event is sent, so it fires once the popup is shown, whether
    // the menu runs its own event loop or the processEvents below runs it. A QVERIFY failure here
    // leaves only the lambda.
    QTimer::singleShot(0, [pick] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        pick(menu);
    });
    // A keyboard-reason event at (5, 5) in widget coordinates, with the matching global position.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

} // namespace

void chooseFromMenu(QWidget *widget, const QString &entry)
{
    bool chosen = false;
    withMenu(widget, [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            // The texts must match exactly, including any & mnemonic marker.
            if (a->text() == entry) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                return;
            }
        }
        // With no match, the menu is closed so that its event loop ends and the test continues to
        // the failing check below.
        menu->close();
    });
    // chosen stays false both when the entry is missing and when no popup appeared, because then
    // the lambda never ran.
    QVERIFY2(chosen, qPrintable(entry));
}

QStringList menuEntries(QWidget *widget)
{
    QStringList texts;
    withMenu(widget, [&](QMenu *menu) {
        // Separators are actions too, so they show up as empty strings.
        for (QAction *a : menu->actions())
            texts << a->text();
        menu->close();
    });
    return texts;
}

} // namespace mizro::test
