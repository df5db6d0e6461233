#pragma once

#include <QToolBar>

class QAction;
class QDialog;
class QFontComboBox;
class QComboBox;
class QTextCharFormat;
class QTextEdit;
class QTextTable;
class QMenu;

namespace mizro::ui {
class DialogRunner;
}

namespace mizro::documents {

/// The word processor's formatting bar over one text editor: font, size,
/// bold, italic, underline, alignment, indent, lists, tables, undo and redo.
/// Buttons follow the text under the cursor.
class FormatToolBar : public QToolBar {
    Q_OBJECT
public:
    enum class Command {
        Undo,
        Redo,
        Bold,
        Italic,
        Underline,
        AlignLeft,
        AlignCenter,
        AlignRight,
        AlignJustify,
        Indent,
        Outdent,
        BulletList,
        NumberedList,
        InsertTable,
        AddRow,
        AddColumn,
        RemoveRow,
        RemoveColumn,
        AddRowAbove,
        MergeCells,
        SplitCell,
        ColumnWidths,
        TableBorders,
        PageBreak,
        ParagraphSpacing,
        LineSpacing100,
        LineSpacing115,
        LineSpacing150,
        LineSpacing200,
        TextColor,
        Highlight,
    };
    Q_ENUM(Command)

    FormatToolBar(QTextEdit *edit, QWidget *parent = nullptr);

    QAction *action(Command command) const { return m_actions.value(int(command)); }
    QFontComboBox *fontBox() const { return m_font; }
    QComboBox *sizeBox() const { return m_size; }
    /// The editor's document was replaced: follow the new one.
    void documentChanged();
    /// Who shows the bar's dialogs (tables); modal by default.
    void setDialogRunner(ui::DialogRunner *runner) { m_dialogs = runner; }
    QMenu *tableMenu() const { return m_tableMenu; }
    QMenu *paragraphMenu() const { return m_paragraphMenu; }

private:
    QAction *add(Command command, const QString &text, const QString &icon,
                 const QKeySequence &key = {}, bool checkable = false);
    /// An entry of a menu only.
    QAction *make(Command command, const QString &text, const QKeySequence &key = {});
    void buildTableMenu();
    void buildParagraphMenu();
    void lineSpacing(int percent);
    void paragraphSpacing();
    void chooseColor(Command command);
    int runDialog(QDialog &dialog);
    void insertTable();
    void setColumnWidths(QTextTable *table);
    void mergeFormat(const QTextCharFormat &format);
    void align(Qt::Alignment alignment);
    void indent(int by);
    void list(int style);
    void tableCommand(Command command);
    void follow();

    QTextEdit *m_edit;
    QFontComboBox *m_font;
    QComboBox *m_size;
    QHash<int, QAction *> m_actions;
    QMenu *m_tableMenu = nullptr;
    QMenu *m_paragraphMenu = nullptr;
    ui::DialogRunner *m_dialogs = nullptr;
};

} // namespace mizro::documents
