// A lost connection (the server restarted, the file unreachable for a while)
// fails the command at hand with a message saying so, keeps what the clerk
// typed, and the next command attaches again by itself.

#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/writeguard.h"
#include "testsupport.h"
#include "ui/datagrid.h"
#include "ui/scriptedmessages.h"

#include <QApplication>
#include <QDir>

using namespace mizro;
using db::DataSet;

namespace {

const QString ServerLost = "Veritabanı sunucusuyla bağlantı koptu; işlem yapılamadı. Sunucuya "
                           "yeniden ulaşılabildiğinde işlemi yineleyiniz: bağlantı kendiliğinden "
                           "yeniden kurulur.";
const QString FileLost = "Veritabanı dosyasına ulaşılamıyor; işlem yapılamadı. Dosyaya yeniden "
                         "ulaşılabildiğinde işlemi yineleyiniz: bağlantı kendiliğinden yeniden "
                         "kurulur.";

void configureDepartments(DataSet &ds)
{
    ds.setSelectSql("SELECT * FROM BIRIM ORDER BY BIRKOD");
    ds.setInsertSql("INSERT INTO BIRIM (BIRIMADI, BIRKOD) VALUES (:BIRIMADI, :BIRKOD)");
    ds.setUpdateSql("UPDATE BIRIM SET BIRIMADI = :BIRIMADI WHERE BIRKOD = :OLD_BIRKOD");
    ds.setRefreshSql("SELECT BIRKOD, BIRIMADI FROM BIRIM WHERE BIRKOD = :BIRKOD");
    ds.setTable("BIRIM", {"BIRKOD"});
}

/// The department list as a clerk sees it, in a grid that tells errors.
struct DepartmentList {
    explicit DepartmentList(db::Database &db) : ds(db), grid(messages)
    {
        configureDepartments(ds);
        ds.open();
        grid.setDataSet(&ds);
    }
    ui::ScriptedMessages messages;
    DataSet ds;
    ui::DataGrid grid;
};

void exec(db::Database &db, const QString &sql)
{
    db::Query q(db, sql);
    q.exec();
}

QStringList departments(const QString &databaseName)
{
    db::Database db;
    db.setDatabaseName(databaseName);
    db.connect();
    QStringList out;
    db::Query q(db, "SELECT BIRKOD || '=' || BIRIMADI FROM BIRIM ORDER BY BIRKOD");
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PrivateServer> m_server;
    std::unique_ptr<db::Database> m_db;

    /// A private server whose database has departments 1 and 2, and a
    /// connection to it.
    bool serve()
    {
        m_server = std::make_unique<test::PrivateServer>();
        if (!m_server->isRunning())
            return false;
        m_db = std::make_unique<db::Database>();
        m_db->setDatabaseName(m_server->databaseName());
        m_db->connect();
        exec(*m_db, "INSERT INTO BIRIM VALUES ('1', 'Fen İşleri')");
        exec(*m_db, "INSERT INTO BIRIM VALUES ('2', 'Zabıta')");
        return true;
    }

private slots:
    void cleanup()
    {
        m_db.reset();
        m_server.reset();
    }

    // The server restarts while the clerk types a new row: the save says the
    // connection was lost and keeps the row; once the server is back the
    // same save goes through, on a connection made anew, exactly once.
    void serverRestartKeepsTheTypingAndTheNextSaveGoesThrough()
    {
        QVERIFY2(serve(), "the private server did not start");
        test::PrivateServer &server = *m_server;
        db::Database &db = *m_db;

        DepartmentList list(db);
        DataSet &ds = list.ds;
        ui::ScriptedMessages &messages = list.messages;
        ds.last();
        QVERIFY(ds.append());
        ds.setValue("BIRKOD", "3");
        ds.setValue("BIRIMADI", "İmar ve Şehircilik");

        QVERIFY(server.stop());
        QVERIFY(!ds.post());
        QCOMPARE(messages.entries().size(), 1);
        QCOMPARE(messages.entries()[0].kind, ui::ScriptedMessages::Kind::Error);
        QCOMPARE(messages.entries()[0].text, ServerLost);
        QVERIFY2(!messages.entries()[0].details.isEmpty(), "the engine's text is missing");
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(ds.value("BIRIMADI").toString(), "İmar ve Şehircilik");
        QVERIFY(db.isLost());

        // Still down: the next try says the same, and nothing is lost.
        QVERIFY(!ds.post());
        QCOMPARE(messages.last(), ServerLost);
        QCOMPARE(ds.count(), 3);

        QVERIFY(server.restart());
        QVERIFY2(ds.post(), qPrintable(ds.lastError() + "\n" + ds.lastErrorDetails()));
        QVERIFY(!db.isLost());
        QCOMPARE(departments(server.databaseName()),
                 (QStringList{"1=Fen İşleri", "2=Zabıta", "3=İmar ve Şehircilik"}));
        QCOMPARE(messages.entries().size(), 2);
    }

    // A restart while nobody works goes unnoticed: the next read and the
    // next command attach again by themselves, statements prepared before
    // are prepared anew, a data set keeps its rows and current row, and the
    // session values are set again.
    void restartWhileIdleIsUnnoticed()
    {
        QVERIFY2(serve(), "the private server did not start");
        test::PrivateServer &server = *m_server;
        db::Database &db = *m_db;
        DepartmentList list(db);
        DataSet &ds = list.ds;
        QVERIFY(ds.last());
        db::Query count(db, "SELECT COUNT(*) FROM BIRIM");
        QCOMPARE(count.scalar().toInt(), 2);

        db.setSessionValue("ENTRY", 101);

        QVERIFY(server.restart());
        QCOMPARE(count.scalar().toInt(), 2);
        // What marks the clerk's connection marks the new one too.
        QCOMPARE(db::Query(db, "SELECT RDB$GET_CONTEXT('USER_SESSION', 'ENTRY') FROM RDB$DATABASE")
                     .scalar()
                     .toString(),
                 "101");
        ds.reopen();
        QCOMPARE(ds.count(), 2);
        QCOMPARE(ds.value("BIRKOD").toString(), "2");
        QVERIFY(server.restart());
        QVERIFY(ds.setValue("BIRIMADI", "Zabıta Müdürlüğü"));
        QVERIFY2(ds.post(), qPrintable(ds.lastError() + "\n" + ds.lastErrorDetails()));
        {
            db::WriteGuard guard(db);
            exec(db, "INSERT INTO BIRIM VALUES ('3', 'İmar')");
            guard.commit();
        }
        QCOMPARE(departments(server.databaseName()),
                 (QStringList{"1=Fen İşleri", "2=Zabıta Müdürlüğü", "3=İmar"}));
    }

    // A command whose connection dies half-way is not finished on the new
    // one: the server dropped what it wrote, and it says so; the next
    // command runs normally.
    void commandCutOffHalfWayLeavesNothing()
    {
        QVERIFY2(serve(), "the private server did not start");
        test::PrivateServer &server = *m_server;
        db::Database &db = *m_db;
        try {
            db::WriteGuard guard(db);
            exec(db, "INSERT INTO BIRIM VALUES ('3', 'İmar')");
            QVERIFY(server.restart());
            exec(db, "INSERT INTO BIRIM VALUES ('4', 'Zabıta')");
            guard.commit();
            QFAIL("the command went on after its connection was lost");
        } catch (const db::DbError &e) {
            QCOMPARE(e.kind(), db::DbError::Kind::ConnectionLost);
            QCOMPARE(e.message(), ServerLost);
        }
        exec(db, "INSERT INTO BIRIM VALUES ('5', 'Kültür')");
        QCOMPARE(departments(server.databaseName()),
                 (QStringList{"1=Fen İşleri", "2=Zabıta", "5=Kültür"}));
    }

    // An embedded file the engine lost (its attachment ended, the folder
    // gone meanwhile) is told as such; when the file is back the same save
    // goes through.
    void unreachableFileRecoversWhenItIsBack()
    {
        auto copy = std::make_unique<test::DbCopy>();
        const QString dir = copy->dir();
        db::Database db;
        db.setDatabaseName(copy->path());
        db.connect();
        exec(db, "INSERT INTO BIRIM VALUES ('1', 'Fen İşleri')");
        DepartmentList list(db);
        DataSet &ds = list.ds;
        ui::ScriptedMessages &messages = list.messages;
        QVERIFY(ds.setValue("BIRIMADI", "Fen İşleri Müdürlüğü"));

        test::endConnection(db);
        QVERIFY(QDir().rename(dir, dir + ".away"));
        QVERIFY(!ds.post());
        QCOMPARE(messages.last(), FileLost);
        QVERIFY2(!messages.entries().last().details.isEmpty(), "the engine's text is missing");
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(ds.value("BIRIMADI").toString(), "Fen İşleri Müdürlüğü");
        // A read cut off keeps the rows.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.reopen());
        QCOMPARE(ds.count(), 1);
        QCOMPARE(ds.value("BIRIMADI").toString(), "Fen İşleri Müdürlüğü");

        QVERIFY(QDir().rename(dir + ".away", dir));
        QVERIFY2(ds.post(), qPrintable(ds.lastError() + "\n" + ds.lastErrorDetails()));
        QCOMPARE(departments(copy->path()), QStringList{"1=Fen İşleri Müdürlüğü"});
    }
};

MIZRO_TEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
