// An entry is one unit: what it writes before its meeting is saved belongs
// to it. Cancel takes it back, a crash or a lost clerk leaves it to be
// continued or removed by the clerk's choice, and a connected clerk's entry
// is never offered to another.

#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "framedscreen.h"
#include "register/attendancerules.h"
#include "register/classicregister.h"
#include "register/decisioncard.h"
#include "register/decisionrules.h"
#include "register/entryrules.h"
#include "register/meetingrules.h"
#include "register/numbering.h"
#include "register/singleregister.h"
#include "registertests.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/cardlist.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <csignal>

using namespace mizro;
using reg::SingleRegister;
using test::bodyOf;
using test::typeSummary;

namespace {

const int Year = QDate::currentDate().year();

// Members 1 to 3 of the year; meeting 1 of the year with decisions 1 to 5
// and members 1 and 2 present.
void fixture(test::TestSession &t, const ui::Body &b)
{
    test::addMembers(t, b, Year);
    t.exec(QString("INSERT INTO %1 (KAYNO,OTRNO,TARIH,SAAT,TUR,ACIK) VALUES (1,1,:P1,'10:00',"
                   "'1','OTURUM')")
               .arg(b.meetingTable),
           {QDate(Year, 1, 5)});
    for (int k = 1; k <= 5; ++k)
        t.exec(QString("INSERT INTO %1 (KAYNO,KARNO,SNO,OZET,TARIH) VALUES (1,:P1,:P1,'Karar',:P2)")
                   .arg(b.decisionTable),
               {k, QDate(Year, 1, 5)});
    for (int u = 1; u <= 2; ++u)
        t.exec(QString("INSERT INTO %1 (KAYNO,UKOD) VALUES (1,:P1)").arg(b.attendanceTable), {u});
    t.exec("SET GENERATOR GEN_KAYNO TO 100");
}

using Clerk = test::FramedScreen<SingleRegister>;
using ClassicClerk = test::FramedScreen<reg::ClassicRegister>;

void key(QWidget *s, Qt::Key k)
{
    test::pressKey(s, k);
}

int count(test::TestSession &t, const QString &sql)
{
    return t.scalar(sql).toInt();
}

// A new meeting begun with two members present and two decisions, the
// first stored by the addition of the second and the second by its own
// save: what a crash or a cancel finds.
int beginEntryWithTwoDecisions(SingleRegister *c)
{
    key(c, Qt::Key_F2);
    const int kayno = c->meetings().meetings().value("KAYNO").toInt();
    c->attendance().add(kayno, 1);
    c->attendance().add(kayno, 3);
    c->addDecision();
    typeSummary(c, "İlk karar");
    c->addDecision();
    typeSummary(c, "İkinci karar");
    c->saveDecision();
    return kayno;
}

void attach(ui::Session &session, const QString &database)
{
    session.database().setDatabaseName(database);
    session.database().connect();
    session.setWorkingYear(QString::number(Year));
    session.setDefinitionsYear(QString::number(Year));
}

// The child that "crashes": an entry stored as far as its decisions, then it
// waits to be killed. Run as this program with MIZRO_ENTRY_CHILD set.
int runChild(const QString &database)
{
    ui::ScriptedMessages messages;
    ui::Session session(messages);
    attach(session, database);
    Clerk c(session, ui::Body::committee());
    const int kayno = beginEntryWithTwoDecisions(c.screen);
    QTextStream(stdout) << "READY " << kayno << Qt::endl;
    return QApplication::exec();
}

} // namespace

class TestEntries : public QObject {
    Q_OBJECT
private slots:
    void body_data() { test::bodyRows(); }

    // F2, two members, two decisions, F4: nothing of the entry stays, and
    // the next entry is offered the same numbers again.
    void cancelledNewEntryLeavesNothing_data() { body_data(); }
    void cancelledNewEntryLeavesNothing()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        const int kayno = beginEntryWithTwoDecisions(c.screen);
        QCOMPARE(
            count(
                t,
                QString("SELECT COUNT(*) FROM %1 WHERE KAYNO=%2").arg(b.decisionTable).arg(kayno)),
            2);
        key(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        for (const QString &table : {b.decisionTable, b.attendanceTable})
            QCOMPARE(count(t, QString("SELECT COUNT(*) FROM %1 WHERE KAYNO>1").arg(table)), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.decisionTable), 5);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.attendanceTable), 2);
        QVERIFY(t.messages().texts().isEmpty());

        // No gap: the next entry's first decision is 6 again.
        key(c.screen, Qt::Key_F2);
        c->addDecision();
        QCOMPARE(c->currentCard()->number()->text(), "6");
        QCOMPARE(c->currentCard()->order()->text(), "1");
    }

    // A change's cancel takes back the decisions the change added, one of
    // them stored by opening its text, and nothing else: the meeting's
    // other decisions and its attendance stay.
    void cancelledChangeTakesBackItsDecisions_data() { body_data(); }
    void cancelledChangeTakesBackItsDecisions()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        int opened = 0;
        c->setEditorOpener([&](SingleRegister &) { ++opened; });
        key(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), SingleRegister::Mode::Change);
        c->addDecision();
        typeSummary(c.screen, "Metni açılan karar");
        c->decisionText();
        QCOMPARE(opened, 1);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.decisionTable + " WHERE KARNO=6"), 1);
        c->attendance().add(1, 3);
        key(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.decisionTable + " WHERE KAYNO=1"), 5);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.decisionTable + " WHERE KARNO=6"), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.attendanceTable + " WHERE KAYNO=1"), 3);
        QCOMPARE(c->decisions().decisions().count(), 5);
        QCOMPARE(c->meetings().meetings().value("KARSAY").toInt(), 5);
    }

    // The classic register's new meeting takes its attendance rows with it
    // when cancelled; deleting a meeting takes its decisions and attendance.
    void classicCancelAndDeleteTakeTheAttendance_data() { body_data(); }
    void classicCancelAndDeleteTakeTheAttendance()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        ClassicClerk c(t.session(), b);
        c->newButton()->click();
        const int kayno = c->meetings().meetings().value("KAYNO").toInt();
        QVERIFY(kayno > 100);
        QVERIFY(c->attendance().add(kayno, 2));
        c->changeButton()->click();
        QCOMPARE(c->mode(), reg::MeetingScreen::Mode::Browse);
        QCOMPARE(count(t, QString("SELECT COUNT(*) FROM %1 WHERE KAYNO=%2")
                              .arg(b.attendanceTable)
                              .arg(kayno)),
                 0);

        t.messages().answer(true);
        c->deleteMeeting();
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.meetingTable), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.decisionTable), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM " + b.attendanceTable), 0);
    }

    // Two clerks add a decision to the same meeting: the order number the
    // program gave is replaced and told; one typed by hand is refused with
    // the focus on it.
    void orderNumbersStayUniqueInAMeeting()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        test::SecondSession other(t.copy().path(), QString::number(Year));
        Clerk a(t.session(), b);
        Clerk c(other.session, b);
        key(a.screen, Qt::Key_F4);
        key(c.screen, Qt::Key_F4);
        a->addDecision();
        typeSummary(a.screen, "Birinci katibin kararı");
        c->addDecision();
        typeSummary(c.screen, "İkinci katibin kararı");
        QCOMPARE(a->currentCard()->order()->text(), "6");
        QCOMPARE(c->currentCard()->order()->text(), "6");
        a->saveDecision();
        c->saveDecision();
        QCOMPARE(other.messages.texts(), (QStringList{reg::renumberedText("Karar", 6, 7),
                                                      reg::renumberedText("Sıra", 6, 7)}));
        QCOMPARE(t.scalar("SELECT COUNT(DISTINCT SNO) FROM MKAR WHERE KAYNO=1").toInt(), 7);

        // By hand: refused, the entry kept, the focus on the order number.
        c->addDecision();
        typeSummary(c.screen, "Elle numaralanan karar");
        QLineEdit *order = c->currentCard()->order();
        order->setFocus();
        order->selectAll();
        test::typeText(order, "3");
        c->saveDecision();
        QCOMPARE(other.messages.last(),
                 "Bu oturumun 3 sıra numaralı kararı zaten var. Başka bir sıra numarası giriniz.");
        QVERIFY(c->decisions().decisions().isEditing());
        QCOMPARE(c.mdi->window()->focusWidget(), c->currentCard()->order());
    }

    // Another connection's entry stays its own while it is connected; once
    // it is gone, opening the register tells what was found and the clerk
    // chooses: later, remove, continue.
    void leftEntryIsOfferedOnceItsClerkIsGone()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        auto other = std::make_unique<test::SecondSession>(t.copy().path(), QString::number(Year));
        auto gone = std::make_unique<Clerk>(other->session, b);
        const int kayno = beginEntryWithTwoDecisions(gone->screen);
        {
            Clerk c(t.session(), b);
            QVERIFY(t.messages().texts().isEmpty());
        }
        // The other program ends without its close routine: no cancel, no save.
        other->session.database().disconnect();
        gone.reset();
        other.reset();

        // "Sonra": nothing changes; the number it holds is told as its own.
        {
            Clerk c(t.session(), b);
            QCOMPARE(t.messages().entries().size(), 1);
            const ui::ScriptedMessages::Entry offer = t.messages().entries().first();
            QCOMPARE(offer.kind, ui::ScriptedMessages::Kind::Choice);
            QCOMPARE(offer.details, "Devam Et/Sil/Sonra");
            for (const QString &part :
                 {QString("Kayıt no: %1").arg(kayno), QString("Karar 6: İlk karar"),
                  QString("Karar 7: İkinci karar"), QString("Katılan üye sayısı: 2")})
                QVERIFY2(offer.text.contains(part), qPrintable(offer.text));
            QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
            t.messages().clear();
            key(c.screen, Qt::Key_F2);
            c->addDecision();
            typeSummary(c.screen, "Yeni karar");
            key(c.screen, Qt::Key_F2);
            QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
            QCOMPARE(t.messages().texts().size(), 1);
            QVERIFY2(t.messages().last().startsWith(
                         QString("Karar numarası 6, tamamlanmamış bir oturum kaydında "
                                 "(kayıt no %1) duruyor; yerine 8 numarası verildi.")
                             .arg(kayno)),
                     qPrintable(t.messages().last()));
        }
        QCOMPARE(count(t, QString("SELECT COUNT(*) FROM EKAR WHERE KAYNO=%1").arg(kayno)), 2);

        // "Devam Et": the register is in a new meeting's entry with it.
        t.messages().clear();
        t.messages().answerChoice(0);
        {
            Clerk c(t.session(), b);
            QCOMPARE(c->mode(), SingleRegister::Mode::New);
            QCOMPARE(c->recordLabel()->text(), QString::number(kayno));
            QCOMPARE(c->decisions().decisions().count(), 2);
            QCOMPARE(c->attendance().attendance().count(), 2);
            c->addDecision();
            QCOMPARE(c->currentCard()->number()->text(), "9");
            QCOMPARE(c->currentCard()->order()->text(), "3");
            typeSummary(c.screen, "Devam edilen kayıttaki karar");
            key(c.screen, Qt::Key_F2);
            QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        }
        QCOMPARE(count(t, QString("SELECT COUNT(*) FROM ENCUMEN WHERE KAYNO=%1").arg(kayno)), 1);
        QCOMPARE(count(t, QString("SELECT COUNT(*) FROM EKAR WHERE KAYNO=%1").arg(kayno)), 3);
        QVERIFY(reg::EntryRules(t.db(), b).leftEntries().isEmpty());
    }

    // "Sil" asks once more and removes the left entry's rows; No keeps them.
    void leftEntryIsRemovedOnlyWhenConfirmed()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        t.exec("INSERT INTO MKAR (KAYNO,KARNO,SNO,OZET) VALUES (150,6,1,'Kalan')");
        t.exec("INSERT INTO MKAT (KAYNO,UKOD) VALUES (150,1)");
        t.messages().answerChoice(1);
        t.messages().answer(false);
        {
            Clerk c(t.session(), b);
        }
        QCOMPARE(count(t, "SELECT COUNT(*) FROM MKAR WHERE KAYNO=150"), 1);
        QCOMPARE(t.messages().last(), "Kayıt no 150 olan tamamlanmamış oturum kaydı (1 karar, 1 "
                                      "katılım satırı) silinecektir. ONAYLIYORMUSUNUZ");
        t.messages().answerChoice(1);
        t.messages().answer(true);
        {
            Clerk c(t.session(), b);
        }
        QCOMPARE(count(t, "SELECT COUNT(*) FROM MKAR WHERE KAYNO=150"), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM MKAT WHERE KAYNO=150"), 0);
        QCOMPARE(count(t, "SELECT COUNT(*) FROM MKAR"), 5);
    }

    // Cancelling a continued entry takes what the earlier run stored only
    // when the clerk confirms; otherwise it stays, to be offered again.
    // Attendance an older program left under an older record number is not
    // offered at all.
    void continuedEntryIsCancelledOnlyWhenConfirmed()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        for (const QString &table : {b.meetingTable, b.decisionTable, b.attendanceTable})
            t.exec("UPDATE " + table + " SET KAYNO=10 WHERE KAYNO=1");
        t.exec("INSERT INTO EKAT (KAYNO,UKOD) VALUES (5,1)");
        t.exec("INSERT INTO EKAR (KAYNO,KARNO,SNO,OZET) VALUES (150,6,1,'Kalan')");
        for (const bool confirmed : {false, true}) {
            t.messages().clear();
            t.messages().answerChoice(0);
            Clerk c(t.session(), b);
            QCOMPARE(t.messages().entries().size(), 1);
            QVERIFY(t.messages().last().contains("Kayıt no: 150"));
            QCOMPARE(c->mode(), SingleRegister::Mode::New);
            t.messages().answer(confirmed);
            key(c.screen, Qt::Key_F4);
            QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
            QVERIFY(
                t.messages().last().startsWith("Bu oturum, yarım kalmış bir kaydın devamıdır."));
            QCOMPARE(count(t, "SELECT COUNT(*) FROM EKAR WHERE KAYNO=150"), confirmed ? 0 : 1);
        }
        QCOMPARE(count(t, "SELECT COUNT(*) FROM EKAT WHERE KAYNO=5"), 1);
    }

    // The classic committee's variant switch, reachable only during an entry,
    // settles the entry first.
    void classicSwitchSettlesTheEntry()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        ClassicClerk c(t.session(), b);
        c->newButton()->click();
        const int kayno = c->meetings().meetings().value("KAYNO").toInt();
        QVERIFY(c->attendance().add(kayno, 2));
        t.messages().answer(ui::Messages::Answer::Cancel);
        c->switchVariant();
        QVERIFY(c.screen);
        QCOMPARE(c->mode(), reg::MeetingScreen::Mode::New);
        t.messages().answer(ui::Messages::Answer::No);
        c->switchVariant();
        QTRY_VERIFY(!c.screen);
        QCOMPARE(t.session().mensek(), "1");
        QCOMPARE(count(t, QString("SELECT COUNT(*) FROM EKAT WHERE KAYNO=%1").arg(kayno)), 0);
    }

    // A program killed mid-entry (kill -9 through the shared server): while
    // it runs its entry is nobody else's; once it is dead the entry is
    // offered and continued.
    void killedClerksEntryIsRecovered()
    {
        const QString dir = qEnvironmentVariable("MIZRO_TEST_SERVER_DIR");
        if (dir.isEmpty())
            QSKIP("no test server (run through ctest)");
        QFile portFile(dir + "/port");
        QVERIFY(portFile.open(QIODevice::ReadOnly));
        const QString path = dir + "/data/ENTRIES.GDB";
        QFile::remove(path);
        {
            test::TestSession t(QString::number(Year));
            fixture(t, ui::Body::committee());
            t.db().disconnect();
            QVERIFY(QFile::copy(t.copy().path(), path));
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString database =
            "127.0.0.1/" + QString::fromLatin1(portFile.readAll()).trimmed() + ":" + path;

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MIZRO_ENTRY_CHILD", database);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QString ready;
        QTRY_VERIFY_WITH_TIMEOUT(
            (ready += QString::fromUtf8(child.readAllStandardOutput())).contains("READY"), 30000);
        const int kayno = ready.section(' ', 1, 1).trimmed().toInt();
        QVERIFY(kayno > 100);

        ui::ScriptedMessages messages;
        ui::Session session(messages);
        attach(session, database);
        const ui::Body &b = ui::Body::committee();
        {
            Clerk c(session, b);
            QVERIFY(messages.texts().isEmpty());
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        // The server lets the dead attachment go as soon as its socket closes.
        QTRY_VERIFY_WITH_TIMEOUT(!reg::EntryRules(session.database(), b).leftEntries().isEmpty(),
                                 15000);
        messages.answerChoice(0);
        Clerk c(session, b);
        QCOMPARE(messages.entries().first().kind, ui::ScriptedMessages::Kind::Choice);
        QVERIFY(messages.entries().first().text.contains("Karar 7: İkinci karar"));
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        QCOMPARE(c->decisions().decisions().count(), 2);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(db::Query(session.database(),
                           QString("SELECT COUNT(*) FROM EKAR K JOIN ENCUMEN E ON E.KAYNO=K.KAYNO "
                                   "WHERE K.KAYNO=%1")
                               .arg(kayno))
                     .scalar()
                     .toInt(),
                 2);
        session.database().disconnect();
        QFile::remove(path);
    }
};

int main(int argc, char **argv)
{
    mizro::test::initTestProcess();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString child = qEnvironmentVariable("MIZRO_ENTRY_CHILD");
    if (!child.isEmpty())
        return runChild(child);
    TestEntries tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_entries.moc"
