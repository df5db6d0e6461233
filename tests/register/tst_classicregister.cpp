// The classic register of both bodies and its decision list, driven by
// clicks, keys and context menus.

#include "db/dataset.h"
#include "documentfixture.h"
#include "documents/documentcontainer.h"
#include "framedscreen.h"
#include "register/attendancerules.h"
#include "register/classicdecisionlist.h"
#include "register/classiceditor.h"
#include "register/classicregister.h"
#include "register/decisionrules.h"
#include "register/meetingrules.h"
#include "register/memberpicklist.h"
#include "register/registerparts.h"
#include "registertests.h"
#include "testsupport.h"
#include "ui/body.h"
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
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

using namespace mizro;
using reg::ClassicDecisionList;
using reg::ClassicRegister;
using test::bodyOf;

namespace {

// Read once at load; the fixture dates and each session's working year use it, so the registers
// see the data as this year's.
const int Year = QDate::currentDate().year();

// Members 1 to 3 of the year; meeting 1 (record 5) with decisions 7 and 8,
// each with its document, and department 4 on decision 7.
void fixture(test::TestSession &t, const ui::Body &b)
{
    test::addMembers(t, b, Year);
    // Meeting 1 gets record number 5, which the decision list later reports as its record number.
    t.exec(QString("INSERT INTO %1 (KAYNO,OTRNO,TARIH,SAAT,TUR,ACIK) VALUES (5,1,:P1,'10:00',"
                   "'1','OTURUM')")
               .arg(b.meetingTable),
           {QDate(Year, 1, 5)});
    // Department code 4's name is what the committee's decision list shows in its third column.
    t.exec("INSERT INTO BIRIM (BIRKOD,BIRIMADI) VALUES ('4','Fen İşleri Müdürlüğü')");
    // Decisions 7 and 8 take order numbers k - 6, so 1 and 2; their texts are "<p>Metin 7</p>" and
    // "<p>Metin 8</p>", which the list's view shows as plain "Metin 7" and "Metin 8".
    for (int k : {7, 8})
        t.exec(QString("INSERT INTO %1 (KAYNO,KARNO,SNO,OZET,KARAR) VALUES (5,:P1,:P2,'Karar',"
                       ":P3)")
                   .arg(b.decisionTable),
               {k, k - 6, test::MeetingFixture::storedValue(QString("<p>Metin %1</p>").arg(k))});
    // The update names EKAR directly, so it runs only for a body whose decisions carry document
    // particulars.
    if (b.documentParticulars)
        t.exec("UPDATE EKAR SET BKOD=4 WHERE KARNO=7");
    // Record numbers drawn after this start above 100, clear of the fixture's record 5.
    t.exec("SET GENERATOR GEN_KAYNO TO 100");
}

using Clerk = test::FramedScreen<ClassicRegister>;

// Plain text of the list's view for the current decision; an empty string when the view has no
// document, so a comparison fails rather than dereferencing null.
QString viewText(ClassicDecisionList &list)
{
    const QTextDocument *doc = list.view()->document();
    return doc ? doc->toPlainText() : QString();
}

} // namespace

class TestClassicRegister : public QObject {
    Q_OBJECT

private slots:
    // Two rows shared by every *_data slot; the row names are the object names the committee
    // (true) and council (false) screens must carry.
    void body_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::newRow("TFRMENC") << true;
        QTest::newRow("TFRMMEC") << false;
    }

    // The first meeting of an empty year is number 1, and its record number
    // is drawn as the entry begins: members added before the save belong to
    // it, and the next entry starts with nobody.
    void firstMeetingOfAnEmptyYear_data() { body_data(); }
    // No meeting is inserted, so the year is empty and the first meeting number must come out as
    // 1.
    void firstMeetingOfAnEmptyYear()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        for (int u = 1; u <= 2; ++u)
            t.exec(QString("INSERT INTO %1 (YIL,UKOD,ADSOY,UNVANI,DUR) VALUES (:P1,:P2,'Üye "
                           "%2','Üye','A')")
                       .arg(b.memberTable)
                       .arg(u),
                   {Year, u});
        // The next drawn record number is 41, the value the record label and the saved rows are
        // checked against.
        t.exec("SET GENERATOR GEN_KAYNO TO 40");
        Clerk c(t.session(), b);
        QCOMPARE(c->objectName(), committee ? "TFRMENC" : "TFRMMEC");
        // Before any entry, the particulars stay disabled and the attendance panel has no context
        // menu to add members.
        QVERIFY(!c->particulars()->isEnabled());
        QVERIFY(!c->attendancePanel()->menuAttached());
        c->newButton()->click();
        QCOMPARE(c->mode(), ClassicRegister::Mode::New);
        QCOMPARE(c->numberEdit()->text(), "1");
        QCOMPARE(c->recordLabel()->text(), "41");
        QCOMPARE(c->typeBox()->currentText(), "Olağan");
        QCOMPARE(c->newButton()->text(), "Kayıt");
        QCOMPARE(c->changeButton()->text(), "İptal");
        // During an entry only the save and cancel buttons may act; the others and the meeting
        // list are locked.
        for (QPushButton *other : {c->decisionsButtonWidget(), c->exitButton(), c->deleteButton()})
            QVERIFY(!other->isEnabled());
        QVERIFY(!c->meetingList()->isEnabled());

        // The member pick list is answered by adding every member and accepting with 1, so both
        // year members join the attendance.
        c.dialogs.setScript([](QDialog &d) {
            static_cast<reg::MemberPickList &>(d).addAll();
            return 1;
        });
        test::chooseFromMenu(c->attendancePanel()->grid(), "Ekle");
        QCOMPARE(c->attendance().attendance().count(), 2);
        // The first button reads "Kayıt" during the entry, so this click saves.
        c->newButton()->click();
        QCOMPARE(c->mode(), ClassicRegister::Mode::Browse);
        QCOMPARE(c->newButton()->text(), "Yeni Oturum");
        QCOMPARE(c->changeButton()->text(), "Değiştir");
        // Attendance rows were written under 41, drawn when the entry began, and none under 0.
        QCOMPARE(t.scalar("SELECT KAYNO FROM " + b.meetingTable + " WHERE OTRNO=1").toInt(), 41);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM " + b.attendanceTable + " WHERE KAYNO=41").toInt(),
                 2);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM " + b.attendanceTable + " WHERE KAYNO=0").toInt(),
                 0);

        // A second entry numbers itself 2 and starts with no attendance; its cancel returns to
        // meeting 1, whose two members show again.
        c->newButton()->click();
        QCOMPARE(c->numberEdit()->text(), "2");
        QCOMPARE(c->attendance().attendance().count(), 0);
        c->changeButton()->click();
        QCOMPARE(c->mode(), ClassicRegister::Mode::Browse);
        QCOMPARE(c->attendance().attendance().count(), 2);
    }

    // "Kayıt" checks the time, then the type; the entry stays open on a
    // failure, with the focus on the field.
    void checksKeepTheEntry_data() { body_data(); }
    void checksKeepTheEntry()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        c->changeButton()->click();
        QCOMPARE(c->mode(), ClassicRegister::Mode::Change);
        c->timeEdit()->setFocus();
        c->timeEdit()->selectAll();
        // Both the time and the type are emptied, so the first save must fail on the time, the
        // first of the two checks.
        QTest::keyClick(c->timeEdit(), Qt::Key_Delete);
        c->typeBox()->setCurrentIndex(-1);
        c->newButton()->click();
        QCOMPARE(t.messages().last(), "Oturum Saati Boş Olamaz..!");
        QCOMPARE(c->mode(), ClassicRegister::Mode::Change);
        QCOMPARE(QApplication::focusWidget(), c->timeEdit());
        // Typing "1130" into the time field is stored as 11:30, as the last check shows.
        test::typeText(c->timeEdit(), "1130");
        c->newButton()->click();
        QCOMPARE(t.messages().last(), "Oturum Türü Boş Olamaz..!");
        QCOMPARE(c->mode(), ClassicRegister::Mode::Change);
        c->typeBox()->setCurrentIndex(1);
        // setCurrentIndex emits no activated signal, so it is emitted by hand to make the register
        // react as to a user's choice.
        emit c->typeBox()->activated(1);
        c->newButton()->click();
        QCOMPARE(c->mode(), ClassicRegister::Mode::Browse);
        // Type index 1 is stored as TUR "2".
        QCOMPARE(t.scalar("SELECT TUR FROM " + b.meetingTable + " WHERE KAYNO=5").toString(), "2");
        QCOMPARE(t.scalar("SELECT SAAT FROM " + b.meetingTable + " WHERE KAYNO=5").toTime(),
                 QTime(11, 30));
    }

    // The committee's switch lies in the particulars: usable only during an
    // entry. The council's is always there. Either writes MENSEK and closes.
    void variantSwitch_data() { body_data(); }
    void variantSwitch()
    {
        QFETCH(bool, committee);
        test::TestSession t(QString::number(Year));
        fixture(t, bodyOf(committee));
        // Start from "0" so that a switch is seen as MENSEK turning to "1".
        t.session().setMensek("0");
        Clerk c(t.session(), bodyOf(committee));
        QCOMPARE(c->variantButton()->isEnabled(), !committee);
        if (committee) {
            // Clicking a disabled button does nothing: MENSEK stays "0" outside an entry.
            QTest::mouseClick(c->variantButton(), Qt::LeftButton);
            QCOMPARE(t.session().mensek(), "0");
            c->newButton()->click();
            QVERIFY(c->variantButton()->isEnabled());
        }
        QTest::mouseClick(c->variantButton(), Qt::LeftButton);
        QCOMPARE(t.session().mensek(), "1");
        // The screen is deleted later, so deferred deletions are flushed before the guarded
        // pointer is checked for null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(c.screen.isNull());
    }

    // The council's keys come through the window's menu and act only where
    // their buttons can be clicked; the committee's window has no keys.
    void councilKeysFollowTheirButtons()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // A second meeting in February makes meeting 1 no longer the last, so deleting it is not
        // allowed.
        t.exec("INSERT INTO MECLIS (KAYNO,OTRNO,TARIH,SAAT,TUR) VALUES (6,2,:P1,'10:00','1')",
               {QDate(Year, 2, 1)});
        Clerk c(t.session(), b);
        QCOMPARE(test::menuEntries(c.screen),
                 (QStringList{"yeni", "ddeğiş", "sil", "çık", "karar"}));
        // Only the last meeting may be deleted: elsewhere F10 does nothing.
        c->meetings().meetings().first();
        // The delete button is hidden on a meeting that is not the last.
        QVERIFY(c->deleteButton()->isHidden());
        test::pressKey(c.screen, Qt::Key_F10);
        QVERIFY(t.messages().texts().isEmpty());
        int lists = 0;
        // Each dialog opened is counted and closed at once with 0.
        c.dialogs.setScript([&](QDialog &) {
            ++lists;
            return 0;
        });
        test::pressKey(c.screen, Qt::Key_F2);
        QCOMPARE(c->mode(), ClassicRegister::Mode::New);
        // During an entry F5, F10 and Escape all do nothing: no decision list opens, the window
        // stays and the mode stays New.
        for (Qt::Key k : {Qt::Key_F5, Qt::Key_F10, Qt::Key_Escape})
            test::pressKey(c.screen, k);
        QCOMPARE(lists, 0);
        QVERIFY(!c.screen.isNull());
        QCOMPARE(c->mode(), ClassicRegister::Mode::New);
        // F4 cancels the entry, after which F5 opens the decision list once and Escape closes the
        // window.
        test::pressKey(c.screen, Qt::Key_F4);
        QCOMPARE(c->mode(), ClassicRegister::Mode::Browse);
        test::pressKey(c.screen, Qt::Key_F5);
        QCOMPARE(lists, 1);
        test::pressKey(c.screen, Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(c.screen.isNull());
    }

    // The decision list: the meeting handed over, the body's columns with the
    // department's name and the meeting number, the view following the
    // current decision, and the register's count read again on return.
    void decisionList_data() { body_data(); }
    void decisionList()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        // Column 5 of the meeting data holds the decision count as a string: "2" from the
        // fixture's decisions 7 and 8.
        const int countColumn = 5;
        QCOMPARE(c->meetings().meetings().data(c->meetings().meetings().index(0, countColumn)),
                 QVariant("2"));
        QStringList seen;
        c.dialogs.setScript([&](QDialog &d) {
            auto &list = static_cast<ClassicDecisionList &>(d);
            // QCOMPARE returns from the function it sits in, so the checks run in a lambda called
            // at once: a failure leaves only the lambda, and the exit click below still ends the
            // modal list.
            [&] {
                QCOMPARE(list.objectName(), committee ? "TFRMENCUMEN" : "TFRMMECLIS");
                QCOMPARE(list.recordNumber(), 5);
                db::DataSet &ds = list.decisions().decisions();
                QCOMPARE(ds.count(), 2);
                QStringList titles;
                for (int col = 0; col < ds.columnCount(); ++col)
                    titles << ds.headerData(col, Qt::Horizontal).toString();
                const QStringList expected =
                    committee ? QStringList{"Kar.No",   "S.No",     "Birimi",
                                            "Evrak No", "E.Tarihi", "Karar Özeti"}
                              : QStringList{"Karar No", "S.No", "OTRNO", "Karar Özeti"};
                QCOMPARE(titles, expected);
                // Column 2 holds the department's name for the committee and the meeting number,
                // 1, for the council.
                QCOMPARE(ds.data(ds.index(0, 2)).toString(),
                         QString(committee ? "Fen İşleri Müdürlüğü" : "1"));
                seen << viewText(list);
                // Moving to row 1 must make the view show decision 8's text.
                ds.setCurrentRow(1);
                seen << viewText(list);
                // A new decision written by the editor.
                list.setEditorOpener([](ClassicDecisionList &l, ClassicDecisionList::EditorMode) {
                    db::DataSet &decisions = l.decisions().decisions();
                    if (decisions.state() != db::DataSet::State::Insert)
                        decisions.append();
                    decisions.setValue("KAYNO", 5);
                    decisions.setValue("KARNO", 9);
                    decisions.setValue("SNO", 3);
                    decisions.setValue("OZET", "Yeni");
                    return decisions.post();
                });
                list.newButton()->click();
                QCOMPARE(ds.count(), 3);
            }();
            list.exitButton()->click();
            return 0;
        });
        c->decisionsButtonWidget()->click();
        QCOMPARE(seen, (QStringList{"Metin 7", "Metin 8"}));
        // Back in the register, the count column is read again and shows the third decision.
        QCOMPARE(c->meetings().meetings().data(c->meetings().meetings().index(0, countColumn)),
                 QVariant("3"));
    }

    // The whole road of a new decision: the register's decisions button, the
    // list's "F2-Yeni Karar", the editor's numbers and save; back in the
    // register the meeting's count has followed.
    void newDecisionThroughTheEditor_data() { body_data(); }
    void newDecisionThroughTheEditor()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Clerk c(t.session(), b);
        QStringList shown;
        // One script serves both dialogs: object names are recorded in the order shown, the editor
        // saving and the list driving it.
        c.dialogs.setScript([&](QDialog &d) {
            shown << d.objectName();
            if (auto *editor = qobject_cast<reg::ClassicEditor *>(&d)) {
                [&] {
                    // The editor proposes the next numbers, 9 after decisions 7 and 8 and order 3
                    // after orders 1 and 2.
                    QCOMPARE(editor->numberEdit()->text(), "9");
                    QCOMPARE(editor->orderEdit()->text(), "3");
                }();
                editor->summaryEdit()->setFocus();
                test::typeText(editor->summaryEdit(), "Çevre düzenlemesi");
                editor->saveButton()->click();
                // The editor's result becomes the dialog's return value, so the list sees whether
                // the save happened.
                return editor->result();
            }
            auto &list = static_cast<ClassicDecisionList &>(d);
            list.newButton()->click();
            [&] {
                const db::DataSet &ds = list.decisions().decisions();
                // After a saved new decision the list holds 3 rows and is back in Browse state.
                QCOMPARE(ds.count(), 3);
                QCOMPARE(ds.state(), db::DataSet::State::Browse);
            }();
            list.exitButton()->click();
            return 0;
        });
        c->decisionsButtonWidget()->click();
        QCOMPARE(shown, (QStringList{committee ? "TFRMENCUMEN" : "TFRMMECLIS",
                                     committee ? "TFRMENCKAR" : "TFRMMECKAR"}));
        QCOMPARE(t.scalar("SELECT OZET FROM " + b.decisionTable +
                          " WHERE KAYNO=5 AND KARNO=9 "
                          "AND SNO=3")
                     .toString(),
                 "Çevre düzenlemesi");
        QCOMPARE(c->meetings().meetings().data(c->meetings().meetings().index(0, 5)),
                 QVariant("3"));
    }

    // The council's list appends the row before its editor opens, and an
    // editor left without saving takes it back; a decision numbered 0 opens
    // no editor. Deleting asks the body's question.
    void councilDecisionList()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        // Decision 8 is renumbered 0, the case in which no editor may open.
        t.exec("UPDATE MKAR SET KARNO=0 WHERE KARNO=8");
        Clerk c(t.session(), b);
        QStringList calls;
        c.dialogs.setScript([&](QDialog &d) {
            auto &list = static_cast<ClassicDecisionList &>(d);
            db::DataSet &ds = list.decisions().decisions();
            // The opener records mode, row state and KAYNO, then returns false as an editor closed
            // without saving.
            list.setEditorOpener([&](ClassicDecisionList &l, ClassicDecisionList::EditorMode m) {
                const db::DataSet &rows = l.decisions().decisions();
                calls << QString("%1:%2:%3")
                             .arg(int(m))
                             .arg(rows.state() == db::DataSet::State::Insert ? "yeni" : "eski")
                             .arg(rows.value("KAYNO").toInt());
                return false;
            });
            list.newButton()->click();
            [&] {
                // The row appended for the unsaved new decision is taken back, so the count stays
                // 2.
                QCOMPARE(ds.count(), 2);
            }();
            // Change on decision 0 opens no editor and adds nothing to the calls; change on
            // decision 7 is recorded as "2:eski:5".
            ds.locate("KARNO", 0);
            list.changeButton()->click();
            ds.locate("KARNO", 7);
            list.changeButton()->click();
            // The delete question is answered yes so decision 7 is removed.
            t.messages().answer(true);
            list.deleteButton()->click();
            list.exitButton()->click();
            return 0;
        });
        c->decisionsButtonWidget()->click();
        // Only the new and the change on decision 7 reached the opener, both on meeting record 5.
        QCOMPARE(calls, (QStringList{"1:yeni:5", "2:eski:5"}));
        QCOMPARE(t.messages().last(), "BU MECLİS KARARI SİLİNECEKTİR. ONAYLIYORMUSUNUZ");
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM MKAR WHERE KARNO=7").toInt(), 0);
    }
};

QTEST_MAIN(TestClassicRegister)
#include "tst_classicregister.moc"
