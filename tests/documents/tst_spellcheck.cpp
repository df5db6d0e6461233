// Turkish spell check in the document editor: unknown words underlined in
// red, suggestions in the context menu, nothing underlined without a
// dictionary.

#include "documents/documentcontainer.h"
#include "documents/spellchecker.h"
#include "documents/spellhighlighter.h"
#include "testsupport.h"
#include "ui/fileprompts.h"
#include "ui/scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using namespace mizro;
using documents::DocumentContainer;
using documents::SpellChecker;
using documents::SpellHighlighter;

namespace {

void type(QWidget *w, const QString &text)
{
    // Sends one key click per character, with Key_unknown and the character as text. The editor
    // gets ordinary typed input, Turkish letters included, without needing a key code for each
    // letter.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

/// The spell check underlines of a paragraph: the words they cover.
QStringList underlined(const QTextBlock &block)
{
    QStringList words;
    // Reads the block layout's extra formats, which a syntax highlighter sets, rather than the
    // stored character formats.
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
            r.format.underlineColor() == QColor(Qt::red))
            words << block.text().mid(r.start, r.length);
    return words;
}

} // namespace

class TestSpellCheck : public QObject {
    Q_OBJECT
private slots:
    void dictionaryJudgesTurkishWords()
    {
        const QString base = SpellChecker::turkishDictionary();
        // An empty base path means no dictionary was found, so the test is skipped rather than
        // failed.
        if (base.isEmpty())
            QSKIP("The Turkish dictionary (hunspell-tr) is not installed");
        // The checker is opened from the affix file and the word list that share the base path.
        SpellChecker checker(base + ".aff", base + ".dic");
        QVERIFY(checker.isValid());
        // These cover suffix chains, a capitalised word, the dotted capital İ, all capitals, and a
        // suffix after an apostrophe.
        for (const QString w : {"belediyesince", "görüşülmüştür", "Encümenimizce", "ıslak",
                                "İstanbul", "BELEDİYESİ", "Ankara'nın"})
            QVERIFY2(checker.isCorrect(w), qPrintable(w));
        // Dotted and dotless i are told apart, so "islak" and the lower-case "istanbul" are
        // rejected.
        for (const QString w : {"dilekçee", "islak", "istanbul"})
            QVERIFY2(!checker.isCorrect(w), qPrintable(w));
        QVERIFY(checker.suggestions("islak").contains("ıslak"));
        // Placeholders, words beside digits and abbreviations are left alone.
        const QString text = "[TARIH] tarihli 12nci dilekçee ve islak imza (İşl. Müd. hk.)";
        // Only the two wrong words are reported, as (start, length) pairs in text order. The
        // placeholder, "12nci" and the dotted abbreviations are not reported.
        QList<std::pair<int, int>> expected = {{int(text.indexOf("dilekçee")), 8},
                                               {int(text.indexOf("islak")), 5}};
        QCOMPARE(checker.misspelled(text), expected);
        // A position three characters into the word gives the whole word's start and length.
        QCOMPARE(SpellChecker::wordAt(text, text.indexOf("dilekçee") + 3), expected.first());
    }

    void editorUnderlinesUnknownWordsAndSuggests()
    {
        if (SpellChecker::turkishDictionary().isEmpty())
            QSKIP("The Turkish dictionary (hunspell-tr) is not installed");
        ui::ScriptedMessages messages;
        ui::ScriptedFilePrompts files;
        DocumentContainer container(messages, files);
        container.resize(700, 400);
        container.createObject("Word.Document");
        container.show();
        // The container must be active before editor() is used.
        container.doVerb(-1);
        QTextEdit *edit = container.editor();
        type(edit, "Encümen toplandı, dilekçee görüşüldü.");
        // The shared Turkish checker may become valid only after a delay, so the test polls for up
        // to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(SpellChecker::turkish().isValid(), 60000);
        const QTextBlock block = container.document()->firstBlock();
        // Highlighting follows the typing, so the result is polled rather than read at once.
        QTRY_COMPARE(underlined(block), QStringList{"dilekçee"});

        // The context menu over the word offers the dictionary's words first.
        QTextCursor at(container.document());
        at.setPosition(block.text().indexOf("dilekçee") + 3);
        const QPoint point = edit->cursorRect(at).center();
        // The context menu event is built at the word's cursor rectangle, in viewport coordinates
        // plus their global equivalent, and sent to the viewport.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                edit->viewport()->mapToGlobal(point));
        QApplication::sendEvent(edit->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList offered;
        QAction *pick = nullptr;
        // Suggestion entries are told from other menu actions by their objectName "Suggestion".
        for (QAction *a : menu->actions())
            if (a->objectName() == "Suggestion") {
                offered << a->text();
                if (a->text() == "dilekçe")
                    pick = a;
            }
        QVERIFY2(pick, qPrintable(offered.join(", ")));
        // The offered index is reused as a menu position, so this holds only when suggestions come
        // before any other action.
        QCOMPARE(menu->actions().first(), menu->actions().value(offered.indexOf("dilekçe")));
        pick->trigger();
        // The menu is a popup and is closed by hand so it does not stay active for the later
        // steps.
        menu->close();
        QCOMPARE(container.document()->toPlainText(),
                 QString("Encümen toplandı, dilekçe görüşüldü."));
        QTRY_VERIFY(underlined(container.document()->firstBlock()).isEmpty());

        // A correct word offers no suggestion.
        at.setPosition(2);
        const QPoint correct = edit->cursorRect(at).center();
        // contextMenu hands back a new menu, which unique_ptr deletes at the end of the scope.
        std::unique_ptr<QMenu> plain(container.spellHighlighter()->contextMenu(correct));
        for (QAction *a : plain->actions())
            QVERIFY(a->objectName() != "Suggestion");

        // A name the dictionary lacks is added for good, for this user.
        QTextCursor end(container.document());
        end.movePosition(QTextCursor::End);
        edit->setTextCursor(end);
        // The doubled final letter makes a name the dictionary cannot hold.
        type(edit, " Işıkoğluu");
        QTRY_COMPARE(underlined(container.document()->firstBlock()), QStringList{"Işıkoğluu"});
        at.setPosition(container.document()->firstBlock().text().indexOf("Işıkoğluu") + 2);
        std::unique_ptr<QMenu> nameMenu(
            container.spellHighlighter()->contextMenu(edit->cursorRect(at).center()));
        QAction *add = nameMenu->findChild<QAction *>("AddToDictionary");
        QVERIFY(add);
        QCOMPARE(add->text(), QString("Sözlüğe ekle"));
        add->trigger();
        QTRY_VERIFY(underlined(container.document()->firstBlock()).isEmpty());
        // The added word is kept in QSettings under "Yazim/Sozluk" as a string list.
        QVERIFY(
            QSettings("RUFA", "MIZRO").value("Yazim/Sozluk").toStringList().contains("Işıkoğluu"));

        // The underline is the editor's look only: never stored.
        QVERIFY(!container.document()->toHtml().contains("wave"));
    }

    void withoutDictionaryNothingIsUnderlined()
    {
        SpellChecker none("/nonexistent/tr_TR.aff", "/nonexistent/tr_TR.dic");
        QVERIFY(!none.isValid());
        // A checker with no dictionary accepts every word, which is why nothing is underlined.
        QVERIFY(none.isCorrect("dilekçee"));
        QTextEdit edit;
        SpellHighlighter highlighter(none, &edit, &edit);
        highlighter.setDocument(edit.document());
        edit.setPlainText("dilekçee islak");
        // The highlighting pass is forced at once instead of being left to the event loop.
        highlighter.rehighlight();
        QVERIFY(underlined(edit.document()->firstBlock()).isEmpty());
        // A menu is still built, but it carries no suggestions.
        std::unique_ptr<QMenu> menu(highlighter.contextMenu(QPoint(5, 5)));
        for (QAction *a : menu->actions())
            QVERIFY(a->objectName() != "Suggestion");

        // A document of hundreds of pages is not checked.
        QTextDocument huge;
        // A text exactly LongDocument characters long is too large to check: check() leaves the
        // highlighter with no document. A normal document is attached again afterwards.
        huge.setPlainText(QString(SpellHighlighter::LongDocument, QLatin1Char('a')));
        highlighter.check(&huge);
        QVERIFY(!highlighter.document());
        highlighter.check(edit.document());
        QCOMPARE(highlighter.document(), edit.document());
    }
};

MIZRO_TEST_MAIN(TestSpellCheck)
#include "tst_spellcheck.moc"
