// The single-screen register of both bodies, driven by keys and clicks.

#include "db/dataset.h"
#include "db/query.h"
#include "db/writeguard.h"
#include "documentfixture.h"
#include "documents/decisioneditor.h"
#include "documents/documentcontainer.h"
#include "framedscreen.h"
#include "register/attendancerules.h"
#include "register/decisioncard.h"
#include "register/decisionrules.h"
#include "register/meetingrules.h"
#include "register/memberpicklist.h"
#include "register/numbering.h"
#include "register/singleregister.h"
#include "registertests.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/cardlist.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace mizro;
using reg::SingleRegister;
using test::bodyOf;
using test::typeSummary;

namespace {

// Year comes from the clock when the tests start, so the fixture's dates and the session opened on
// QString::number(Year) name the same year whenever the suite runs.
const int Year = QDate::currentDate().year();
// First and Second are 1 and 2 January; the meeting on Second is the later one, which the
// activation test expects to be current.
const QDate First(Year, 1, 1);
const QDate Second(Year, 1, 2);

// Members 1 to 3 of the year; meetings 1 and 2 of the year (decisions 1 to
// 40 on the first), and one of last year with decision 90.
void fixture(test::TestSession &t, const ui::Body &b)
{
    // test::addMembers puts in the three members of the year that the pick list later offers,
    // which is why "add all" gives an attendance count of 3.
    test::addMembers(t, b, Year);
    // :P1 to :P3 are the record number (KAYNO), the meeting number (OTRNO) and the date; time,
    // type and description are fixed, and type '1' shows as "Olağan" in the type box.
    const QString meeting =
        QString("INSERT INTO %1 (KAYNO,OTRNO,TARIH,SAAT,TUR,ACIK) VALUES (:P1,:P2,:P3,'10:00',"
                "'1','OTURUM')")
            .arg(b.meetingTable);
    // Records 1 and 2 carry meeting numbers 1 and 2 of this year, so a new meeting of the year is
    // offered number 3.
    t.exec(meeting, {1, 1, First});
    t.exec(meeting, {2, 2, Second});
    // Last year's meeting has number 9 and is left out of the year's list: the tests see two
    // meetings and are offered 3, not 10.
    t.exec(meeting, {3, 9, QDate(Year - 1, 6, 1)});
    // KARNO and SNO are both k, so decisions 1 to 40 sit on record 1 and the next decision number
    // of the year is 41; row k-1 of that meeting holds decision k.
    for (int k = 1; k <= 40; ++k)
        t.exec(QString("INSERT INTO %1 (KAYNO,KARNO,SNO,OZET) VALUES (1,:P1,:P1,'Karar')")
                   .arg(b.decisionTable),
               {k});
    // Decision 90 belongs to last year's meeting, and the tests still expect 41 as the year's next
    // number, so only this year's decisions are counted.
    t.exec(QString("INSERT INTO %1 (KAYNO,KARNO,SNO) VALUES (3,90,1)").arg(b.decisionTable));
    // With the generator at 100, the first new meeting gets record number 101, the value the
    // record label and the KAYNO=101 queries expect.
    t.exec("SET GENERATOR GEN_KAYNO TO 100");
}

using Clerk = test::FramedScreen<SingleRegister>;

// Sends the key through test::pressKey to the register itself, so the helper, not the focus,
// decides which widget receives it.
void key(SingleRegister *s, Qt::Key k)
{
    test::pressKey(s, k);
}

// Picks the named entry, such as "Ekle", from the context menu of the given widget, through
// test::chooseFromMenu.
void chooseFromMenu(QWidget *widget, const QString &entry)
{
    test::chooseFromMenu(widget, entry);
}

// Reads one value from the test database, used to check what a save really wrote rather than what
// the screen shows.
QVariant scalar(test::TestSession &t, const QString &sql)
{
    return t.scalar(sql);
}

} // namespace

// Every slot builds its own TestSession and fixture, so one test's saves never reach another; the
// slots with a _data twin run once for each body.
class TestSingleRegister : public QObject {
    Q_OBJECT
private slots:
    // Supplies the "committee" column through test::bodyRows; the _data slots forward to it so
    // QFETCH(bool, committee) finds that column.
    void body_data() { test::bodyRows(); }

    // The last meeting by date is current after activation, with "F10-Sil";
    // an earlier one hides it, and F10 then does nothing.
    void activationAndDeleteOffer_data() { body_data(); }
    // Activation makes the latest-dated meeting current (record 2); moving to an earlier one hides
    // the delete button, and F10 then asks nothing and deletes nothing.
    void activationAndDeleteOffer()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        // The object name and title come from the body, so one class serves both the committee and
        // the council.
        QCOMPARE(c->objectName(), committee ? "TFRMENC1" : "TFRMMEC1");
        QCOMPARE(c->windowTitle(), committee ? "ENCÜMEN KARARLARI" : "MECLİS KARARLARI");
        // The table holds three meetings, but this dataset holds only the year's two.
        db::DataSet &meetings = c->meetings().meetings();
        QCOMPARE(meetings.count(), 2);
        QCOMPARE(meetings.value("KAYNO").toInt(), 2);
        QVERIFY(!c->deleteButton()->isHidden());
        QCOMPARE(c->numberEdit()->text(), "2");
        QCOMPARE(c->recordLabel()->text(), "2");
        QCOMPARE(c->typeBox()->currentText(), "Olağan");
        // The header of column 3 is shortened to "Ad." for the committee and stays "Adet" for the
        // council.
        QCOMPARE(meetings.headerData(3, Qt::Horizontal).toString(), committee ? "Ad." : "Adet");
        // The committee shows four decision cards and the council five, while the variant button
        // belongs to the council and the kind box to the committee alone.
        QCOMPARE(c->cards()->visibleCards(), committee ? 4 : 5);
        QCOMPARE(c->variantButton()->isHidden(), committee);
        QCOMPARE(c->kindBox() != nullptr, committee);

        c->meetingList()->setFocus();
        // Up moves from meeting 2 to meeting 1, which loads its 40 decisions and hides the delete
        // offer.
        QTest::keyClick(c->meetingList(), Qt::Key_Up);
        QCOMPARE(meetings.value("KAYNO").toInt(), 1);
        QVERIFY(c->deleteButton()->isHidden());
        QCOMPARE(c->decisions().decisions().count(), 40);
        // With the button hidden, F10 shows no question and the meeting count stays at 3.
        key(c.screen, Qt::Key_F10);
        QVERIFY(t.messages().entries().isEmpty()); // no question: the key follows its button
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM " + b.meetingTable).toInt(), 3);
    }

    // The road of a typical meeting by keyboard: F2, members from the pick
    // list, two decisions, F2.
    void meetingWithTwoDecisions_data() { body_data(); }
    // The keyboard path of a new meeting: F2 to open, members from the pick list, two decisions,
    // F2 to save, checked down to the stored numbers.
    void meetingWithTwoDecisions()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        // F2 opens a new entry: "Kayıt" saves and "İptal" cancels, while exit, delete and the
        // meeting list are locked until the entry ends.
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        QCOMPARE(c->newButton()->text(), "Kayıt");
        QCOMPARE(c->changeButton()->text(), "İptal");
        QVERIFY(!c->exitButton()->isEnabled());
        QVERIFY(!c->deleteButton()->isEnabled());
        QVERIFY(!c->meetingList()->isEnabled());
        // Meeting number 3 follows the year's 1 and 2, and record 101 follows the generator.
        QCOMPARE(c->numberEdit()->text(), "3");
        QCOMPARE(c->recordLabel()->text(), "101");
        QCOMPARE(c->typeBox()->currentText(), "Olağan");
        QCOMPARE(c->descriptionEdit()->text(), b.defaultDescription);

        // The script replaces the modal pick list: it adds every offered member and returns 1 as
        // the dialog's result, so no window waits for a user.
        c.dialogs.setScript([](QDialog &d) {
            static_cast<reg::MemberPickList &>(d).addAll();
            return 1;
        });
        // The attendance grid's context menu opens the pick list, and the three members are added
        // to the unsaved meeting.
        chooseFromMenu(c->attendanceGrid(), "Ekle");
        QCOMPARE(c->attendance().attendance().count(), 3);

        // A fresh decision is labelled "İptal" on its delete button because it is not stored yet.
        chooseFromMenu(c->cards(), "Ekle");
        QCOMPARE(c->deleteDecisionLabel(), "İptal");
        typeSummary(c.screen, "Şehir içi yolların asfaltlanması");
        // Adding the second decision writes the first at once, under record 101, before the
        // meeting itself is saved.
        chooseFromMenu(c->currentCard()->summary(), "Ekle");
        // The first decision was written when the second was added.
        QCOMPARE(scalar(t, "SELECT OZET FROM " + b.decisionTable + " WHERE KAYNO=101").toString(),
                 "Şehir içi yolların asfaltlanması");
        typeSummary(c.screen, "İmar planı değişikliği");
        // F2 saves the meeting and the pending second decision, returns to browsing and restores
        // the button captions.
        key(c.screen, Qt::Key_F2);

        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(c->newButton()->text(), "Yeni Oturum");
        QCOMPARE(c->changeButton()->text(), "Değiştir");
        // The attendance context menu is attached only while an entry is open.
        QVERIFY(!c->attendanceMenuAttached());
        QVERIFY(t.messages().entries().isEmpty());
        db::DataSet &meetings = c->meetings().meetings();
        QCOMPARE(meetings.value("KAYNO").toInt(), 101);
        // KARSAY holds the meeting's decision count, 2 here.
        QCOMPARE(meetings.value("KARSAY").toInt(), 2);
        QVERIFY(!c->deleteButton()->isHidden());
        QCOMPARE(scalar(t, "SELECT OTRNO FROM " + b.meetingTable + " WHERE KAYNO=101").toInt(), 3);
        // Ordered by SNO: the numbers run on from the year's 40 as 41 and 42, SNO starts again at
        // 1 within the meeting, and each decision carries today's date.
        db::Query q(t.db(), "SELECT KARNO, SNO, TARIH, OZET FROM " + b.decisionTable +
                                " WHERE KAYNO=101 ORDER BY SNO");
        q.exec();
        const QStringList summaries{"Şehir içi yolların asfaltlanması", "İmar planı değişikliği"};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 41 + i);
            QCOMPARE(q.value(1).toInt(), 1 + i);
            QCOMPARE(q.value(2).toDate(), QDate::currentDate());
            QCOMPARE(q.value(3).toString(), summaries[i]);
        }
        // Exactly two decisions were stored; a third row would mean the first was written twice.
        QVERIFY(!q.next());
    }

    // The checks keep the entry open and put the focus on the field.
    void checksKeepTheEntry_data() { body_data(); }
    // A failed check keeps the mode and moves the focus to the field at fault, first on a new
    // meeting and then on a change.
    void checksKeepTheEntry()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F2);
        // Emptying the time box makes F2 refuse with "Oturum Saati Boş Olamaz..!"; the entry stays
        // New and the focus lands on the time box.
        c->timeEdit()->setFocus();
        c->timeEdit()->selectAll();
        QTest::keyClick(c->timeEdit(), Qt::Key_Delete);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(t.messages().last(), "Oturum Saati Boş Olamaz..!");
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        QCOMPARE(QApplication::focusWidget(), c->timeEdit());
        // F4 cancels the new meeting, and the list keeps its two meetings.
        key(c.screen, Qt::Key_F4); // cancel
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(c->meetings().meetings().count(), 2);

        // F4, "Ekle", an empty summary, F2: the summary is asked for.
        t.messages().clear();
        // F4 opens the current meeting, record 2, for change.
        key(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), SingleRegister::Mode::Change);
        // A decision with an empty summary blocks the save: the mode stays Change and the focus
        // goes to the summary.
        c->addDecision();
        key(c.screen, Qt::Key_F2);
        QCOMPARE(t.messages().last(), "Karar Özetini Giriniz..!");
        QCOMPARE(c->mode(), SingleRegister::Mode::Change);
        QCOMPARE(QApplication::focusWidget(), c->currentCard()->summary());
    }

    // A save the database refuses keeps the mode and the typing; the
    // meeting and its pending decision go in together or not at all.
    void refusedSaveKeepsTheEntry_data() { body_data(); }
    // When the database refuses the decision's insert, nothing of the meeting is stored either,
    // and everything typed stays on screen for a second try.
    void refusedSaveKeepsTheEntry()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F2);
        c->descriptionEdit()->setFocus();
        c->descriptionEdit()->selectAll();
        // The description was selected first, so the typing replaces the default text.
        test::typeText(c->descriptionEdit(), "BÜTÇE GÖRÜŞMESİ");
        c->addDecision();
        typeSummary(c.screen, "Bütçe kabulü");
        // A decision number nobody may hold: the decision's insert fails.
        c->currentCard()->number()->setFocus();
        c->currentCard()->number()->selectAll();
        QTest::keyClick(c->currentCard()->number(), Qt::Key_Backspace);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(t.messages().entries().size(), 1);
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        QCOMPARE(c->newButton()->text(), "Kayıt");
        QCOMPARE(c->descriptionEdit()->text(), "BÜTÇE GÖRÜŞMESİ");
        QCOMPARE(c->currentCard()->summary()->toPlainText(), "Bütçe kabulü");
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM " + b.meetingTable + " WHERE KAYNO=101").toInt(),
                 0);

        // A meeting number of the year typed by hand is refused the same way.
        test::typeText(c->currentCard()->number(), "41");
        // Meeting number 2 already exists this year, so the save is refused by name and the focus
        // returns to the number box.
        c->numberEdit()->setFocus();
        c->numberEdit()->selectAll();
        test::typeText(c->numberEdit(), "2");
        key(c.screen, Qt::Key_F2);
        QVERIFY(t.messages().last().contains("2 numaralı bir oturum zaten var"));
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        QCOMPARE(QApplication::focusWidget(), c->numberEdit());

        // With 3 typed the save passes, and the stored row shows both the edited description and
        // decision 41.
        c->numberEdit()->selectAll();
        test::typeText(c->numberEdit(), "3");
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(scalar(t, "SELECT ACIK FROM " + b.meetingTable + " WHERE KAYNO=101").toString(),
                 "BÜTÇE GÖRÜŞMESİ");
        QCOMPARE(scalar(t, "SELECT KARNO FROM " + b.decisionTable + " WHERE KAYNO=101").toInt(),
                 41);
    }

    // Two clerks enter a meeting of the same body at once: the second save
    // takes the next free numbers and says so.
    void numbersStayUniqueForTwoClerks_data() { body_data(); }
    // Two clerks working at once both start with meeting 3 and decision 41; the stored records end
    // up with distinct numbers and each renumbering is reported.
    void numbersStayUniqueForTwoClerks()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // A second session is opened on the path from t.copy(); the counts at the end, read
        // through t, include both clerks' records.
        test::SecondSession other(t.copy().path(), QString::number(Year));
        Clerk a(t.session(), b);
        Clerk c(other.session, b);
        key(a.screen, Qt::Key_F2);
        key(c.screen, Qt::Key_F2);
        // Neither entry is saved yet, so both screens offer meeting number 3.
        QCOMPARE(a->numberEdit()->text(), "3");
        QCOMPARE(c->numberEdit()->text(), "3");
        a->addDecision();
        typeSummary(a.screen, "Birinci katibin kararı");
        c->addDecision();
        typeSummary(c.screen, "İkinci katibin kararı");
        // The second clerk's second addition writes his first decision, so decision 41 is stored
        // before the first clerk saves.
        c->addDecision(); // the second clerk's first decision is written now
        typeSummary(c.screen, "İkinci katibin ikinci kararı");
        QCOMPARE(other.messages.entries().size(), 0);
        // The first clerk's save finds 41 taken and stores 42 with one message; meeting 3 is still
        // free, so it is not renumbered.
        key(a.screen, Qt::Key_F2);
        QCOMPARE(a->mode(), SingleRegister::Mode::Browse);
        // The first clerk's decision 41 is taken; the second clerk's 41 was
        // stored first, so the first clerk's is the one renumbered.
        QCOMPARE(t.messages().texts(), QStringList{reg::renumberedText("Karar", 41, 42)});
        // The second clerk gets meeting 4 and moves his pending decision from 42 to 43, so the
        // three new decisions are 41, 42 and 43.
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(other.messages.texts(), (QStringList{reg::renumberedText("Oturum", 3, 4),
                                                      reg::renumberedText("Karar", 42, 43)}));
        // Records above 100 are the two new meetings: two distinct meeting numbers and three
        // distinct decision numbers.
        QCOMPARE(
            scalar(t, "SELECT COUNT(DISTINCT OTRNO) FROM " + b.meetingTable + " WHERE KAYNO > 100")
                .toInt(),
            2);
        QCOMPARE(
            scalar(t, "SELECT COUNT(DISTINCT KARNO) FROM " + b.decisionTable + " WHERE KAYNO > 100")
                .toInt(),
            3);
    }

    // While another clerk's save holds the numbering, a save waits; when
    // the wait runs out it is refused with the entry kept.
    void saveWaitsForAnotherClerk()
    {
        // Another session that holds the numbering makes a save wait and then fail with a detailed
        // message, the entry still open.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        test::SecondSession other(t.copy().path(), QString::number(Year));
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F2);
        {
            // The guard and the numbering lock live only inside this block, so the F2 inside meets
            // the lock and the F2 after it does not.
            db::WriteGuard held(other.session.database());
            reg::lockNumbering(other.session.database());
            key(c.screen, Qt::Key_F2);
        }
        QCOMPARE(t.messages().entries().size(), 1);
        QVERIFY(!t.messages().entries()[0].details.isEmpty());
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        // With the lock released, the same F2 now saves.
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
    }

    // The document kind goes only to the decision it was chosen for.
    void documentKindFollowsTheChoice()
    {
        // The document kind belongs to a single decision: changing it for 39 and then moving on
        // stores it for 39 without passing it to 40.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // ETUR 'D' on decisions 39 and 40 shows as "Dilekçe" in the kind box.
        t.exec("UPDATE EKAR SET ETUR='D' WHERE KARNO IN (39, 40)");
        Clerk c(t.session(), b);
        c->meetingList()->setFocus();
        QTest::keyClick(c->meetingList(), Qt::Key_Up); // the meeting of decisions 1 to 40
        key(c.screen, Qt::Key_F4);
        db::DataSet &d = c->decisions().decisions();
        // Row 38 is decision 39, since row k-1 holds decision k.
        d.setCurrentRow(38);
        QCOMPARE(c->kindBox()->currentText(), "Dilekçe");
        c->kindBox()->setFocus();
        QTest::keyClick(c->kindBox(), Qt::Key_Up); // "Evrak"
        QCOMPARE(c->kindBox()->currentText(), "Evrak");
        c->cards()->setFocus();
        // Moving to decision 40 stores 39 with 'E' and shows 40's own "Dilekçe" again.
        QTest::keyClick(c->cards(), Qt::Key_Down); // decision 40: stores 39
        QCOMPARE(c->kindBox()->currentText(), "Dilekçe");
        // typeSummary appends to the existing "Karar", which the stored "Karar değişti" bears out.
        typeSummary(c.screen, " değişti");
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(scalar(t, "SELECT ETUR FROM EKAR WHERE KARNO=39").toString(), "E");
        QCOMPARE(scalar(t, "SELECT ETUR FROM EKAR WHERE KARNO=40").toString(), "D");
        QCOMPARE(scalar(t, "SELECT OZET FROM EKAR WHERE KARNO=40").toString(), "Karar değişti");
        // Decision 1 was never touched, so its ETUR stays NULL and is not filled in by the save.
        QVERIFY(scalar(t, "SELECT ETUR FROM EKAR WHERE KARNO=1").isNull());
    }

    // Esc does nothing during an entry, and an activation leaves it open.
    void entryOutlivesEscAndActivation()
    {
        // Esc does not close the register during a new entry, and leaving the window and coming
        // back keeps the entry and its typing.
        const ui::Body &b = ui::Body::council();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F2);
        c->descriptionEdit()->setFocus();
        c->descriptionEdit()->selectAll();
        test::typeText(c->descriptionEdit(), "YAZILAN");
        // c.screen is a QPointer; had Esc closed the window, it would now be null.
        key(c.screen, Qt::Key_Escape);
        QVERIFY(c.screen);
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        // Another child window, then back to the register.
        QMdiSubWindow *other = c.mdi->addSubWindow(new QLabel("başka"));
        other->show();
        c.mdi->setActiveSubWindow(other);
        c.mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
        QApplication::processEvents();
        QCOMPARE(c->mode(), SingleRegister::Mode::New);
        QVERIFY(c->attendanceMenuAttached());
        QCOMPARE(c->descriptionEdit()->text(), "YAZILAN");
        QCOMPARE(c->meetings().meetings().state(), db::DataSet::State::Insert);
        // F4 ends the entry, after which Esc closes the window; QTRY_VERIFY keeps polling until
        // the deferred delete clears the pointer.
        key(c.screen, Qt::Key_F4);
        key(c.screen, Qt::Key_Escape);
        QTRY_VERIFY(!c.screen);
    }

    // F4 on a new meeting with the focus in a decision's summary: nothing
    // of the meeting is stored (the list taking the focus must not move).
    void cancelledNewMeetingLeavesNothing_data() { body_data(); }
    // Cancelling a new meeting with the focus in a decision's summary stores nothing and returns
    // to the former current meeting.
    void cancelledNewMeetingLeavesNothing()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F2);
        c->addDecision();
        typeSummary(c.screen, "Vazgeçilen karar");
        key(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        // The table still holds three meetings, the fixture's own.
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM " + b.meetingTable).toInt(), 3);
        QCOMPARE(c->meetings().meetings().count(), 2);
        QCOMPARE(c->meetings().meetings().value("KAYNO").toInt(), 2);
        QCOMPARE(c->newButton()->text(), "Yeni Oturum");
    }

    // The council's cancel leaves its added decision pending; the next
    // change saves it.
    void councilCancelKeepsTheDecision()
    {
        // Cancelling a change keeps the council's added decision pending on screen; the next
        // change and save write it to MKAR under record 2.
        const ui::Body &b = ui::Body::council();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F4);
        c->addDecision();
        typeSummary(c.screen, "Bekleyen karar");
        key(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QVERIFY(c->decisions().decisions().isEditing());
        QCOMPARE(c->currentCard()->summary()->toPlainText(), "Bekleyen karar");
        key(c.screen, Qt::Key_F4);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(scalar(t, "SELECT OZET FROM MKAR WHERE KAYNO=2").toString(), "Bekleyen karar");

        // The committee's cancel drops it.
        test::TestSession u(QString::number(Year));
        fixture(u, ui::Body::committee());
        Clerk e(u.session(), ui::Body::committee());
        key(e.screen, Qt::Key_F4);
        e->addDecision();
        typeSummary(e.screen, "Düşen karar");
        key(e.screen, Qt::Key_F4);
        QVERIFY(!e->decisions().decisions().isEditing());
        QCOMPARE(e->decisions().decisions().count(), 0);
        QCOMPARE(scalar(u, "SELECT COUNT(*) FROM EKAR WHERE KAYNO=2").toInt(), 0);
    }

    // "Karar Metni" opens the body's editor on the card's decision; a
    // template merged and edited there reaches the database with the entry's
    // save (the committee's) or at once (the council's). A cancelled editor
    // leaves the stored document as it was.
    void documentEditorFromTheCard_data() { body_data(); }
    // The card's text button opens the body's decision editor; the committee's merged text reaches
    // the database with F2, and a cancelled editor leaves the stored bytes unchanged.
    void documentEditorFromTheCard()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // The template carries the [KARNO] and [OZET] placeholders; the assertions show them
        // replaced by 41 and the summary.
        test::MeetingFixture::addTemplate(t, 1, committee ? "E" : "M", "Şablon",
                                          "<p>Karar [KARNO]: [OZET]</p>");
        Clerk c(t.session(), b);
        int shown = 0;
        // Dialogs other than the decision editor are rejected; QCOMPARE returns from a void
        // function, so it runs inside a void lambda within this int-returning script.
        c.dialogs.setScript([&](QDialog &d) {
            ++shown;
            auto *editor = qobject_cast<documents::DecisionEditor *>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            [&] {
                QCOMPARE(editor->objectName(), committee ? "TFRMENCKAR1" : "TFRMMECKAR1");
            }();
            QTextEdit *edit = editor->container()->editor();
            // The first opening answers yes, merges the first template, appends " Oybirliği." and
            // saves; the second merges again and cancels.
            if (shown == 1) {
                t.messages().answer(true);
                editor->popupClick(editor->templateMenu()->actions().value(0));
                edit->moveCursor(QTextCursor::End);
                test::typeText(edit, " Oybirliği.");
                editor->saveButton()->click();
            } else {
                t.messages().answer(true);
                editor->popupClick(editor->templateMenu()->actions().value(0));
                editor->cancelButton()->click();
            }
            // Returning the editor's own result passes its accept or reject on to the register.
            return editor->result();
        });
        // Meeting 2 has no decisions in the fixture, so the one added to it gets 41, after the
        // year's 1 to 40.
        const QString stored =
            QString("SELECT KARAR FROM %1 WHERE KAYNO=2 AND KARNO=41").arg(b.decisionTable);
        key(c.screen, Qt::Key_F4);
        c->addDecision();
        typeSummary(c.screen, "Yol yapımı");
        c->currentCard()->textButton()->click();
        QCOMPARE(shown, 1);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        const QByteArray saved = scalar(t, stored).toByteArray();
        // The stored document, turned to plain text, shows both placeholders filled and the
        // appended words after them.
        QCOMPARE(test::MeetingFixture::plainText(saved), "Karar 41: Yol yapımı Oybirliği.");

        key(c.screen, Qt::Key_F4);
        c->currentCard()->textButton()->click();
        QCOMPARE(shown, 2);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        // After the cancelled edit and F2, the stored bytes equal the first save exactly.
        QCOMPARE(scalar(t, stored).toByteArray(), saved);
    }

    // "Karar Metni" stores the decision, and opens the editor only for a
    // decision with a number. The delete button's first click after an
    // addition takes the addition back.
    void decisionButtons()
    {
        // The text button stores the decision and opens the editor only when the number is not 0;
        // the delete button's first click takes an addition back, and the next deletes after a
        // confirmation.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        int opened = 0;
        // The opener is replaced by a counter, so no real editor opens and every request can be
        // counted.
        c->setEditorOpener([&](SingleRegister &) { ++opened; });
        key(c.screen, Qt::Key_F4);
        c->addDecision();
        typeSummary(c.screen, "Sıfır numaralı");
        c->currentCard()->number()->setFocus();
        c->currentCard()->number()->selectAll();
        // With number 0, the click stores the summary under KARNO 0 but does not call the opener.
        test::typeText(c->currentCard()->number(), "0");
        c->currentCard()->textButton()->click();
        QCOMPARE(scalar(t, "SELECT OZET FROM EKAR WHERE KARNO=0").toString(), "Sıfır numaralı");
        QCOMPARE(opened, 0);
        c->addDecision();
        // The next addition is numbered 42, and its text-button click both opens the editor and
        // stores the row.
        QCOMPARE(c->currentCard()->number()->text(), "42");
        c->currentCard()->textButton()->click();
        QCOMPARE(opened, 1);
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM EKAR WHERE KARNO=42").toInt(), 1);

        c->addDecision();
        QCOMPARE(c->deleteDecisionLabel(), "İptal");
        // The first click takes back the unstored addition and turns the label to "Karar Sil",
        // leaving the two stored decisions, 0 and 42.
        c->currentCard()->deleteButton()->click();
        QCOMPARE(c->deleteDecisionLabel(), "Karar Sil");
        QCOMPARE(c->decisions().decisions().count(), 2);
        // After the yes is prepared, the second click asks for confirmation and deletes one
        // decision, so meeting 2 keeps one.
        t.messages().answer(true);
        c->currentCard()->deleteButton()->click();
        QCOMPARE(t.messages().last(), "BU KARAR SİLİNECEKTİR. ONAYLIYORMUSUNUZ");
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM EKAR WHERE KAYNO=2").toInt(), 1);
    }

    // Decision numbers: a leftover of another year's cancelled entry takes
    // nothing from this year; a number typed by hand that is taken is
    // refused, not replaced.
    void decisionNumbersOfTheYearOnly()
    {
        // Decision numbers are counted within the year, and a taken number typed by hand is
        // refused instead of being replaced.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // Decisions whose meeting was never stored: one of last year, one of
        // this year.
        t.exec("INSERT INTO EKAR (KAYNO,KARNO,SNO,TARIH) VALUES (50,41,1,:P1)",
               {QDate(Year - 1, 3, 1)});
        t.exec("INSERT INTO EKAR (KAYNO,KARNO,SNO,TARIH) VALUES (51,300,1,:P1)",
               {QDate(Year - 1, 3, 2)});
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F4);
        c->addDecision();
        typeSummary(c.screen, "Yılın kırk birinci kararı");
        c->saveDecision();
        QVERIFY(t.messages().entries().isEmpty());
        QCOMPARE(scalar(t, "SELECT OZET FROM EKAR WHERE KAYNO=2 AND KARNO=41").toString(),
                 "Yılın kırk birinci kararı");

        c->addDecision();
        typeSummary(c.screen, "Elle numaralanan");
        c->currentCard()->number()->setFocus();
        c->currentCard()->number()->selectAll();
        // Decision 7 is on meeting 1, so the save is refused by name; the number box keeps 7 and
        // no second KARNO 7 row appears.
        test::typeText(c->currentCard()->number(), "7");
        c->saveDecision();
        QCOMPARE(t.messages().entries().size(), 1);
        QVERIFY(t.messages().last().contains("7 numaralı kararı zaten var"));
        QVERIFY(c->decisions().decisions().isEditing());
        QCOMPARE(c->currentCard()->number()->text(), "7");
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM EKAR WHERE KARNO=7").toInt(), 1);
    }

    // The committee's buttons under a real mouse: "İptal" takes the addition
    // back, not stores it first; a click on the card's own face stores it.
    void committeeCardClicks()
    {
        // Real mouse clicks: "İptal" discards the addition without writing it, and a click on the
        // card's face stores the decision.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F4);
        c->addDecision();
        typeSummary(c.screen, "Vazgeçilecek");
        QToolButton *cancel = c->currentCard()->deleteButton();
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(c->deleteDecisionLabel(), "Karar Sil");
        QCOMPARE(scalar(t, "SELECT COUNT(*) FROM EKAR WHERE KAYNO=2").toInt(), 0);
        QCOMPARE(c->decisions().decisions().count(), 0);

        c->addDecision();
        typeSummary(c.screen, "Kartın üstüne tıklanan");
        // The click at (2, 2) lands on the card's own face, not on a child control, and it ends
        // editing by storing the summary.
        QTest::mouseClick(c->currentCard(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!c->decisions().decisions().isEditing());
        QCOMPARE(scalar(t, "SELECT OZET FROM EKAR WHERE KAYNO=2").toString(),
                 "Kartın üstüne tıklanan");
    }

    // A paper number too big for its column is the database's to refuse, and
    // a date that is none is told, never stored as empty.
    void decisionParticularsAreReadOrRefused()
    {
        // An impossible paper date is refused with the focus kept on its box; a valid date and a
        // paper number of 2147483647 are stored as typed.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F4);
        c->addDecision();
        typeSummary(c.screen, "Evraklı karar");
        auto *date = c->findChild<QLineEdit *>("EVTAR");
        date->setFocus();
        date->home(false);
        // Digits typed from the start of the box give day 31 of month 02 in the current year,
        // which is no date.
        test::typeText(date, "3102");
        test::typeText(date, QString::number(Year));
        c->saveDecision();
        QCOMPARE(t.messages().last(), "Geçerli bir tarih giriniz (gün/ay/yıl).");
        QCOMPARE(QApplication::focusWidget(), date);
        QVERIFY(c->decisions().decisions().isEditing());
        date->selectAll();
        // 28 February of the year passes and is read back as QDate(Year, 2, 28).
        test::typeText(date, "2802" + QString::number(Year));
        auto *number = c->findChild<QLineEdit *>("EVSAY");
        number->setFocus();
        test::typeText(number, "2147483647");
        t.messages().clear();
        c->saveDecision();
        QVERIFY(t.messages().entries().isEmpty());
        // 2147483647, the largest signed 32-bit value, is read back as a 64-bit number so that the
        // comparison cannot overflow.
        QCOMPARE(scalar(t, "SELECT EVSAY FROM EKAR WHERE KAYNO=2").toLongLong(), 2147483647LL);
        QCOMPARE(scalar(t, "SELECT EVTAR FROM EKAR WHERE KAYNO=2").toDate(), QDate(Year, 2, 28));
    }

    // Record numbers past what the column holds: refused, still browsing.
    void recordNumbersRunOut()
    {
        // With the generator at 32767, F2 fails before any entry opens: the screen stays browsing,
        // the message names 32767 and the list keeps two meetings.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        t.exec("SET GENERATOR GEN_KAYNO TO 32767");
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), SingleRegister::Mode::Browse);
        QVERIFY(t.messages().last().contains("32767"));
        QCOMPARE(c->meetings().meetings().count(), 2);
        QCOMPARE(c->newButton()->text(), "F2-Yeni Oturum");
    }

    // The council's switch goes to the classic register and closes; the
    // committee's close box only puts the window aside.
    void variantSwitchAndCloseBox()
    {
        // The council's variant button sets mensek to "0" and closes its window; the committee's
        // close box only minimises the sub-window and closes its meetings until the next
        // activation.
        test::TestSession t(QString::number(Year));
        // Both bodies' fixtures go into one session, so each register finds its own meetings.
        fixture(t, ui::Body::council());
        fixture(t, ui::Body::committee());
        Clerk m(t.session(), ui::Body::council());
        m->variantButton()->click();
        QCOMPARE(t.session().mensek(), "0");
        QTRY_VERIFY(!m.screen);

        // mensek is set back to "1" before the committee's register is created.
        t.session().setMensek("1");
        Clerk e(t.session(), ui::Body::committee());
        auto *sub = qobject_cast<QMdiSubWindow *>(e->parentWidget());
        // After the close, the screen survives minimised with its meetings dataset closed;
        // activating it again reopens the dataset with two meetings.
        sub->close();
        QApplication::processEvents();
        QVERIFY(e.screen);
        QVERIFY(sub->isMinimized());
        QVERIFY(!e->meetings().meetings().isOpen());
        sub->showNormal();
        QMdiSubWindow *other = e.mdi->addSubWindow(new QLabel("başka"));
        other->show();
        e.mdi->setActiveSubWindow(other);
        e.mdi->setActiveSubWindow(sub);
        QApplication::processEvents();
        QCOMPARE(e->meetings().meetings().count(), 2);
    }

    // A meeting with 300 decisions: four cards, bound to the rows in view.
    void longDecisionList()
    {
        // With 300 decisions on meeting 2, only four cards exist and they follow the rows in view.
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // k runs from 100 to 399, which puts rows 0 to 299 on meeting 2, with row r holding
        // decision r+100.
        for (int k = 100; k < 400; ++k)
            t.exec("INSERT INTO EKAR (KAYNO,KARNO,SNO,OZET) VALUES (2,:P1,:P1,'Karar')", {k});
        Clerk c(t.session(), b);
        key(c.screen, Qt::Key_F4);
        ui::CardList *cards = c->cards();
        QCOMPARE(cards->visibleCards(), 4);
        cards->setFocus();
        // End moves to row 299; the window then starts at 296, so the four cards show rows 296 to
        // 299 and the last card holds decision 399.
        QTest::keyClick(cards, Qt::Key_End);
        QCOMPARE(c->decisions().decisions().currentRow(), 299);
        QCOMPARE(cards->firstRow(), 296);
        QCOMPARE(c->currentCard(), cards->card(3));
        QCOMPARE(c->currentCard()->number()->text(), "399");
        // PageUp moves back four rows, one card's worth each, to row 295, which becomes the first
        // card.
        QTest::keyClick(cards, Qt::Key_PageUp);
        QCOMPARE(c->decisions().decisions().currentRow(), 295);
        QCOMPARE(c->currentCard(), cards->card(0));
    }
};

// The test class is declared in this .cpp file, so its moc output is included here for Q_OBJECT to
// link.
MIZRO_TEST_MAIN(TestSingleRegister)
#include "tst_singleregister.moc"
