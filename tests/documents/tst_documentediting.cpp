// The editor as a clerk types in it: formatting, tables, keys.

#include "documents/documentcontainer.h"
#include "documents/documentprinter.h"
#include "documents/findbar.h"
#include "documents/formattoolbar.h"
#include "documents/pageview.h"
#include "documents/paragraphdialog.h"
#include "documents/tabledialog.h"
#include "documents/textfinder.h"
#include "testsupport.h"
#include "ui/dialogrunner.h"
#include "ui/fileprompts.h"
#include "ui/scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTextTable>
#include <QWheelEvent>

using namespace mizro;
using documents::DocumentContainer;
using Command = documents::FormatToolBar::Command;

namespace {

// Tests the document container's editor as a clerk types in it: caret and selection formatting,
// tables, redo keys, page breaks, spacing, colours, paste, Turkish-aware find and replace, the
// page view with zoom, and pictures. Fixture builds a container on scripted messages and file
// prompts, creates its document object, shows it and waits until it is the active window so
// keyboard shortcuts reach it. Dialogs opened by toolbar commands go through the scripted runner,
// whose script fills the fields and returns Accepted or Rejected. Several tests save with
// saveToStream and load into a second Fixture to show a format survives the stored value.
struct Fixture {
    ui::ScriptedMessages messages;
    ui::ScriptedFilePrompts files;
    DocumentContainer container{messages, files};

    ui::ScriptedDialogRunner dialogs;

    Fixture()
    {
        bar()->setDialogRunner(&dialogs);
        container.resize(900, 700);
        container.createObject("Word.Document");
        container.doVerb(-1);
        container.show();
        // Keys of the screen reach their entries in the active window only.
        container.activateWindow();
        if (!QTest::qWaitForWindowActive(&container))
            qWarning("the document window is not active");
        edit()->setFocus();
    }
    QTextEdit *edit() const { return container.editor(); }
    documents::FormatToolBar *bar() const { return container.toolBar(); }
    QTextDocument *doc() const { return container.document(); }
    void type(const QString &text) { test::typeText(edit(), text); }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(edit(), Qt::Key(key), mods);
    }
    /// "Tablo Ekle" with the dialog answered.
    QTextTable *insertTable(int rows, int columns)
    {
        // The script is stored in the runner and called during trigger() below, while rows and
        // columns are still alive.
        dialogs.setScript([&](QDialog &d) {
            auto &t = static_cast<documents::TableDialog &>(d);
            t.rowsBox()->setValue(rows);
            t.columnsBox()->setValue(columns);
            return int(QDialog::Accepted);
        });
        bar()->action(Command::InsertTable)->trigger();
        // The new table is the one holding the caret; a rejected dialog leaves no table, so null
        // is returned.
        return edit()->textCursor().currentTable();
    }
};

// The character format of the text at the first occurrence of word.
QString cellText(QTextTable *t, int row, int column)
{
    // Selects from the cell's first to its last cursor position and returns the selected text.
    const QTextTableCell cell = t->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

// Returns the character format of the first character of the first match of word, or an empty
// format when word is absent, which none of the marked checks accept.
QTextCharFormat formatOf(QTextDocument *doc, const QString &word)
{
    QTextCursor c = doc->find(word);
    if (c.isNull())
        return {};
    // A cursor's charFormat is that of the character before it, so one past the match start gives
    // the match's first character.
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

class TestDocumentEditing : public QObject {
    Q_OBJECT
private slots:
    // Bold off used to un-bold the word just typed: on a caret a format is
    // for what comes next.
    void caretFormatIsForWhatIsTypedNext_data()
    {
        // Non-negative values are toolbar commands; -1 stands for the size box and -2 for the font
        // box.
        QTest::addColumn<int>("command");
        QTest::newRow("bold") << int(Command::Bold);
        QTest::newRow("italic") << int(Command::Italic);
        QTest::newRow("underline") << int(Command::Underline);
        QTest::newRow("size") << -1;
        QTest::newRow("font") << -2;
    }
    void caretFormatIsForWhatIsTypedNext()
    {
        QFETCH(int, command);
        Fixture f;
        // Toggle commands are triggered once to turn on and again to turn off; the boxes are sent
        // 20 or 12 points, and one of two font families.
        const auto apply = [&](bool on) {
            if (command >= 0) {
                f.bar()->action(Command(command))->trigger();
            } else if (command == -1) {
                emit f.bar()->sizeBox()->textActivated(on ? "20" : "12");
            } else {
                emit f.bar()->fontBox()->textActivated(on ? "DejaVu Sans" : "Liberation Serif");
            }
        };
        // The check for each row's format: weight, italic, underline, 20 points, or the first font
        // family.
        const auto marked = [&](const QTextCharFormat &c) {
            switch (command) {
            case int(Command::Bold):
                return c.fontWeight() >= QFont::Bold;
            case int(Command::Italic):
                return c.fontItalic();
            case int(Command::Underline):
                return c.fontUnderline();
            case -1:
                return c.fontPointSize() == 20;
            default:
                return c.fontFamilies().toStringList().value(0) == "DejaVu Sans";
            }
        };
        // The caret is unselected when the format is applied, so it must reach only the text typed
        // next.
        f.type("Önce ");
        apply(true);
        f.type("Başlık");
        apply(false);
        f.type(" sonra");
        QCOMPARE(f.doc()->toPlainText(), "Önce Başlık sonra");
        QVERIFY(!marked(formatOf(f.doc(), "Önce")));
        QVERIFY(marked(formatOf(f.doc(), "Başlık")));
        // The tail "lık" is checked as well, so every typed character is covered, not only the
        // first.
        QVERIFY(marked(formatOf(f.doc(), "lık")));
        QVERIFY(!marked(formatOf(f.doc(), "sonra")));
        // A selection is still formatted as a whole.
        QTextCursor c = f.doc()->find("sonra");
        f.edit()->setTextCursor(c);
        apply(true);
        QVERIFY(marked(formatOf(f.doc(), "sonra")));
        QVERIFY(!marked(formatOf(f.doc(), "Önce")));
    }

    // "Tablo Ekle" always gave 2 × 3, Tab typed a tab, and "Satır Ekle" left
    // the caret in the old row.
    void tablesAsAClerkFillsThem()
    {
        Fixture f;
        // A 1 × 2 table from the dialog, with exactly one dialog run.
        QTextTable *t = f.insertTable(1, 2);
        QVERIFY(t);
        QCOMPARE(t->rows(), 1);
        QCOMPARE(t->columns(), 2);
        QCOMPARE(f.dialogs.runs(), 1);
        f.type("Adı");
        // Tab moves to the next cell instead of typing a tab.
        f.key(Qt::Key_Tab);
        f.type("Görevi");
        // Tab in the last cell opens a new row.
        f.key(Qt::Key_Tab);
        f.type("Ayşe");
        f.key(Qt::Key_Tab);
        f.type("Başkan");
        QCOMPARE(t->rows(), 2);
        QCOMPARE(cellText(t, 0, 0), "Adı");
        QCOMPARE(cellText(t, 0, 1), "Görevi");
        QCOMPARE(cellText(t, 1, 0), "Ayşe");
        QCOMPARE(cellText(t, 1, 1), "Başkan");
        QVERIFY(!f.doc()->toPlainText().contains('\t'));
        // Shift+Tab goes back to cell (1, 0) with the caret at its end, so "-" is appended to
        // "Ayşe".
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        f.type("-");
        QCOMPARE(cellText(t, 1, 0), "Ayşe-");

        // Rows above and below: typing goes into the new row.
        f.bar()->action(Command::AddRow)->trigger();
        f.type("Alt");
        f.edit()->setTextCursor(t->cellAt(0, 1).firstCursorPosition());
        f.bar()->action(Command::AddRowAbove)->trigger();
        f.type("Üst");
        QCOMPARE(t->rows(), 4);
        QCOMPARE(cellText(t, 0, 1), "Üst");
        QCOMPARE(cellText(t, 1, 1), "Görevi");
        QCOMPARE(cellText(t, 3, 0), "Alt");

        // Column widths through their dialog, in shares of the width.
        f.dialogs.setScript([](QDialog &d) {
            auto &w = static_cast<documents::ColumnWidthDialog &>(d);
            w.boxes()[0]->setValue(30);
            w.boxes()[1]->setValue(70);
            return int(QDialog::Accepted);
        });
        f.bar()->action(Command::ColumnWidths)->trigger();
        const QList<QTextLength> widths = t->format().columnWidthConstraints();
        QCOMPARE(widths.size(), 2);
        QCOMPARE(widths[0].rawValue(), 30.0);
        QCOMPARE(widths[1].rawValue(), 70.0);

        // Merge the first row's cells, then split them again.
        QTextCursor c = t->cellAt(0, 0).firstCursorPosition();
        c.setPosition(t->cellAt(0, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
        f.edit()->setTextCursor(c);
        f.bar()->action(Command::MergeCells)->trigger();
        QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
        f.edit()->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
        f.bar()->action(Command::SplitCell)->trigger();
        QCOMPARE(t->cellAt(0, 0).columnSpan(), 1);

        // Borders off and on.
        QVERIFY(f.bar()->action(Command::TableBorders)->isChecked());
        f.bar()->action(Command::TableBorders)->trigger();
        QCOMPARE(t->format().border(), 0.0);
        f.bar()->action(Command::TableBorders)->trigger();
        QCOMPARE(t->format().border(), 1.0);
        // What the format keeps survives storing and loading.
        const QByteArray value = f.container.saveToStream();
        Fixture g;
        g.container.loadFromStream(value);
        // Block 1 of the reloaded document lies inside the table, which must keep its 4 rows and
        // the 70 share of column 2.
        QTextTable *again = QTextCursor(g.doc()->findBlockByNumber(1)).currentTable();
        QVERIFY(again);
        QCOMPARE(again->rows(), 4);
        QCOMPARE(again->format().columnWidthConstraints().value(1).rawValue(), 70.0);
    }

    void cancelledTableDialogInsertsNothing()
    {
        Fixture f;
        // A rejected table dialog must leave no table and no text.
        f.dialogs.setScript([](QDialog &) { return int(QDialog::Rejected); });
        f.bar()->action(Command::InsertTable)->trigger();
        QVERIFY(!f.edit()->textCursor().currentTable());
        QCOMPARE(f.doc()->toPlainText(), QString());
    }

    // Ctrl+Y did nothing; Ctrl+Shift+Z redoes too.
    void redoKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void redoKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        Fixture f;
        f.type("Karar");
        // One Ctrl+Z removes the whole typed word, leaving the document empty for the redo key to
        // restore.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.doc()->toPlainText(), QString());
        f.key(key, Qt::KeyboardModifiers(mods));
        QCOMPARE(f.doc()->toPlainText(), "Karar");
    }

    // Ctrl+Enter did nothing: it starts a new page, on paper too, and the
    // paragraphs typed after it do not each start one.
    void ctrlEnterStartsANewPage()
    {
        Fixture f;
        f.type("Birinci sayfa");
        // Ctrl+Return ends the first page; the plain Return after it must not start a third, so
        // two pages are counted, and again after storing and loading.
        f.key(Qt::Key_Return, Qt::ControlModifier);
        f.type("İkinci sayfa");
        f.key(Qt::Key_Return);
        f.type("yine ikinci");
        const documents::PageSetup page = f.container.pageSetup();
        QCOMPARE(documents::DocumentPrinter::pageCount(*f.doc(), page), 2);
        // It is kept in the stored value.
        Fixture g;
        g.container.loadFromStream(f.container.saveToStream());
        QCOMPARE(documents::DocumentPrinter::pageCount(*g.doc(), page), 2);
    }

    // Line spacing 1, 1.15, 1.5 and 2, and the room before and after a
    // paragraph, are kept by the stored value.
    void paragraphAndLineSpacing()
    {
        Fixture f;
        f.type("Madde");
        // Proportional line height of 150, then paragraph room before and after through the
        // dialog.
        f.bar()->action(Command::LineSpacing150)->trigger();
        f.dialogs.setScript([](QDialog &d) {
            auto &p = static_cast<documents::ParagraphDialog &>(d);
            p.beforeBox()->setValue(6);
            p.afterBox()->setValue(12);
            return int(QDialog::Accepted);
        });
        f.bar()->action(Command::ParagraphSpacing)->trigger();
        Fixture g;
        g.container.loadFromStream(f.container.saveToStream());
        const QTextBlockFormat b = g.doc()->begin().blockFormat();
        QCOMPARE(b.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        QCOMPARE(b.lineHeight(), 150.0);
        // The stored margins are 4/3 of the dialog values: 6 becomes 8 and 12 becomes 16.
        QCOMPARE(b.topMargin(), 8.0);
        QCOMPARE(b.bottomMargin(), 16.0);
        g.edit()->moveCursor(QTextCursor::End);
        // Refreshes the toolbar from the caret's block so the line-spacing action shows as
        // checked.
        g.bar()->documentChanged();
        QVERIFY(g.bar()->action(Command::LineSpacing150)->isChecked());
    }

    void textColourAndHighlight()
    {
        Fixture f;
        // Both colour dialogs are answered with the same red, which must apply to the text typed
        // next as foreground and background.
        for (Command c : {Command::TextColor, Command::Highlight}) {
            f.dialogs.setScript([](QDialog &d) {
                static_cast<QColorDialog &>(d).setCurrentColor(QColor(200, 0, 0));
                return int(QDialog::Accepted);
            });
            f.bar()->action(c)->trigger();
        }
        f.type("Kırmızı");
        const QTextCharFormat k = formatOf(f.doc(), "Kırmızı");
        QCOMPARE(k.foreground().color(), QColor(200, 0, 0));
        QCOMPARE(k.background().color(), QColor(200, 0, 0));
    }

    // Pasting lost the first paragraph's centring.
    void pasteKeepsTheFirstParagraphsAlignment()
    {
        Fixture f;
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto *mime = new QMimeData;
        mime->setHtml("<p align=\"center\">KARAR</p><p align=\"justify\">Metin</p>");
        QApplication::clipboard()->setMimeData(mime);
        f.edit()->paste();
        QCOMPARE(f.doc()->toPlainText(), "KARAR\nMetin");
        // Only the horizontal part of the alignment is compared: the first paragraph centred, the
        // second justified.
        QCOMPARE(f.doc()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(f.doc()->begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignJustify);
    }

    // Without case, Turkish letters pair as Turkish has them: I with ı and
    // İ with i, never I with i.
    void findWithTurkishCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("found");
        QTest::newRow("ı finds I") << "IŞIK yandı"
                                   << "ışık" << false << "IŞIK";
        QTest::newRow("i finds İ") << "İL MERKEZİ"
                                   << "il" << false << "İL";
        QTest::newRow("i never finds I") << "ILIK su"
                                         << "ilik" << false << "";
        QTest::newRow("I never finds i") << "ilik su"
                                         << "ILIK" << false << "";
        QTest::newRow("İ finds i") << "belediye iş"
                                   << "İŞ" << false << "iş";
        QTest::newRow("case kept") << "Işık ışık"
                                   << "ışık" << true << "ışık";
    }
    void findWithTurkishCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, sought);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, found);
        QTextDocument doc;
        doc.setPlainText(text);
        // Searches from the start of the document; a null cursor means nothing was found and is
        // compared as an empty string.
        const QTextCursor c =
            documents::TextFinder::find(doc, sought, QTextCursor(&doc), caseSensitive);
        QCOMPARE(c.isNull() ? QString() : c.selectedText(), found);
    }

    // Ctrl+H: find, replace one, replace all, each undone as one.
    void findAndReplaceAsTheClerkDoes()
    {
        Fixture f;
        f.type("İlçe ilçe ILÇE ilçe");
        // Ctrl+H opens the find bar with its replace field shown and the focus in the find field.
        f.key(Qt::Key_H, Qt::ControlModifier);
        documents::FindBar *bar = f.container.findBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->replaceEdit()->isVisible());
        QVERIFY(bar->findEdit()->hasFocus());
        test::typeText(bar->findEdit(), "ilçe");
        test::typeText(bar->replaceEdit(), "İl");
        // Without case, "ilçe" matches "İlçe" at position 0 because İ pairs with i.
        QVERIFY(bar->findNext());
        QCOMPARE(f.edit()->textCursor().selectionStart(), 0);
        bar->replaceOne();
        QCOMPARE(f.doc()->toPlainText(), "İl ilçe ILÇE ilçe");
        QCOMPARE(bar->replaceAll(), 2);
        QCOMPARE(f.doc()->toPlainText(), "İl İl ILÇE İl");
        // One undo reverts the whole replaceAll.
        f.edit()->undo();
        QCOMPARE(f.doc()->toPlainText(), "İl ilçe ILÇE ilçe");
        // Esc closes the bar, not the screen.
        QTest::keyClick(bar->findEdit(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(f.container.isVisible());
    }

    // The editor wrapped at the window, not the paper; the page view shows
    // the pages as printed and zooms.
    void pageViewAndZoom()
    {
        Fixture f;
        const documents::PrintedPages pages(*f.doc(), f.container.pageSetup());
        // The editor wraps at the printed text width of the paper, not at the window's width.
        QCOMPARE(f.edit()->lineWrapMode(), QTextEdit::FixedPixelWidth);
        QCOMPARE(f.edit()->lineWrapColumnOrWidth(), qRound(pages.paintRect().width()));
        // Sixty lines fill two printed pages, matched by the page view's count.
        for (int i = 0; i < 60; ++i)
            f.type(QString("Satır %1").arg(i)), f.key(Qt::Key_Return);
        f.container.pageViewAction()->trigger();
        documents::PageView *view = f.container.pageView();
        QVERIFY(view->isVisible());
        QVERIFY(!f.edit()->isVisible());
        QCOMPARE(view->pageCount(),
                 documents::DocumentPrinter::pageCount(*f.doc(), f.container.pageSetup()));
        QCOMPARE(view->pageCount(), 2);
        const int height = view->widget()->height();
        // Ctrl+Plus steps the zoom from 100 to 125, which the zoom box shows as "%125" and which
        // makes the page widget taller.
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoom(), 125);
        QCOMPARE(f.container.zoomBox()->currentText(), "%125");
        QVERIFY(view->widget()->height() > height);
        // A wheel step of -120 with Ctrl steps the zoom back to 100.
        QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(view->zoom(), 100);
        // The zoom box's first entry is 50.
        f.container.zoomBox()->setCurrentIndex(0);
        emit f.container.zoomBox()->activated(0);
        QCOMPARE(view->zoom(), 50);
        // Back to writing.
        f.container.pageViewAction()->trigger();
        QVERIFY(f.edit()->isVisible());
    }

    // A picture from a file goes into the text no wider than the paper's
    // text, and stays inside the stored value.
    void pictureIsScaledToTheTextAndStored()
    {
        Fixture f;
        QTemporaryDir dir;
        // A 3000 × 1000 picture is wider than the text, so it must be scaled down.
        QImage logo(3000, 1000, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QVERIFY(logo.save(dir.filePath("logo.jpg")));
        // The scripted file prompt returns this path when the picture action asks for a file.
        f.files.answer(dir.filePath("logo.jpg"));
        f.container.pictureAction()->trigger();
        QCOMPARE(f.messages.entries().size(), 0);
        Fixture g;
        g.container.loadFromStream(f.container.saveToStream());
        QTextCursor c(g.doc());
        c.movePosition(QTextCursor::NextCharacter);
        QVERIFY(c.charFormat().isImageFormat());
        const QTextImageFormat image = c.charFormat().toImageFormat();
        const documents::PrintedPages pages(*g.doc(), g.container.pageSetup());
        // After storing and loading, the picture fits the text width, is wider than half of it,
        // keeps its 3:1 ratio, and is embedded as PNG data.
        QVERIFY(image.width() <= pages.paintRect().width());
        QVERIFY(image.width() > pages.paintRect().width() / 2);
        QCOMPARE(qRound(image.height() * 3), qRound(image.width()));
        QVERIFY(image.name().startsWith("data:image/png;base64,"));
        // A file that is no picture is told.
        QFile bad(dir.filePath("bad.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        f.files.answer(bad.fileName());
        f.container.pictureAction()->trigger();
        QCOMPARE(f.messages.entries().size(), 1);
        QVERIFY(f.messages.last().startsWith("Resim okunamadı"));
    }
};

MIZRO_TEST_MAIN(TestDocumentEditing)
#include "tst_documentediting.moc"
