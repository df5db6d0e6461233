// Start-up: settings, connection, definitions, the activation routine, the
// close routine and the single running copy.

#include "app/mainwindow.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "app/statuspanel.h"
#include "app/tarihbul.h"
#include "db/query.h"
#include "testsupport.h"
#include "ui/collapsiblegroup.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>

using namespace mizro;

namespace {

// Each call opens the same settings store under the same two names, so a value written through one
// object is read back through the next.
QSettings key()
{
    return QSettings("RUFA", "MIZRO");
}

// Writes and syncs a value before a Program is built, so the program's own read of that key at
// start-up finds it.
void setKey(const QString &name, const QString &value)
{
    QSettings k = key();
    k.setValue(name, value);
    k.sync();
}

// A missing key also reads as an empty string, so an empty result alone cannot show whether a key
// was written.
QString keyValue(const QString &name)
{
    return key().value(name).toString();
}

// Expected database names join directory and file with the native separator, matching how the
// program builds them.
const QString Sep = QDir::separator();

// Keeps activation from a window, as a bare X server without a window
// manager does.
struct NoActivation : QObject {
    // The first-run test requires this to be above zero, which proves activation was really
    // withheld from the window.
    int eaten = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only the two activation event types are swallowed; returning false lets every other
        // event reach the window unchanged.
        if (e->type() != QEvent::ActivationChange && e->type() != QEvent::WindowActivate)
            return false;
        ++eaten;
        return true;
    }
};

} // namespace

// init() clears the settings before every test function and data row, so each Program starts from
// whatever keys the test itself writes.
class TestStartup : public QObject {
    Q_OBJECT

    struct Program {
        // Members are constructed in declaration order: messages before the session that takes it,
        // then dialogs and session before the window that takes both. Reordering them would pass
        // references to objects not yet built.
        ui::ScriptedMessages messages;
        ui::ScriptedDialogRunner dialogs;
        ui::Session session{messages};
        app::MainWindow window{session, dialogs};
    };

    // A database under <dir>/DATA, as a first start expects it.
    std::unique_ptr<QTemporaryDir> m_cwd;
    // Replacing m_cwd deletes the previous test's directory. The returned path is the directory
    // handed to ibaseAc; the database copy sits at DATA/MIZRO.GDB below it.
    QString makeDataDir(const QString &version = "14.001")
    {
        m_cwd = std::make_unique<QTemporaryDir>();
        QDir(m_cwd->path()).mkpath("DATA");
        const QString path = m_cwd->filePath("DATA/MIZRO.GDB");
        QFile::copy(test::templateDatabase(version), path);
        // Owner read and write are set so the connection and the close routine's commit can write
        // to the copy, whatever permissions the template file had.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return m_cwd->path();
    }

    // Changes the definitions through the session's own connection, between the program's reads,
    // so a test can see whether a later step reads them again.
    void sql(db::Database &db, const QString &text)
    {
        db::Query q(db, text);
        q.exec();
    }

private slots:
    void init() { test::clearSettings(); }

    void firstStartWritesDefaultsAndFindsData()
    {
        const QString cwd = makeDataDir();
        Program p;
        // With no keys stored, start-up writes the defaults: YIL from this date's year (2021), SRV
        // empty, YOL the DATA folder below the given directory, MENSEK "1", and RNK empty.
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        QCOMPARE(keyValue("YIL"), "2021");
        QCOMPARE(keyValue("SRV"), "");
        QCOMPARE(keyValue("YOL"), QDir::toNativeSeparators(cwd + "/DATA"));
        QCOMPARE(keyValue("MENSEK"), "1");
        QCOMPARE(keyValue("RNK"), "");
        // RNK must exist even though its value is empty; keyValue alone cannot tell an empty key
        // from a missing one.
        QVERIFY(key().contains("RNK"));
        QVERIFY(!p.session.connectionFailed());
        QVERIFY(p.session.database().isConnected());
        // SRV is empty, so the name is the bare local path: the DATA folder, the native separator,
        // then MIZRO.GDB.
        QCOMPARE(p.session.database().databaseName(),
                 QDir::toNativeSeparators(cwd + "/DATA") + Sep + "MIZRO.GDB");
        QCOMPARE(p.session.workingYear(), "2021");
        QCOMPARE(p.window.statusPanel()->year()->text(), "2021");
    }

    // Traced cuts: YIL "20211" keeps four characters, giving "2021"; MENSEK "10" keeps one, giving
    // "1". Junk is cut the same way, not checked: "ab" is shorter than four and stays "ab", while
    // "xyz" becomes "x".
    void registryValuesAreCutAndKept_data()
    {
        QTest::addColumn<QString>("yil");
        QTest::addColumn<QString>("mensek");
        QTest::addColumn<QString>("workingYear");
        QTest::addColumn<QString>("variant");
        QTest::newRow("long year") << "20211"
                                   << "1"
                                   << "2021"
                                   << "1";
        QTest::newRow("long variant") << "2022"
                                      << "10"
                                      << "2022"
                                      << "1";
        QTest::newRow("classic") << "2022"
                                 << "0"
                                 << "2022"
                                 << "0";
        QTest::newRow("junk") << "ab"
                              << "xyz"
                              << "ab"
                              << "x";
    }

    void registryValuesAreCutAndKept()
    {
        QFETCH(QString, yil);
        QFETCH(QString, mensek);
        QFETCH(QString, workingYear);
        QFETCH(QString, variant);
        const QString cwd = makeDataDir();
        setKey("YIL", yil);
        setKey("MENSEK", mensek);
        // An RNK that is already present must come through start-up unchanged, whatever its text.
        setKey("RNK", "kept as it is");
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        QCOMPARE(p.session.workingYear(), workingYear);
        QCOMPARE(p.session.mensek(), variant);
        QCOMPARE(keyValue("RNK"), "kept as it is");
    }

    void serverAndDirectoryMakeTheName_data()
    {
        QTest::addColumn<QString>("srv");
        QTest::addColumn<QString>("yol");
        QTest::addColumn<QString>("name");
        QTest::newRow("local") << ""
                               << "/srv/veri"
                               << "/srv/veri" + Sep + "MIZRO.GDB";
        QTest::newRow("server") << "SUNUCU"
                                << "/srv/veri"
                                << "SUNUCU:/srv/veri" + Sep + "MIZRO.GDB";
        QTest::newRow("server with port") << "127.0.0.1/3051"
                                          << "/d"
                                          << "127.0.0.1/3051:/d" + Sep + "MIZRO.GDB";
    }

    void serverAndDirectoryMakeTheName()
    {
        QFETCH(QString, srv);
        QFETCH(QString, yol);
        QFETCH(QString, name);
        // A plain function of its two arguments: no settings or connection are involved.
        QCOMPARE(app::databaseName(srv, yol), name);
    }

    // A wrong place, a file that is not a database, and settings of any
    // length: the flag is set, nothing crashes, the registry keeps YOL.
    void connectionFailureSetsTheFlag_data()
    {
        QTest::addColumn<QString>("yol");
        QTest::addColumn<bool>("notADatabase");
        QTest::newRow("missing directory") << "/nonexistent/dizin" << false;
        QTest::newRow("not a database") << "" << true;
        // A 5000-character path and a path containing quotes, a newline and SQL words must each
        // just fail to connect.
        QTest::newRow("very long") << "/" + QString(5000, 'x') << false;
        QTest::newRow("odd characters") << "/tmp/ş\"'; DROP\n" << false;
    }

    void connectionFailureSetsTheFlag()
    {
        QFETCH(QString, yol);
        QFETCH(bool, notADatabase);
        QTemporaryDir dir;
        // YOL points at a real directory whose MIZRO.GDB holds plain text, so the connection
        // reaches the file and fails on its content.
        if (notADatabase) {
            yol = dir.path();
            QFile f(dir.filePath("MIZRO.GDB"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a database");
        }
        setKey("YOL", yol);
        Program p;
        // YOL is already set here, and the check below shows that start-up keeps it as given even
        // when the connection fails.
        p.window.ibaseAc(QDate(2021, 5, 9), dir.path());
        QVERIFY(p.session.connectionFailed());
        QVERIFY(!p.session.database().isConnected());
        QCOMPARE(keyValue("YOL"), yol);
        // Reading the definitions fails: the close routine runs, nothing crashes.
        QVERIFY(!p.window.tanimOku());
        // Without the location dialog the routine reports the error once.
        p.window.formActivate();
        // No dialog is scripted, so the routine cannot ask for a new location. Exactly one message
        // is recorded, and it is an error.
        QCOMPARE(p.messages.entries().size(), 1);
        QCOMPARE(p.messages.entries().first().kind, ui::ScriptedMessages::Kind::Error);
    }

    void definitionsGiveTheWorkingYear()
    {
        const QString cwd = makeDataDir();
        // Before the definitions are read, the working year comes from YIL; tanimOku then replaces
        // it with TANIM's CYIL.
        setKey("YIL", "2019");
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        QCOMPARE(p.session.workingYear(), "2019");
        sql(p.session.database(),
            "UPDATE TANIM SET CYIL='2020', KURUM='ÇAYIRLI BELEDİYESİ', UDUR='1'");
        QVERIFY(p.window.tanimOku());
        QCOMPARE(p.session.workingYear(), "2020");
        QCOMPARE(p.session.loginSwitch(), "1");
        QCOMPARE(p.window.kurum(), "ÇAYIRLI BELEDİYESİ");
        // A NULL CYIL empties the working year instead of keeping the previous "2020".
        sql(p.session.database(), "UPDATE TANIM SET CYIL=NULL");
        QVERIFY(p.window.tanimOku());
        QCOMPARE(p.session.workingYear(), "");
    }

    void emptyDefinitionsGiveEmptyValues()
    {
        const QString cwd = makeDataDir();
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        // An empty TANIM still reads successfully. Every value comes back empty, and the
        // activation routine shows no message.
        sql(p.session.database(), "DELETE FROM TANIM");
        QVERIFY(p.window.tanimOku());
        QCOMPARE(p.session.workingYear(), "");
        p.window.formActivate();
        QVERIFY(p.messages.entries().isEmpty());
        QCOMPARE(p.session.definitionsYear(), "");
        QCOMPARE(p.window.statusPanel()->year()->text(), "");
    }

    void activationFillsStatusPanel()
    {
        const QString cwd = makeDataDir();
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        p.window.tanimOku();
        // The definitions change after tanimOku. The status year 2023 after formActivate shows
        // that the routine reads them again.
        sql(p.session.database(), "UPDATE TANIM SET CYIL='2023', KURUM='KARAAĞAÇLI BELEDİYESİ'");
        // Every group is expanded except the one captioned ÇIKIŞ, so the check below can tell
        // whether the routine reset them.
        for (ui::CollapsibleGroup *g : p.window.groups())
            g->setExpanded(g->caption() != "ÇIKIŞ");
        QSignalSpy finished(&p.window, &app::MainWindow::activationFinished);
        p.window.formActivate();
        QCOMPARE(finished.count(), 1);
        const app::StatusPanel *s = p.window.statusPanel();
        // The date line and clock follow the current date and time, not the date passed to
        // ibaseAc.
        QCOMPARE(s->dateLine()->text(), app::dateLine(QDate::currentDate()));
        QCOMPARE(s->year()->text(), "2023");
        QCOMPARE(p.session.definitionsYear(), "2023");
        QCOMPARE(p.session.workingYear(), "2023");
        // The version label reads 21.001 although the database was copied from the 14.001
        // template.
        QCOMPARE(s->version()->text(), "21.001");
        QCOMPARE(s->clock()->text(), QTime::currentTime().toString("hh:mm"));
        QCOMPARE(p.window.kurum(), "KARAAĞAÇLI BELEDİYESİ");
        // The groups stay as the clerk opened them.
        for (ui::CollapsibleGroup *g : p.window.groups())
            QCOMPARE(g->isExpanded(), g->caption() != "ÇIKIŞ");
        QVERIFY(!p.window.endRequested());
    }

    // Until start-up is done the routine runs again after every other window
    // of the program; once done, never again.
    void activationRepeatsUntilStartupDone()
    {
        const QString cwd = makeDataDir();
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        p.window.tanimOku();
        QSignalSpy finished(&p.window, &app::MainWindow::activationFinished);
        p.window.formActivate();
        p.window.formActivate();
        QCOMPARE(finished.count(), 2);
        // The done flag is the string "1". Once it is set, formActivate emits nothing more.
        p.session.setStartupDone("1");
        p.window.formActivate();
        QCOMPARE(finished.count(), 2);
    }

    // Driven by real activation: the first activation, and a return from
    // another window of the program, run the routine.
    void windowActivationRunsTheRoutine()
    {
        const QString cwd = makeDataDir();
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        p.window.tanimOku();
        QSignalSpy finished(&p.window, &app::MainWindow::activationFinished);
        p.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        // QTRY_COMPARE polls because the routine runs from events that the loop delivers after
        // activation.
        QTRY_COMPARE(finished.count(), 1);
        // A child dialog takes activation away. Closing it and reactivating the window counts as
        // the second activation.
        QDialog dialog(&p.window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.close();
        // The window manager gives the activation back; offscreen, we do.
        p.window.activateWindow();
        QTRY_COMPARE(finished.count(), 2);
        p.window.close();
    }

    // Without a window manager the window is never activated: the routine
    // never ran, the working year stayed empty and adding a member failed
    // with "conversion error from string". It runs when the window is first
    // shown. (Offscreen activates every window; the filter keeps it from the
    // window, as a bare X server would.)
    void firstRunNeedsNoActivation()
    {
        const QString cwd = makeDataDir();
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        p.window.tanimOku();
        sql(p.session.database(), "UPDATE TANIM SET CYIL='2024'");
        // The working year is cleared, so reading 2024 afterwards proves the routine read CYIL
        // again.
        p.session.setWorkingYear("");
        NoActivation bareServer;
        // The filter is installed before show(), so no activation event reaches the window at all.
        p.window.installEventFilter(&bareServer);
        QSignalSpy finished(&p.window, &app::MainWindow::activationFinished);
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(bareServer.eaten > 0);
        QCOMPARE(p.session.workingYear(), "2024");
        QCOMPARE(p.window.statusPanel()->year()->text(), "2024");
        p.window.close();
    }

    void tarihBulAllMonths_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("line");
        const char *names[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                               "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};
        for (int m = 1; m <= 12; ++m) {
            // Day 28 exists in every month of 2021, including February. May uses 9 to match the
            // worked example.
            const QDate d(2021, m, m == 5 ? 9 : 28);
            // Expected form is day-NAME(month)-year with the day unpadded; for example, 9 May 2021
            // gives "9-MAYIS(5)-2021".
            QTest::newRow(names[m - 1]) << d
                                        << QString("%1-%2(%3)-2021")
                                               .arg(d.day())
                                               .arg(QString::fromUtf8(names[m - 1]))
                                               .arg(m);
        }
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "29-ŞUBAT(2)-2024";
    }

    void tarihBulAllMonths()
    {
        QFETCH(QDate, date);
        QFETCH(QString, line);
        QCOMPARE(app::dateLine(date), line);
        // tarihBul parses the dd/MM/yyyy text. Its month name must agree with monthName for the
        // same month number.
        const app::TarihParts p = app::tarihBul(date.toString("dd/MM/yyyy"));
        QVERIFY(p.valid);
        QCOMPARE(p.month, date.month());
        QCOMPARE(p.monthName, app::monthName(date.month()));
    }

    void tarihBulMayExample()
    {
        QCOMPARE(app::dateLine(QDate(2021, 5, 9)), "9-MAYIS(5)-2021");
        // 31 February is not a date, so the parse is invalid. A null QDate gives an empty line.
        QVERIFY(!app::tarihBul(QString("31/02/2021")).valid);
        QCOMPARE(app::dateLine(QDate()), "");
    }

    void closeRoutineCommitsAndWritesMensek()
    {
        const QString cwd = makeDataDir();
        {
            Program p;
            p.window.ibaseAc(QDate(2021, 5, 9), cwd);
            db::Query q(p.session.database(), "INSERT INTO BIRIM VALUES ('1', 'Yazı İşleri')");
            // The closing assertions reopen the file and find this row, which proves the close
            // routine committed it.
            q.exec(); // left uncommitted on purpose
            p.session.setMensek("0");
            // An empty QString is the success result. The session's MENSEK value ("0") is written
            // to settings as it stands.
            QCOMPARE(p.window.closeRoutine(), QString());
            QVERIFY(!p.session.database().isConnected());
            QCOMPARE(keyValue("MENSEK"), "0");
        }
        db::Database db;
        db.setDatabaseName(cwd + "/DATA/MIZRO.GDB");
        db.connect();
        QCOMPARE(db::Query(db, "SELECT BIRIMADI FROM BIRIM").scalar().toString(), "Yazı İşleri");
    }

    void closingTheWindowRunsTheCloseRoutine()
    {
        const QString cwd = makeDataDir();
        Program p;
        p.window.ibaseAc(QDate(2021, 5, 9), cwd);
        p.session.setMensek("7");
        p.window.show();
        // close() returning true means the window accepted the close. The close routine has then
        // run, disconnecting and writing MENSEK "7" as is.
        QVERIFY(p.window.close());
        QVERIFY(!p.session.database().isConnected());
        QCOMPARE(keyValue("MENSEK"), "7");
    }

    void secondInstanceIsRefused()
    {
        app::SingleInstance first;
        // The lock is held while `first` lives, so a second object in the same process is refused.
        QVERIFY(first.acquire());
        app::SingleInstance second;
        QVERIFY(!second.acquire());
        QCOMPARE(app::SingleInstance::refusalText(),
                 "Dikkat! MIZRO Proragramı zaten çalışıyor....\nBirden Fazla Çalıştıramazsınız.");
    }

    // A machine-wide lock refused a second user of a terminal server although
    // nothing of theirs ran. Each directory stands for one user's runtime
    // directory.
    void lockIsPerUser()
    {
        // With no directory given, the lock lives in XDG_RUNTIME_DIR.
        QCOMPARE(app::SingleInstance::defaultDirectory(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QTemporaryDir ayse, mehmet;
        app::SingleInstance first(ayse.path());
        QVERIFY(first.acquire());
        app::SingleInstance otherUser(mehmet.path());
        QVERIFY(otherUser.acquire());
        app::SingleInstance sameUserAgain(ayse.path());
        QVERIFY(!sameUserAgain.acquire());
        // The lock file is created inside the directory it was given.
        QVERIFY(first.lockPath().startsWith(ayse.path()));
    }
};

MIZRO_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
