// The single-screen editors on the register's decision: templates, merge,
// save and cancel, as a clerk goes through them.

#include "documentfixture.h"

#include "db/dataset.h"
#include "documents/compoundfile.h"
#include "documents/documentcontainer.h"
#include "documents/storeddocument.h"
#include "ui/body.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

using namespace mizro;
using documents::DecisionEditor;
using Fixture = test::MeetingFixture;

namespace {

// Plays a clerk through the decision editor of the committee and the council: choosing a template,
// the merge, typing, saving with F5, cancelling, Escape, and the guards that keep a stored
// document from being overwritten. Each test builds a TestSession and a MeetingFixture for one
// body. It then either runs DecisionEditor::edit with a ScriptedDialogRunner script that acts
// inside the modal dialog, or builds the editor itself and calls prepare, show and save. Answers
// to questions are queued on the session's scripted messages before the action that asks. Question
// is the exact text the editor must ask before a template replaces the content.
const QString Question = QStringLiteral("DİKKAT Bu Karar İçeriği Silinip Belirtilen Örnek bilgisi "
                                        "yüklenecektir. ONAYLIYORMUSUNUZ");

// Maps the data column's flag to the body: true gives the committee, false the council.
const ui::Body &bodyOf(bool committee)
{
    return committee ? ui::Body::committee() : ui::Body::council();
}

QByteArray storedKarar(test::TestSession &t, const ui::Body &body)
{
    // Reads KARAR of meeting 7, decision 41 from the body's own decision table as raw bytes, so
    // later checks compare the stored value byte for byte.
    return t
        .scalar(QStringLiteral("SELECT KARAR FROM %1 WHERE KAYNO=7 AND KARNO=41")
                    .arg(body.decisionTable))
        .toByteArray();
}

// "Şablon Ekle", then the menu's entry with this caption.
void chooseTemplate(DecisionEditor &editor, const QString &caption)
{
    // Clicking the button must leave the template menu open, checked next, before an entry can be
    // picked.
    QTest::mouseClick(editor.templateButton(), Qt::LeftButton);
    QMenu *menu = editor.templateMenu();
    QVERIFY(menu->isVisible());
    // Entries are matched on their "caption" property, not their display text, and Return
    // activates the one made active.
    for (QAction *a : menu->actions())
        if (a->property("caption").toString() == caption) {
            menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
            // The window manager's part: the editor is active again.
            editor.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            return;
        }
    // Reached only when no entry carries the caption.
    QFAIL("no such template");
}

} // namespace

class TestDecisionEditor : public QObject {
    Q_OBJECT
private slots:
    // Row names are the object names the editor must carry for each body; the column says which
    // body it is.
    void templateMergeEditAndSave_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::newRow("TFRMENCKAR1") << true;
        QTest::newRow("TFRMMECKAR1") << false;
    }
    void templateMergeEditAndSave()
    {
        QFETCH(bool, committee);
        const ui::Body &body = bodyOf(committee);
        test::TestSession t;
        // Template 1 belongs to this body's type, "E" for the committee and "M" for the council,
        // and holds every placeholder the merge is checked on.
        Fixture::addTemplate(t, 1, committee ? "E" : "M", "Yol kararı",
                             "<p>[TARIH] [SAAT] oturum [OTRNO], karar [KARNO]/[SIRNO]</p>"
                             "<p>[OZET]</p><p>[UYELER]</p>");
        // A template of the other type, so the menu must list only the one of this body (one
        // action, checked below).
        Fixture::addTemplate(t, 2, committee ? "M" : "E", "Öteki kurulun", "<p>başka</p>");
        Fixture f(t, body);
        ui::ScriptedDialogRunner dialogs;
        // The script runs while the dialog is modal; its return value becomes the dialog's result,
        // which edit() reports.
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<DecisionEditor &>(d);
            // QCOMPARE ends with a bare return, so it sits in an immediately called lambda to
            // compile inside a script that returns an int; a failed check leaves only that lambda.
            [&] {
                QCOMPARE(editor.objectName(),
                         committee ? QStringLiteral("TFRMENCKAR1") : QStringLiteral("TFRMMECKAR1"));
                QCOMPARE(editor.templateMenu()->actions().size(), 1);
                QCOMPARE(editor.container()->state(), documents::DocumentContainer::State::Active);
                QCOMPARE(editor.container()->document()->toPlainText(), QString());
            }();
            // Queued before the click because the template question is asked while the menu entry
            // is handled; true lets the template replace the content.
            t.messages().answer(true);
            chooseTemplate(editor, "Yol kararı");
            QTextEdit *edit = editor.container()->editor();
            [&] {
                QCOMPARE(t.messages().texts(), QStringList{Question});
                // Each paragraph becomes a line: TARIH 09.03.2021, SAAT 14:30:00, OTRNO 3, KARNO
                // 41 and SIRNO 2 fill the first, OZET gives "Yol yapımı" and UYELER one line per
                // member with their role.
                QCOMPARE(edit->toPlainText(),
                         "09.03.2021 14:30:00 oturum 3, karar 41/2\nYol yapımı\n"
                         "Üye1 Işık - Başkan\nÜye2 Işık - Üye\nÜye3 Işık - Üye\n");
                QVERIFY(QTest::qWaitForWindowActive(&editor));
            }();
            edit->moveCursor(QTextCursor::End);
            test::typeText(edit, "Oybirliğiyle karar verildi.");
            // F5 saves and closes the editor with an accepted result, so edit() returns true.
            QTest::keyClick(edit, Qt::Key_F5);
            return editor.result();
        });
        QVERIFY(DecisionEditor::edit(t.session(), dialogs, body, f.source(), nullptr));
        db::DataSet &decision = f.decisions->decisions();
        // The committee's register posts the row; the council's editor has.
        QCOMPARE(decision.state(),
                 committee ? db::DataSet::State::Edit : db::DataSet::State::Browse);
        if (committee)
            QVERIFY(f.decisions->save());
        const QString text = Fixture::plainText(storedKarar(t, body));
        QVERIFY(text.startsWith("09.03.2021 14:30:00 oturum 3, karar 41/2\n"));
        QVERIFY(text.endsWith("Üye3 Işık - Üye\nOybirliğiyle karar verildi."));
        // The register's cached document must equal what is stored, so it shows the saved text
        // without a reload.
        QCOMPARE(f.decisions->document(), storedKarar(t, body));
    }

    // The template changes only the editor's copy; Cancel makes edit() return false, and saving
    // the register afterwards must still leave the old bytes in place.
    void cancelAfterATemplateKeepsTheStoredDocument()
    {
        test::TestSession t;
        Fixture::addTemplate(t, 1, "E", "Şablon", "<p>[OZET] şablonu</p>");
        Fixture f(t, ui::Body::committee());
        const QByteArray before = Fixture::storedValue("<p>Önceki metin</p>");
        t.exec("UPDATE EKAR SET KARAR=:P1", {before});
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<DecisionEditor &>(d);
            [&] {
                QCOMPARE(editor.container()->document()->toPlainText(), "Önceki metin");
            }();
            t.messages().answer(true);
            // popupClick runs the first menu entry directly, without opening the menu.
            editor.popupClick(editor.templateMenu()->actions().value(0));
            [&] {
                QCOMPARE(editor.container()->document()->toPlainText(), "Yol yapımı şablonu");
            }();
            QTest::mouseClick(editor.cancelButton(), Qt::LeftButton);
            return editor.result();
        });
        QVERIFY(!DecisionEditor::edit(t.session(), dialogs, ui::Body::committee(), f.source(),
                                      nullptr));
        QVERIFY(f.decisions->save());
        QCOMPARE(storedKarar(t, ui::Body::committee()), before);
    }

    // Esc threw a long text away without a question.
    void escapeAsksBeforeUnsavedChangesGo_data()
    {
        // typed is appended to the stored text; answers holds one queued answer per Escape press,
        // as ints; saved is what edit() must return.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("saved");
        using A = ui::Messages::Answer;
        QTest::newRow("nothing changed closes") << "" << QList<int>{} << false;
        QTest::newRow("Vazgeç stays, Hayır leaves")
            << "Uzun metin" << QList<int>{int(A::Cancel), int(A::No)} << false;
        QTest::newRow("Evet saves") << "Uzun metin" << QList<int>{int(A::Yes)} << true;
    }
    void escapeAsksBeforeUnsavedChangesGo()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, answers);
        QFETCH(bool, saved);
        test::TestSession t;
        Fixture f(t, ui::Body::committee());
        const QByteArray before = Fixture::storedValue("<p>Önceki metin</p>");
        t.exec("UPDATE EKAR SET KARAR=:P1", {before});
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([&](QDialog &d) {
            auto &editor = static_cast<DecisionEditor &>(d);
            QTextEdit *edit = editor.container()->editor();
            edit->moveCursor(QTextCursor::End);
            test::typeText(edit, typed);
            // One Escape per answer: Cancel must keep the editor open with the typed text, No
            // closes without saving, and Yes saves and closes.
            for (int a : answers) {
                t.messages().answer(ui::Messages::Answer(a));
                QTest::keyClick(edit, Qt::Key_Escape);
                if (a == int(ui::Messages::Answer::Cancel)) {
                    [&] {
                        QVERIFY(editor.isVisible());
                        QCOMPARE(edit->toPlainText(), "Önceki metin" + typed);
                    }();
                }
            }
            // With nothing typed no question is asked, so a single Escape must close the editor at
            // once.
            if (answers.isEmpty())
                QTest::keyClick(edit, Qt::Key_Escape);
            [&] {
                QVERIFY(!editor.isVisible());
            }();
            return editor.result();
        });
        QCOMPARE(
            DecisionEditor::edit(t.session(), dialogs, ui::Body::committee(), f.source(), nullptr),
            saved);
        // One "Değişiklikler kaydedilsin mi?" per answer given, so the "nothing changed" row
        // expects an empty list.
        QStringList asked;
        for (int i = 0; i < answers.size(); ++i)
            asked << "Değişiklikler kaydedilsin mi?";
        QCOMPARE(t.messages().texts(), asked);
        QVERIFY(f.decisions->save());
        // Only the "Evet" row stores the typed text; with No or without changes the old text
        // remains.
        QCOMPARE(Fixture::plainText(storedKarar(t, ui::Body::committee())),
                 saved ? QString("Önceki metin") + typed : QString("Önceki metin"));
    }

    // The council's editor is built and prepared directly here, so no dialog script is involved.
    void noToTheTemplateQuestionChangesNothing()
    {
        test::TestSession t;
        Fixture::addTemplate(t, 1, "M", "Şablon", "<p>[OZET]</p>");
        Fixture f(t, ui::Body::council());
        DecisionEditor editor(t.session(), ui::Body::council(), f.source());
        QVERIFY(editor.prepare());
        editor.show();
        test::typeText(editor.container()->editor(), "elle yazılan");
        // The council's document area offers the templates as its menu.
        QTextEdit *edit = editor.container()->editor();
        // Emitting the context-menu request stands in for a right click, which must open the
        // template menu.
        emit edit->customContextMenuRequested(QPoint(10, 10));
        QVERIFY(editor.templateMenu()->isVisible());
        editor.templateMenu()->hide();
        // False declines the question, so the handwritten text must stay as it is.
        t.messages().answer(false);
        editor.popupClick(editor.templateMenu()->actions().value(0));
        QCOMPARE(t.messages().texts(), QStringList{Question});
        QCOMPARE(edit->toPlainText(), "elle yazılan");
    }

    // A stored value framed around a compound file with the legacy class id must be reported and
    // left alone, never replaced by what the editor holds.
    void legacyDocumentIsNeverOverwritten()
    {
        test::TestSession t;
        Fixture f(t, ui::Body::committee());
        documents::CompoundFile legacy;
        legacy.classId = documents::StoredDocument::legacyClassId();
        legacy.streams = {{"WordDocument", QByteArray(512, '\xec')}};
        const QByteArray value = documents::StoredDocument::frame(1, legacy.write());
        t.exec("UPDATE EKAR SET KARAR=:P1", {value});
        DecisionEditor editor(t.session(), ui::Body::committee(), f.source());
        QVERIFY(editor.prepare());
        // prepare still succeeds but reports the legacy text and leaves the container empty.
        QCOMPARE(t.messages().texts(), QStringList{documents::StoredDocument::legacyText()});
        QVERIFY(editor.container()->isEmpty());
        editor.show();
        // save refuses and repeats the same message, giving two in all, and the stored bytes stay
        // untouched.
        QVERIFY(!editor.save());
        QCOMPARE(t.messages().texts().size(), 2);
        QCOMPARE(t.messages().last(), documents::StoredDocument::legacyText());
        QCOMPARE(storedKarar(t, ui::Body::committee()), value);
    }

    // A stored value the container cannot open is reported with the container's error; prepare
    // still succeeds, but save must refuse and keep the bytes.
    void unreadableDocumentIsNotReplacedByABlank()
    {
        test::TestSession t;
        Fixture f(t, ui::Body::committee());
        const QByteArray junk("BDOC\1\0\0\0\4\0\0\0abcd", 16);
        t.exec("UPDATE EKAR SET KARAR=:P1", {junk});
        DecisionEditor editor(t.session(), ui::Body::committee(), f.source());
        QVERIFY(editor.prepare());
        QCOMPARE(t.messages().texts(),
                 QStringList{"Operation not allowed on an empty OLE container"});
        editor.show();
        QVERIFY(!editor.save());
        QCOMPARE(t.messages().last(), "Operation not allowed on an empty OLE container");
        QCOMPARE(storedKarar(t, ui::Body::committee()), junk);
    }

    // Another clerk's change is written straight to the row after prepare, so this editor's save
    // must fail.
    void anotherClerksChangeIsNotOverwritten()
    {
        test::TestSession t;
        Fixture f(t, ui::Body::council());
        DecisionEditor editor(t.session(), ui::Body::council(), f.source());
        QVERIFY(editor.prepare());
        editor.show();
        const QByteArray theirs = Fixture::storedValue("<p>Başka bir katibin metni</p>");
        t.exec("UPDATE MKAR SET KARAR=:P1", {theirs});
        test::typeText(editor.container()->editor(), "benim metnim");
        // On failure the editor stays open with the clerk's text, names the other user in its
        // message, and keeps their value stored.
        QVERIFY(!editor.save());
        QVERIFY(editor.isVisible());
        QVERIFY(t.messages().last().contains("başka bir kullanıcı"));
        QCOMPARE(storedKarar(t, ui::Body::council()), theirs);
    }
};

MIZRO_TEST_MAIN(TestDecisionEditor)
#include "tst_decisioneditor.moc"
