// The classic editors on a decision of the classic decision list: numbers,
// checks, save and cancel, templates, print, as a clerk goes through them.

#include "documentfixture.h"
#include "registertests.h"

#include "db/dataset.h"
#include "documents/documentcontainer.h"
#include "documents/documentprinter.h"
#include "register/classiceditor.h"
#include "register/numbering.h"
#include "ui/body.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

using namespace mizro;
using reg::ClassicEditor;
using test::bodyOf;
using Fixture = test::MeetingFixture;
using Mode = ClassicEditor::Mode;

namespace {

/// What the classic decision list hands its editor: its rules on the
/// meeting's decisions, the meeting register's row and the attendance.
struct ClassicList {
    // Members are built in declaration order, so the meeting row is open before the decisions and
    // attendance are listed. The attendance year is read from the meeting's TARIH, so a meeting
    // dated in 2020 lists 2020's attendance.
    ClassicList(ui::Session &session, const ui::Body &body, int kayno)
        : meetings(session.database()), decisions(session, body, reg::Variant::Classic),
          attendance(session, body)
    {
        meetings.setSelectSql(
            QStringLiteral("SELECT KAYNO, OTRNO, TARIH, SAAT FROM %1 WHERE KAYNO=:K")
                .arg(body.meetingTable));
        meetings.setParam(QStringLiteral("K"), kayno);
        meetings.open();
        decisions.list(kayno);
        attendance.list(kayno, meetings.value(QStringLiteral("TARIH")).toDate().year());
    }
    /// As the council's list does before a new decision's editor opens.
    void appendForCouncil(const ui::Body &body)
    {
        // For the committee no row is appended here. The committee tests see the decisions in
        // Insert state inside the editor all the same.
        if (body.isCommittee())
            return;
        QVERIFY(decisions.decisions().append());
        // The new decision is tied to the open meeting by copying its KAYNO.
        decisions.decisions().setValue(QStringLiteral("KAYNO"),
                                       meetings.value(QStringLiteral("KAYNO")));
    }
    // The source holds pointers into this object, so the ClassicList must outlive every editor
    // that uses it.
    ClassicEditor::Source source() { return {&decisions, &meetings, &attendance.attendance()}; }

    db::DataSet meetings;
    reg::DecisionRules decisions;
    reg::AttendanceRules attendance;
};

void addMeeting(test::TestSession &t, const ui::Body &b, int kayno, const QDate &date)
{
    // KAYNO and OTRNO are both bound from P1, so meeting 8 also gets session number 8.
    t.exec(QStringLiteral("INSERT INTO %1 (KAYNO,OTRNO,TARIH,SAAT,TUR) VALUES "
                          "(:P1,:P1,:P2,'10:15','O')")
               .arg(b.meetingTable),
           {kayno, date});
}

// The keys are the window's shortcuts: they act in the active window.
void key(QWidget &window, Qt::Key k)
{
    // Keys only reach the window's shortcuts when it is active, so the window is activated first
    // when needed.
    if (QApplication::activeWindow() != &window) {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // The key goes to the focused child when that child lies inside the window, such as the
    // document editor; otherwise it goes to the window itself.
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target && window.isAncestorOf(target) ? target : &window, k);
}

void retype(QLineEdit *edit, const QString &text)
{
    // Select-all plus Backspace empties the edit even when the new text is empty, and the text is
    // then typed key by key, as a clerk would.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    test::typeText(edit, text);
}

void typeIntoDocument(ClassicEditor &editor, const QString &text)
{
    QTextEdit *edit = editor.container()->editor();
    edit->setFocus();
    // Moving the cursor to the end appends the typed text, so "Önceki metin." plus " Ek." becomes
    // "Önceki metin. Ek.".
    edit->moveCursor(QTextCursor::End);
    test::typeText(edit, text);
}

QString storedText(test::TestSession &t, const ui::Body &b, int kayno, int karno)
{
    // KARAR is read as raw bytes and turned back into plain text with the fixture's decoder.
    return Fixture::plainText(
        t.scalar(QStringLiteral("SELECT KARAR FROM %1 WHERE KAYNO=:P1 AND KARNO=:P2")
                     .arg(b.decisionTable),
                 {kayno, karno})
            .toByteArray());
}

} // namespace

// Most tests run the editor through a ScriptedDialogRunner. The script receives the open dialog,
// acts as the clerk, and returns the dialog's result, which edit then reports as true or false.
class TestClassicEditor : public QObject {
    Q_OBJECT
private slots:
    // The first decision of an empty year is 1, the first of an empty
    // meeting 1; decisions of other years do not count, for either body.
    void newDecisionsAreNumberedPerYearAndMeeting_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<int>("otherYear");
        QTest::addColumn<int>("kayno");
        QTest::addColumn<int>("karno");
        QTest::addColumn<int>("sno");
        // The fixture's meeting 7 holds decision 41/2. Moving it to 2020 makes the year empty, so
        // a new decision in meeting 8 is 1/1. Kept in 2021, a new decision in meeting 7 is 42/3. A
        // new decision in the empty meeting 8 is 42/1, continuing the year's numbers but
        // restarting the order.
        QTest::newRow("committee, empty year") << true << 2020 << 8 << 1 << 1;
        QTest::newRow("council, empty year") << false << 2020 << 8 << 1 << 1;
        QTest::newRow("committee, in the year") << true << 2021 << 7 << 42 << 3;
        QTest::newRow("council, empty meeting") << false << 2021 << 8 << 42 << 1;
    }
    void newDecisionsAreNumberedPerYearAndMeeting()
    {
        QFETCH(bool, committee);
        QFETCH(int, otherYear);
        QFETCH(int, kayno);
        QFETCH(int, karno);
        QFETCH(int, sno);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t;
        Fixture::Meeting m; // meeting 7 holding decision 41/2
        m.date = QDate(otherYear, 3, 9);
        Fixture f(t, b, m);
        addMeeting(t, b, 8, QDate(2021, 5, 4));
        ClassicList list(t.session(), b, kayno);
        list.appendForCouncil(b);
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            // QCOMPARE returns without a value on failure, which cannot compile inside a script
            // that returns a result, so the checks run in an immediately invoked void lambda.
            [&] {
                QCOMPARE(editor.objectName(), committee ? "TFRMENCKAR" : "TFRMMECKAR");
                QCOMPARE(editor.windowTitle(),
                         committee ? "ENCÜMEN KARARLARI" : "MECLİS KARARLARI");
                QCOMPARE(editor.numberEdit()->text(), QString::number(karno));
                QCOMPARE(editor.orderEdit()->text(), QString::number(sno));
            }();
            retype(editor.summaryEdit(), "Çevre düzenlemesi");
            typeIntoDocument(editor, "Oybirliğiyle kabul edildi.");
            // F5 saves. edit returns true only when the dialog ends with a stored decision.
            key(editor, Qt::Key_F5);
            return editor.result();
        });
        QVERIFY(ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::New, nullptr));
        QCOMPARE(list.decisions.decisions().state(), db::DataSet::State::Browse);
        QCOMPARE(t.scalar(QStringLiteral("SELECT SNO FROM %1 WHERE KAYNO=:P1 AND KARNO=:P2")
                              .arg(b.decisionTable),
                          {kayno, karno})
                     .toInt(),
                 sno);
        QCOMPARE(storedText(t, b, kayno, karno), "Oybirliğiyle kabul edildi.");
        // No message is expected, because the shown numbers were free and nothing was renumbered.
        QCOMPARE(t.messages().entries().size(), 0);
    }

    // The committee's checks in their order, on what the boxes show; a
    // refused save keeps the window and the row, Esc then drops the row.
    void committeeChecksInOrder_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message");
        // Only the first failing check is reported: an empty summary is named even when the number
        // and order are also empty.
        QTest::newRow("summary first") << ""
                                       << "5"
                                       << "1"
                                       << "DİKKAT! Karar Özetini Girmelisiniz..";
        QTest::newRow("summary before an empty number") << ""
                                                        << ""
                                                        << ""
                                                        << "DİKKAT! Karar Özetini Girmelisiniz..";
        QTest::newRow("then the number") << "Özet"
                                         << ""
                                         << ""
                                         << "DİKKAT! Karar Numarası Girmelisiniz..";
        QTest::newRow("then the order number") << "Özet"
                                               << "5"
                                               << ""
                                               << "DİKKAT! Karar Sıra Numarası Girmelisiniz..";
    }
    void committeeChecksInOrder()
    {
        QFETCH(QString, summary);
        QFETCH(QString, number);
        QFETCH(QString, order);
        QFETCH(QString, message);
        const ui::Body &b = ui::Body::committee();
        test::TestSession t;
        Fixture f(t, b);
        ClassicList list(t.session(), b, 7);
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            retype(editor.summaryEdit(), summary);
            retype(editor.numberEdit(), number);
            retype(editor.orderEdit(), order);
            // One save attempt yields exactly one message, the window stays open, and the new row
            // stays in Insert state.
            key(editor, Qt::Key_F5);
            [&] {
                QCOMPARE(t.messages().texts(), QStringList{message});
                QVERIFY(editor.isVisible());
                QCOMPARE(list.decisions.decisions().state(), db::DataSet::State::Insert);
                // The committee's cancel button reads "ESC-Çıkış" even on a new row; the council's
                // reads "ESC-İptal".
                QCOMPARE(editor.cancelButton()->text(), "ESC-Çıkış");
            }();
            // Esc after the refusal drops the pending row, so only decision 41 remains in the list
            // and in EKAR.
            key(editor, Qt::Key_Escape);
            return editor.result();
        });
        QVERIFY(!ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::New, nullptr));
        QCOMPARE(list.decisions.decisions().count(), 1);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAR").toInt(), 1);
    }

    // The council checks only the summary: no order number is saved; no
    // decision number is refused by the database, the window and row kept.
    void councilSavesWithoutOrderNumberAndRefusesNoNumber()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t;
        Fixture f(t, b);
        ClassicList list(t.session(), b, 7);
        ui::ScriptedDialogRunner dialogs;
        // The same script serves both edit calls. The first run clears the order number and saves;
        // the second clears the decision number.
        int run = 0;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            retype(editor.summaryEdit(), "İmar planı");
            if (run++ == 0) {
                retype(editor.orderEdit(), "");
                key(editor, Qt::Key_F5);
                return editor.result();
            }
            retype(editor.numberEdit(), "");
            key(editor, Qt::Key_F5);
            [&] {
                QCOMPARE(t.messages().entries().size(), 1);
                // A missing number is refused by the database, which reports it as an error
                // message.
                QCOMPARE(t.messages().entries()[0].kind, ui::ScriptedMessages::Kind::Error);
                QVERIFY(editor.isVisible());
                QCOMPARE(list.decisions.decisions().state(), db::DataSet::State::Insert);
                QCOMPARE(editor.cancelButton()->text(), "ESC-İptal");
            }();
            key(editor, Qt::Key_Escape);
            return editor.result();
        });
        // Each new council decision needs its own appended row before edit.
        list.appendForCouncil(b);
        QVERIFY(ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::New, nullptr));
        // The first save succeeds with number 42 and leaves SNO null.
        QVERIFY(t.scalar("SELECT SNO FROM MKAR WHERE KARNO=42").isNull());
        list.appendForCouncil(b);
        QVERIFY(!ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::New, nullptr));
        // Two rows remain, 41 and the stored 42, because the second pending row was dropped by
        // Esc.
        QCOMPARE(list.decisions.decisions().count(), 2);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM MKAR").toInt(), 2);
    }

    // An existing decision: its document and kind are shown, the changed
    // fields, kind and document are stored together.
    void existingDecisionIsSavedWithItsDocument_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        // Down from "Evrak" writes D and Up from the shown "Dilekçe" writes E, so Evrak sits above
        // Dilekçe in the box. A null kind is shown as Dilekçe.
        QTest::newRow("committee, Evrak") << true << QVariant("E") << "Evrak"
                                          << "D";
        QTest::newRow("committee, no kind") << true << QVariant() << "Dilekçe"
                                            << "E";
        QTest::newRow("council") << false << QVariant() << ""
                                 << "";
    }
    void existingDecisionIsSavedWithItsDocument()
    {
        QFETCH(bool, committee);
        QFETCH(QVariant, kind);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t;
        Fixture f(t, b);
        // The stored HTML is encoded through the fixture, and the editor decodes it back to the
        // plain "Önceki metin.".
        t.exec(QStringLiteral("UPDATE %1 SET KARAR=:P1").arg(b.decisionTable),
               {Fixture::storedValue("<p>Önceki metin.</p>")});
        // Only the committee's decision table has ETUR.
        if (committee)
            t.exec("UPDATE EKAR SET ETUR=:P1", {kind});
        ClassicList list(t.session(), b, 7);
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            [&] {
                QCOMPARE(editor.container()->document()->toPlainText(), "Önceki metin.");
                QCOMPARE(editor.numberEdit()->text(), "41");
                QCOMPARE(list.decisions.decisions().state(), db::DataSet::State::Edit);
                if (committee)
                    QCOMPARE(editor.kindBox()->currentText(), shown);
            }();
            if (committee) {
                editor.kindBox()->setFocus();
                QTest::keyClick(editor.kindBox(), written == "E" ? Qt::Key_Up : Qt::Key_Down);
            }
            retype(editor.summaryEdit(), "Değişen özet");
            typeIntoDocument(editor, " Ek.");
            // This test saves with the mouse on the save button instead of F5.
            QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
            return editor.result();
        });
        QVERIFY(
            ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::Current, nullptr));
        QCOMPARE(storedText(t, b, 7, 41), "Önceki metin. Ek.");
        QCOMPARE(t.scalar("SELECT OZET FROM " + b.decisionTable).toString(), "Değişen özet");
        if (committee)
            QCOMPARE(t.scalar("SELECT ETUR FROM EKAR").toString(), written);
    }

    // Another clerk changed the document meanwhile: nothing is stored, the
    // row keeps the typing and the window stays.
    void anotherClerksDocumentIsNotOverwritten()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t;
        Fixture f(t, b);
        ClassicList list(t.session(), b, 7);
        const QByteArray theirs = Fixture::storedValue("<p>Öteki katibin metni</p>");
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            // The document is changed in the database after the editor has loaded its copy, so the
            // editor's copy no longer matches the stored one.
            t.exec("UPDATE EKAR SET KARAR=:P1", {theirs});
            retype(editor.summaryEdit(), "Benim özetim");
            key(editor, Qt::Key_F5);
            [&] {
                QCOMPARE(t.messages().entries().size(), 1);
                QVERIFY(editor.isVisible());
                QCOMPARE(list.decisions.decisions().state(), db::DataSet::State::Edit);
                QCOMPARE(editor.summaryEdit()->text(), "Benim özetim");
            }();
            key(editor, Qt::Key_Escape);
            return editor.result();
        });
        QVERIFY(
            !ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::Current, nullptr));
        // Neither the document nor the summary is written; the summary is still the fixture's "Yol
        // yapımı".
        QCOMPARE(t.scalar("SELECT KARAR FROM EKAR").toByteArray(), theirs);
        QCOMPARE(t.scalar("SELECT OZET FROM EKAR").toString(), "Yol yapımı");
    }

    // A new decision whose document is refused is not stored either: the
    // row stays pending with the clerk's typing.
    void refusedDocumentLeavesTheNewRowPending()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t;
        Fixture f(t, b);
        t.exec("CREATE EXCEPTION NO_DOCUMENT 'Metin reddedildi'");
        // The trigger fires only on UPDATE. Because a new decision is still refused, its document
        // must be written by an update after the insert, and the count of 1 shows the inserted row
        // did not remain either.
        t.exec("CREATE TRIGGER EKAR_NO_DOCUMENT FOR EKAR BEFORE UPDATE AS BEGIN "
               "IF (NEW.KARAR IS NOT NULL) THEN EXCEPTION NO_DOCUMENT; END");
        ClassicList list(t.session(), b, 7);
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            retype(editor.summaryEdit(), "Yeni karar");
            typeIntoDocument(editor, "Metin");
            key(editor, Qt::Key_F5);
            [&] {
                QCOMPARE(t.messages().entries().size(), 1);
                const auto &told = t.messages().entries()[0];
                // The database's exception text may appear in either the message or its details,
                // so both are searched.
                QVERIFY(QString(told.text + told.details).contains("Metin reddedildi"));
                QVERIFY(editor.isVisible());
                QCOMPARE(list.decisions.decisions().state(), db::DataSet::State::Insert);
                QCOMPARE(list.decisions.decisions().value("OZET").toString(), "Yeni karar");
                QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAR").toInt(), 1);
            }();
            key(editor, Qt::Key_Escape);
            return editor.result();
        });
        QVERIFY(!ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::New, nullptr));
        QCOMPARE(list.decisions.decisions().count(), 1);
    }

    // F7 prints every page of the document without a dialog; without a
    // printer the clerk is told so.
    void printing_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<bool>("printer");
        QTest::newRow("committee") << true << true;
        QTest::newRow("council") << false << true;
        QTest::newRow("no printer") << true << false;
    }
    void printing()
    {
        QFETCH(bool, committee);
        QFETCH(bool, printer);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t;
        Fixture f(t, b);
        QString html;
        // Eighty paragraphs make the document run past one page, which the check below on the page
        // count requires.
        for (int i = 0; i < 80; ++i)
            html += QStringLiteral("<p>Madde %1: karar metni satırı.</p>").arg(i);
        t.exec(QStringLiteral("UPDATE %1 SET KARAR=:P1").arg(b.decisionTable),
               {Fixture::storedValue(html)});
        ClassicList list(t.session(), b, 7);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("karar.pdf");
        int pages = 0;
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            editor.setPrinter([&]() -> std::unique_ptr<QPagedPaintDevice> {
                // A null device from the printer factory leads to the "no printer" message and no
                // file.
                if (!printer)
                    return nullptr;
                return std::make_unique<QPdfWriter>(pdf);
            });
            // The expected page count is taken from the same document and page setup before
            // printing.
            pages = documents::DocumentPrinter::pageCount(*editor.container()->document(),
                                                          editor.container()->pageSetup());
            key(editor, Qt::Key_F7);
            [&] {
                QVERIFY(editor.isVisible());
                QCOMPARE(editor.printButton()->text(), "F7-Yazdır");
            }();
            key(editor, Qt::Key_Escape);
            return editor.result();
        });
        // edit returns false because the dialog is left with Esc after printing.
        QVERIFY(
            !ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::Current, nullptr));
        if (!printer) {
            QCOMPARE(t.messages().texts(),
                     QStringList{"Bu bilgisayarda tanımlı bir yazıcı yok; karar metni "
                                 "yazdırılamadı."});
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QCOMPARE(t.messages().entries().size(), 0);
        QVERIFY(pages > 1);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        int printed = 0;
        // Each PDF page object is counted. The negative lookahead skips the "/Pages" tree node, so
        // the count equals the number of printed pages.
        for (auto it =
                 QRegularExpression("/Type\\s*/Page(?!s)").globalMatch(QString::fromLatin1(data));
             it.hasNext(); it.next())
            ++printed;
        QCOMPARE(printed, pages);
    }

    // Two clerks numbering a new decision at once: the later save takes
    // the next free number and says so.
    void numbersStayUniqueForTwoClerks()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t;
        Fixture f(t, b);
        // Each session has its own messages, so each clerk's messages are checked separately.
        test::SecondSession other(t.copy().path(), QStringLiteral("2021"));
        ClassicList mine(t.session(), b, 7);
        ClassicList theirs(other.session, b, 7);
        ClassicEditor a(t.session(), b, mine.source(), Mode::New);
        ClassicEditor c(other.session, b, theirs.source(), Mode::New);
        // Both editors prepare before either saves, so both propose 42.
        QVERIFY(a.prepare());
        QVERIFY(c.prepare());
        QCOMPARE(a.numberEdit()->text(), "42");
        QCOMPARE(c.numberEdit()->text(), "42");
        a.show();
        c.show();
        retype(a.summaryEdit(), "Birinci katibin kararı");
        retype(c.summaryEdit(), "İkinci katibin kararı");
        // The second clerk saves first and keeps 42 with no message. The first is renumbered to
        // 43, and its order number from 3 to 4.
        key(c, Qt::Key_F5);
        key(a, Qt::Key_F5);
        QCOMPARE(other.messages.entries().size(), 0);
        // Both took the meeting's next order number too.
        QCOMPARE(t.messages().texts(), (QStringList{reg::renumberedText("Karar", 42, 43),
                                                    reg::renumberedText("Sıra", 3, 4)}));
        QCOMPARE(t.scalar("SELECT OZET FROM EKAR WHERE KARNO=43").toString(),
                 "Birinci katibin kararı");
        QCOMPARE(t.scalar("SELECT OZET FROM EKAR WHERE KARNO=42").toString(),
                 "İkinci katibin kararı");
        // A number typed by hand that is taken is the clerk's to correct.
        ClassicEditor again(t.session(), b, mine.source(), Mode::New);
        QVERIFY(again.prepare());
        again.show();
        retype(again.summaryEdit(), "Elle numaralanan");
        // A typed 41 is taken. Instead of moving it to a free number, the save is refused with a
        // message naming 41, and the row stays pending.
        retype(again.numberEdit(), "41");
        t.messages().clear();
        key(again, Qt::Key_F5);
        QCOMPARE(t.messages().texts(),
                 QStringList{"Bu yılın 41 numaralı kararı zaten var. Başka bir karar numarası "
                             "giriniz."});
        QVERIFY(again.isVisible());
        QCOMPARE(mine.decisions.decisions().state(), db::DataSet::State::Insert);
        // Cancelling the editor and the list's pending row leaves both sessions without an open
        // insert.
        again.cancel();
        mine.decisions.cancel();
    }

    // A template chosen in a classic editor is merged from the meeting's
    // date and time and the list's decision.
    // A template merged with decision number 42, which another clerk stores
    // first: the save is refused, the editor shows 43 and says the text still
    // names 42; the next save, after the clerk's look, stores 43.
    void mergedTextIsNotStoredUnderAnotherNumber()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t;
        Fixture f(t, b);
        Fixture::addTemplate(t, 1, "E", "Karar şablonu", "<p>KARAR NO: [KARNO]</p>");
        test::SecondSession other(t.copy().path(), QStringLiteral("2021"));
        ClassicList mine(t.session(), b, 7);
        ClassicList theirs(other.session, b, 7);
        ClassicEditor a(t.session(), b, mine.source(), Mode::New);
        ClassicEditor c(other.session, b, theirs.source(), Mode::New);
        QVERIFY(a.prepare());
        QVERIFY(c.prepare());
        a.show();
        c.show();
        // Choosing a template asks a question; answering yes lets the merge replace the document.
        t.messages().answer(true);
        a.popupClick(a.templateMenu()->actions().value(0));
        QCOMPARE(a.container()->document()->toPlainText(), "KARAR NO: 42");
        retype(a.summaryEdit(), "Birinci katibin kararı");
        retype(c.summaryEdit(), "İkinci katibin kararı");
        key(c, Qt::Key_F5);
        t.messages().clear();
        // The save finds 42 taken and moves the number to 43. Because the merged text still names
        // 42, nothing is stored and the clerk is told why.
        key(a, Qt::Key_F5);
        QVERIFY(a.isVisible());
        QCOMPARE(a.numberEdit()->text(), "43");
        QCOMPARE(t.messages().last(),
                 "Karar 43 numarasını aldı, ama metin 42 numarasıyla hazırlandı; karar "
                 "kaydedilmedi. Metindeki karar numarasını düzeltip (ya da şablonu yeniden "
                 "seçip) yeniden kaydediniz.");
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAR WHERE KARNO=43").toInt(), 0);
        t.messages().answer(true);
        // Choosing the template again merges 43, and the next save stores it.
        a.popupClick(a.templateMenu()->actions().value(0));
        QCOMPARE(a.container()->document()->toPlainText(), "KARAR NO: 43");
        key(a, Qt::Key_F5);
        QCOMPARE(storedText(t, b, 7, 43), "KARAR NO: 43");
    }

    void templateChoiceMerges_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<QString>("expected");
        // Both rows merge the meeting's date and time. The committee leaves [OTRNO] as written and
        // joins name and title with " - "; the council merges session number 3 and joins them with
        // a space.
        QTest::newRow("TFRMENCKAR")
            << true
            << "09.03.2021 14:30:00 [OTRNO] 41/2 Yol yapımı|Üye1 Işık - Başkan Üye2 Işık - Üye ";
        QTest::newRow("TFRMMECKAR") << false
                                    << "09.03.2021 14:30:00 3 41/2 Yol yapımı|Üye1 Işık Başkan "
                                       "Üye2 Işık Üye ";
    }
    void templateChoiceMerges()
    {
        QFETCH(bool, committee);
        QFETCH(QString, expected);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t;
        Fixture::Meeting m;
        m.members = 2;
        Fixture f(t, b, m);
        // The decision's own date and time are not the merge's.
        t.exec(QStringLiteral("UPDATE %1 SET TARIH='2021-01-02', SAAT=NULL").arg(b.decisionTable));
        Fixture::addTemplate(t, 1, committee ? "E" : "M", "Karar şablonu",
                             "<p>[TARIH] [SAAT] [OTRNO] [KARNO]/[SIRNO] [OZET]|[UYELER]</p>");
        ClassicList list(t.session(), b, 7);
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<ClassicEditor &>(d);
            t.messages().answer(true);
            // The first entry of the template menu is the only template added.
            editor.popupClick(editor.templateMenu()->actions().value(0));
            [&] {
                QCOMPARE(editor.container()->document()->toPlainText(), expected);
            }();
            // Saving stores the merged text unchanged, which the final check compares against the
            // same expected string.
            key(editor, Qt::Key_F5);
            return editor.result();
        });
        QVERIFY(
            ClassicEditor::edit(t.session(), dialogs, b, list.source(), Mode::Current, nullptr));
        QCOMPARE(storedText(t, b, 7, 41), expected);
    }
};

MIZRO_TEST_MAIN(TestClassicEditor)
#include "tst_classiceditor.moc"
