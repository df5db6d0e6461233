// A clerk's entry survives a lost connection: the server restarted, or the
// embedded file out of reach for a while. "Kayıt" says what happened, the
// typing stays, and once the database is back "Kayıt" saves the entry.

#include "db/database.h"
#include "db/query.h"
#include "framedscreen.h"
#include "register/decisioncard.h"
#include "register/singleregister.h"
#include "testsupport.h"
#include "ui/body.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace mizro;
using reg::SingleRegister;

namespace {

// The working year given to the clerk's session is the current year, read once when the test
// binary starts.
const int Year = QDate::currentDate().year();

// Opens a connection of its own for each read, so the check sees what reached the database rather
// than what the screen holds; returns the first value of the result as text.
QString stored(const QString &databaseName, const QString &sql)
{
    db::Database db;
    db.setDatabaseName(databaseName);
    db.connect();
    return db::Query(db, sql).scalar().toString();
}

} // namespace

class TestLostConnection : public QObject {
    Q_OBJECT
private slots:
    // The server column chooses a private server or a copied database file; backBeforeSave says
    // whether the database is back before the first F2; told is the one expected message, empty
    // when none is expected.
    void entrySurvivesALostConnection_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("backBeforeSave");
        QTest::addColumn<QString>("told");
        // Nothing to tell: "Kayıt" itself attaches again.
        QTest::newRow("server restarted while typing") << true << true << QString();
        QTest::newRow("server down at Kayıt")
            << true << false
            << "Veritabanı sunucusuyla bağlantı koptu; işlem yapılamadı. Sunucuya yeniden "
               "ulaşılabildiğinde işlemi yineleyiniz: bağlantı kendiliğinden yeniden kurulur.";
        QTest::newRow("file out of reach at Kayıt")
            << false << false
            << "Veritabanı dosyasına ulaşılamıyor; işlem yapılamadı. Dosyaya yeniden "
               "ulaşılabildiğinde işlemi yineleyiniz: bağlantı kendiliğinden yeniden kurulur.";
    }
    void entrySurvivesALostConnection()
    {
        QFETCH(bool, server);
        QFETCH(bool, backBeforeSave);
        QFETCH(QString, told);
        const ui::Body &b = ui::Body::committee();
        // Only one of the two is created, chosen by the server flag; the other stays null, and the
        // database name is taken from whichever exists.
        std::unique_ptr<test::PrivateServer> shared;
        std::unique_ptr<test::DbCopy> local;
        if (server) {
            shared = std::make_unique<test::PrivateServer>();
            QVERIFY2(shared->isRunning(), "the private server did not start");
        } else {
            local = std::make_unique<test::DbCopy>();
        }
        const QString name = server ? shared->databaseName() : local->path();
        test::SecondSession clerk(name, QString::number(Year));
        test::FramedScreen<SingleRegister> c(clerk.session, b);
        // Pressing F2 on the browse screen starts a new meeting, and the mode check confirms that
        // entry has begun before any typing.
        test::pressKey(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        c->descriptionEdit()->setFocus();
        // Selecting all first makes the typed text replace any default description.
        c->descriptionEdit()->selectAll();
        test::typeText(c->descriptionEdit(), "BÜTÇE GÖRÜŞMESİ");
        c->addDecision();
        c->currentCard()->summary()->setFocus();
        test::typeText(c->currentCard()->summary(), "Bütçe kabulü");

        // Three ways to lose the database: a server restart that finishes before the save, a
        // server left stopped, or the session's connection ended while the file's directory is
        // renamed away.
        if (server && backBeforeSave) {
            QVERIFY(shared->restart());
        } else if (server) {
            QVERIFY(shared->stop());
        } else {
            test::endConnection(clerk.session.database());
            QVERIFY(QDir().rename(local->dir(), local->dir() + ".away"));
        }
        if (!backBeforeSave) {
            // The save that meets the lost connection must give exactly the expected message with
            // non-empty engine details, keep the screen in New mode and leave both typed texts
            // untouched.
            test::pressKey(c.screen, Qt::Key_F2);
            QCOMPARE(clerk.messages.texts(), QStringList{told});
            QVERIFY2(!clerk.messages.entries().last().details.isEmpty(),
                     "the engine's text is missing");
            QCOMPARE(c->mode(), SingleRegister::Mode::New);
            QCOMPARE(c->descriptionEdit()->text(), "BÜTÇE GÖRÜŞMESİ");
            QCOMPARE(c->currentCard()->summary()->toPlainText(), "Bütçe kabulü");
            // Bringing the database back: restarting the server or renaming the directory to its
            // old name.
            if (server)
                QVERIFY(shared->restart());
            else
                QVERIFY(QDir().rename(local->dir() + ".away", local->dir()));
        }
        test::pressKey(c.screen, Qt::Key_F2);
        // The messages are not cleared between the two saves, so the successful save must add
        // none; the restart-before-save row expects an empty list throughout.
        QCOMPARE(clerk.messages.texts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(stored(name, "SELECT ACIK FROM " + b.meetingTable + " WHERE OTRNO=1"),
                 "BÜTÇE GÖRÜŞMESİ");
        // LIST joins every summary in the decision table, so this comparison holds only when the
        // typed summary is the table's only decision.
        QCOMPARE(stored(name, "SELECT LIST(OZET) FROM " + b.decisionTable), "Bütçe kabulü");
    }
};

MIZRO_TEST_MAIN(TestLostConnection)
#include "tst_lostconnection.moc"
