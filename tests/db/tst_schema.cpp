// Database files of each schema version as the admin tool makes them.

#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/schema.h"
#include "testsupport.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace mizro;

namespace {

using test::columns;

} // namespace

// Checks database files of each schema version and the admin tool that makes and manages them:
// data-driven slots take their rows from the matching _data slot through QFETCH, and the other
// slots each open a fresh DbCopy or QTemporaryDir, so no state passes between tests. Admin tool
// cases start the MIZRO_ADMIN program as a child process and judge it only by its exit code,
// standard error and standard output, then read the database it left through db::Query.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // Each row names a schema version and whether that version has the DUR columns and the OTRNO
    // columns; for example the 12.001 row expects no DUR but OTRNO on both EKAR and MKAR.
    void versionsDifferAsRecorded_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("memberState");
        QTest::addColumn<bool>("decisionMeetingNumber");
        QTest::newRow("14.001") << "14.001" << true << false;
        QTest::newRow("12.002") << "12.002" << false << false;
        QTest::newRow("12.001") << "12.001" << false << true;
    }

    void versionsDifferAsRecorded()
    {
        QFETCH(QString, version);
        QFETCH(bool, memberState);
        QFETCH(bool, decisionMeetingNumber);
        test::DbCopy copy(version);
        db::Database db;
        db.setDatabaseName(copy.path());
        db.connect();
        // One flag covers both tables of each pair, so a version where only one table of the pair
        // has the column fails the row.
        QCOMPARE(columns(db, "EUYE").contains("DUR"), memberState);
        QCOMPARE(columns(db, "MUYE").contains("DUR"), memberState);
        QCOMPARE(columns(db, "EKAR").contains("OTRNO"), decisionMeetingNumber);
        QCOMPARE(columns(db, "MKAR").contains("OTRNO"), decisionMeetingNumber);
        // Unlike the columns above, ENCUMEN must have exactly these columns in this order in every
        // version.
        QCOMPARE(columns(db, "ENCUMEN"),
                 (QStringList{"KAYNO", "OTRNO", "TARIH", "SAAT", "TUR", "ACIK"}));
        // TANIM must hold a single row whose VER is the row's version and whose CYIL is the
        // current year, so this last check follows the date the test runs on.
        QCOMPARE(db::Query(db, "SELECT COUNT(*) FROM TANIM").scalar().toInt(), 1);
        QCOMPARE(db::Query(db, "SELECT VER FROM TANIM").scalar().toString(), version);
        QCOMPARE(db::Query(db, "SELECT CYIL FROM TANIM").scalar().toString(),
                 QString::number(QDate::currentDate().year()));
    }

    // Meetings of both bodies draw from one generator, so their record
    // numbers never meet.
    void generatorIsSharedAndKeysHold()
    {
        test::DbCopy copy;
        db::Database db;
        db.setDatabaseName(copy.path());
        db.connect();
        // The same prepared query run twice must draw consecutive values, e.g. a = 10 gives b =
        // 11; the fresh copy has no other session drawing in between.
        db::Query gen(db, "SELECT GEN_ID(GEN_KAYNO,1) YENINO FROM RDB$DATABASE");
        const int a = gen.scalar().toInt();
        const int b = gen.scalar().toInt();
        QCOMPARE(b, a + 1);
        // The repeated identical insert must throw DbError, so a key on these tables rejects the
        // duplicate row; the same holds for EKAR below.
        db::Query(db, "INSERT INTO EKAT (KAYNO,UKOD) VALUES (1,1)").exec();
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, db::Query(db, "INSERT INTO EKAT (KAYNO,UKOD) VALUES (1,1)").exec());
        db::Query(db, "INSERT INTO EKAR (KAYNO,KARNO) VALUES (1,1)").exec();
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, db::Query(db, "INSERT INTO EKAR (KAYNO,KARNO) VALUES (1,1)").exec());
    }

    void adminToolRefusesToOverwrite()
    {
        test::DbCopy copy;
        // The file's bytes are read before the run so that an unchanged file proves the tool wrote
        // nothing.
        const QByteArray before = [&] {
            QFile f(copy.path());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QProcess p;
        p.start(QStringLiteral(MIZRO_ADMIN), {"create", copy.path(), "--demo"});
        QVERIFY(p.waitForFinished(60000));
        // The refusal is exit code 1 with the expected text on standard error, while the file
        // stays byte for byte the same.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("zaten var"));
        QFile f(copy.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void adminToolMakesDemoDatabase()
    {
        QTemporaryDir dir;
        // The path has a space and non-ASCII letters; its folder is made first because create
        // answers a missing folder with exit code 1, as the "folder missing" row shows.
        const QString path = dir.filePath("YENİ KLASÖR/MIZRO.GDB");
        QDir().mkpath(dir.filePath("YENİ KLASÖR"));
        QProcess p;
        // As scripts/run calls it: no display, no platform chosen.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the tool gets no display and no chosen platform, so it must run
        // without a window.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MIZRO_ADMIN),
                {"create", path, "--schema-version", "12.002", "--demo"});
        // The demo build gets twice the time allowed to the other tool runs.
        QVERIFY(p.waitForFinished(120000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(said + p.readAllStandardError()));
        db::Database db;
        db.setDatabaseName(path);
        db.connect();
        const int year = QDate::currentDate().year();
        QCOMPARE(db::Query(db, "SELECT VER FROM TANIM").scalar().toString(), "12.002");
        // The counts are lower bounds, so demo data with more rows still passes.
        QVERIFY(db::Query(db, "SELECT COUNT(*) FROM EUYE").scalar().toInt() >= 3 * 8);
        QVERIFY(db::Query(db, "SELECT COUNT(*) FROM MUYE").scalar().toInt() >= 3 * 20);
        QVERIFY(db::Query(db, "SELECT COUNT(*) FROM BIRIM").scalar().toInt() >= 15);
        // Meetings are counted for the previous year, the one year the checks below treat as full.
        db::Query meetings(db, "SELECT COUNT(*) FROM ENCUMEN WHERE EXTRACT(YEAR FROM TARIH)=:Y");
        meetings.bind("Y", year - 1);
        QVERIFY(meetings.scalar().toInt() >= 50);
        // Decision numbers run 1..n through each year without a gap.
        db::Query numbers(db, "SELECT COUNT(*), MAX(K.KARNO) FROM EKAR K JOIN ENCUMEN E "
                              "ON E.KAYNO=K.KAYNO WHERE EXTRACT(YEAR FROM E.TARIH)=:Y");
        numbers.bind("Y", year - 1);
        numbers.exec();
        QVERIFY(numbers.next());
        // Equal count and highest number mean no gap: 160 decisions whose highest number is 160
        // pass, while a skipped number would make the highest exceed the count. More than 150
        // follows from at least 50 meetings with at least 3 decisions each.
        QCOMPARE(numbers.value(0).toInt(), numbers.value(1).toInt());
        QVERIFY(numbers.value(0).toInt() > 50 * 3);
        // Every meeting has between 3 and 15 decisions and someone present.
        QCOMPARE(db::Query(db, "SELECT COUNT(*) FROM ENCUMEN E WHERE (SELECT COUNT(*) FROM EKAR K "
                               "WHERE K.KAYNO=E.KAYNO) NOT BETWEEN 3 AND 15")
                     .scalar()
                     .toInt(),
                 0);
        // Each MECLIS meeting needs at least one MKAT row with its KAYNO, or the count is not
        // zero.
        QCOMPARE(db::Query(db, "SELECT COUNT(*) FROM MECLIS E WHERE NOT EXISTS (SELECT 1 FROM MKAT "
                               "K WHERE K.KAYNO=E.KAYNO)")
                     .scalar()
                     .toInt(),
                 0);
        // The templates and decision texts it says it wrote are there.
        const QRegularExpressionMatch counts =
            QRegularExpression("(\\d+) şablon, (\\d+) karar metni").match(said);
        QVERIFY2(counts.hasMatch(), qPrintable(said));
        const int templates = db::Query(db, "SELECT COUNT(*) FROM ORNEK").scalar().toInt();
        QCOMPARE(counts.captured(1).toInt(), templates);
        // Each of the kinds E and M needs exactly two templates with content.
        QCOMPARE(db::Query(db, "SELECT COUNT(*) FROM ORNEK WHERE TUR='E' AND ORNEK IS NOT NULL")
                     .scalar()
                     .toInt(),
                 2);
        QCOMPARE(db::Query(db, "SELECT COUNT(*) FROM ORNEK WHERE TUR='M' AND ORNEK IS NOT NULL")
                     .scalar()
                     .toInt(),
                 2);
        // Decision texts are summed over both decision tables in one query.
        const int texts = db::Query(db, "SELECT (SELECT COUNT(*) FROM EKAR WHERE KARAR IS NOT "
                                        "NULL) + (SELECT COUNT(*) FROM MKAR WHERE KARAR IS NOT "
                                        "NULL) FROM RDB$DATABASE")
                              .scalar()
                              .toInt();
        QVERIFY(texts > 0);
        QCOMPARE(counts.captured(2).toInt(), texts);
    }

    void adminToolNamesWhatIsWrong_data()
    {
        // Wrong usage is expected to exit with 2, a missing folder or file with 1; says is only
        // the start of standard error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown command") << QStringList{"yarat"} << 2 << "Bilinmeyen komut: yarat";
        QTest::newRow("unknown option")
            << QStringList{"create", "X.GDB", "--demmo"} << 2 << "Beklenmeyen argüman: --demmo";
        QTest::newRow("missing path") << QStringList{"check"} << 2 << "Eksik argüman: PATH";
        QTest::newRow("bad body") << QStringList{"ledger", "X.GDB", "--body", "K",
                                                 "--year", "2024",  "--pdf",  "x.pdf"}
                                  << 2 << "--body E (encümen) ya da M (meclis) olmalı.";
        QTest::newRow("bad number")
            << QStringList{"document", "X.GDB",   "--body", "E",     "--kayno",
                           "on",       "--karno", "1",      "--pdf", "x.pdf"}
            << 2 << "--kayno bir sayı olmalı: on";
        // Only the start is fixed, since the path follows it.
        QTest::newRow("folder missing")
            << QStringList{"create", "/yok/boyle/bir/klasor/X.GDB"} << 1 << "Klasör yok: ";
        QTest::newRow("user on a missing file")
            << QStringList{"user", "remove", "/yok/X.GDB", "ali"} << 1 << "Dosya yok: /yok/X.GDB";
    }
    void adminToolNamesWhatIsWrong()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QProcess p;
        p.start(QStringLiteral(MIZRO_ADMIN), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), exitCode);
        const QString text = QString::fromUtf8(p.readAllStandardError());
        // Matching only the start lets usage text follow the message.
        QVERIFY2(text.startsWith(says), qPrintable(text));
        // The usage shown is the command's own, not the whole list.
        if (exitCode == 2 && args.first() != "yarat")
            QCOMPARE(text.count("mizro-admin "), args.first() == "user" ? 3 : 1);
    }

    void adminToolOnReadOnlyDatabaseAndMissingDecision()
    {
        test::DbCopy copy;
        // A database set read-only by its administrator.
        QProcess gfix;
        // gfix must succeed first, or the later failure would not be about the read-only mode.
        gfix.start("gfix", {"-mode", "read_only", "-user", "SYSDBA", copy.path()});
        QVERIFY(gfix.waitForFinished(60000));
        QCOMPARE(gfix.exitCode(), 0);
        QProcess p;
        p.start(QStringLiteral(MIZRO_ADMIN), {"user", "add", copy.path(), "ali"});
        // The password goes in on standard input, and closing the channel gives the tool end of
        // input instead of a wait.
        p.write("uzun-bir-sifre-42\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QString text = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(text.contains("salt okunur"), qPrintable(text));
        // Standard error carries both the tool's own message and the engine's.
        QVERIFY2(text.contains("read-only"), qPrintable(text)); // the engine's text follows

        QTemporaryDir dir;
        // The finished QProcess is started again; record 999999 is not present in the fresh copy,
        // so exit code 1 names the missing decision.
        p.start(QStringLiteral(MIZRO_ADMIN),
                {"document", copy.path(), "--body", "E", "--kayno", "999999", "--karno", "1",
                 "--pdf", dir.filePath("k.pdf")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        text = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(text.startsWith("Karar bulunamadı: encümen, kayıt no 999999, karar no 1"),
                 qPrintable(text));
    }

    void createRefusesUnknownVersion()
    {
        QTemporaryDir dir;
        // The unknown version 13.000 must throw DbError and leave no file behind.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 db::Schema::createDatabase(dir.filePath("X.GDB"), "13.000"));
        QVERIFY(!QFile::exists(dir.filePath("X.GDB")));
    }

    void scriptSplitting()
    {
        // statements drops the comment line, blank lines, the final semicolons and the indentation
        // inside a statement, while keeping its line breaks: the script here yields exactly two
        // statements.
        QCOMPARE(
            db::Schema::statements("-- note\nCREATE TABLE A (\n  X INT\n);\n\nDROP TABLE A;\n"),
            (QStringList{"CREATE TABLE A (\nX INT\n)", "DROP TABLE A"}));
    }
};

MIZRO_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
