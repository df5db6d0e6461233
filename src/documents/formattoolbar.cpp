/*
 * Builds the Turkish-labelled formatting toolbar for one QTextEdit and keeps it in step with the
 * caret. Each command gets a QAction: make() creates it, stores it by command number and gives it
 * a shortcut, and add() also puts it on the bar with a theme icon or a drawn one. Triggered
 * actions change the edit's character, block, list or table formats and then hand focus back to
 * the text. follow() runs on every caret or format change and reads the formats back into the
 * check states, font box, size box and enabled table commands. Dialogs go through runDialog(),
 * which uses m_dialogs when it is set.
 */
#include "formattoolbar.h"

#include "documentedit.h"
#include "paragraphdialog.h"
#include "tabledialog.h"

#include "ui/dialogrunner.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QIcon>
#include <QMenu>
#include <QMetaEnum>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>

namespace mizro::documents {

namespace {

using Command = FormatToolBar::Command;

// Draws one horizontal line per span, stepping down 4 pixels from y = 4, so four spans land at y =
// 4, 8, 12 and 16 of the 20-pixel icon.
void lines(QPainter &p, const QList<QPair<int, int>> &spans)
{
    int y = 4;
    for (const auto &[from, to] : spans) {
        p.drawLine(from, y, to, y);
        y += 4;
    }
}

// Outlines the rectangle and splits it into a 3 by 3 grid with integer thirds; for QRect(2, 3, 16,
// 14) the inner columns fall at x = 7 and 12 and the inner rows at y = 7 and 12.
void grid(QPainter &p, const QRect &r)
{
    p.drawRect(r);
    for (int i = 1; i < 3; ++i) {
        p.drawLine(r.left() + i * r.width() / 3, r.top(), r.left() + i * r.width() / 3, r.bottom());
        p.drawLine(r.left(), r.top() + i * r.height() / 3, r.right(), r.top() + i * r.height() / 3);
    }
}

// Icons drawn here, so that the bar looks the same with any icon theme or none.
QIcon drawnIcon(Command c)
{
    // Each icon is painted on a transparent 20 by 20 pixmap; the bar asks for 18 by 18, so QIcon
    // scales it down.
    QPixmap pix(20, 20);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x30, 0x30, 0x30), 1.6);
    p.setPen(pen);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    // The lambda changes the shared font f, so it sets all three style flags on every call, and no
    // earlier glyph's bold or italic carries over.
    const auto letter = [&](const QString &text, bool bold, bool italic, bool underline) {
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    };
    switch (c) {
    case Command::Undo:
        letter(QStringLiteral("\u21B6"), true, false, false);
        break;
    case Command::Redo:
        letter(QStringLiteral("\u21B7"), true, false, false);
        break;
    case Command::Bold:
        letter(QStringLiteral("B"), true, false, false);
        break;
    case Command::Italic:
        letter(QStringLiteral("I"), false, true, false);
        break;
    case Command::Underline:
        letter(QStringLiteral("U"), false, false, true);
        break;
    case Command::AlignLeft:
        lines(p, {{2, 18}, {2, 12}, {2, 18}, {2, 10}});
        break;
    case Command::AlignCenter:
        lines(p, {{2, 18}, {5, 15}, {2, 18}, {6, 14}});
        break;
    case Command::AlignRight:
        lines(p, {{2, 18}, {8, 18}, {2, 18}, {10, 18}});
        break;
    case Command::AlignJustify:
        lines(p, {{2, 18}, {2, 18}, {2, 18}, {2, 18}});
        break;
    case Command::Indent:
    // Both indent icons share the same four lines; only the filled triangle's direction differs:
    // it points right for Indent and left for Outdent.
    case Command::Outdent: {
        lines(p, {{2, 18}, {9, 18}, {9, 18}, {2, 18}});
        const bool in = c == Command::Indent;
        const QPolygonF arrow = in ? QPolygonF({QPointF(2, 6), QPointF(6, 10), QPointF(2, 14)})
                                   : QPolygonF({QPointF(6, 6), QPointF(2, 10), QPointF(6, 14)});
        p.setBrush(pen.color());
        p.drawPolygon(arrow);
        break;
    }
    case Command::BulletList:
        p.setBrush(pen.color());
        for (int y : {5, 10, 15})
            p.drawEllipse(QPointF(4, y), 1.6, 1.6);
        for (int y : {5, 10, 15})
            p.drawLine(8, y, 18, y);
        break;
    case Command::NumberedList:
        // At 6 pixels, three digits fit in 5-pixel rows beside the lines at y = 5, 10 and 15.
        f.setPixelSize(6);
        p.setFont(f);
        for (int i = 0; i < 3; ++i) {
            p.drawText(QRect(0, 2 + 5 * i, 7, 6), Qt::AlignCenter, QString::number(i + 1));
            p.drawLine(8, 5 + 5 * i, 18, 5 + 5 * i);
        }
        break;
    case Command::InsertTable:
        grid(p, QRect(2, 3, 16, 14));
        break;
    case Command::TextColor:
    // The coloured bar under the letter shows the command's colour: dark red for text colour,
    // yellow for highlight.
    case Command::Highlight: {
        const QColor mark =
            c == Command::TextColor ? QColor(0xc0, 0x10, 0x10) : QColor(0xff, 0xe0, 0x30);
        p.fillRect(QRect(1, 15, 18, 4), mark);
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, -1, 20, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    // Of the commands this file passes to add(), only AddRow, AddColumn, RemoveRow and
    // RemoveColumn reach this branch.
    default: {
        // Rows and columns: a small table and a plus or a minus.
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
        grid(p, QRect(1, 1, 12, 12));
        const bool add = c == Command::AddRow || c == Command::AddColumn;
        p.setPen(QPen(add ? QColor(0x1f, 0x7a, 0x1f) : QColor(0xb0, 0x20, 0x20), 2.2));
        // A minus sign is always drawn; for the two add commands a vertical stroke through its
        // middle turns it into a plus.
        p.drawLine(11, 16, 19, 16);
        if (add)
            p.drawLine(15, 12, 15, 20);
        p.setPen(QPen(QColor(0x30, 0x60, 0xb0), 1.6));
        // The blue bar marks what changes: a horizontal one under the grid for rows, a vertical
        // one beside it for columns.
        if (c == Command::AddRow || c == Command::RemoveRow)
            p.drawLine(1, 17, 8, 17);
        else
            p.drawLine(17, 1, 17, 9);
        break;
    }
    }
    return QIcon(pix);
}

} // namespace

FormatToolBar::FormatToolBar(QTextEdit *edit, QWidget *parent)
    : QToolBar(parent), m_edit(edit), m_font(new QFontComboBox(this)), m_size(new QComboBox(this))
{
    setObjectName(QStringLiteral("FormatToolBar"));
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // Actions appear on the bar in the order add() and addWidget() are called, so the order of
    // these calls sets the layout.
    add(Command::Undo, QStringLiteral("Geri Al"), QStringLiteral("edit-undo"), QKeySequence::Undo);
    add(Command::Redo, QStringLiteral("Yinele"), QStringLiteral("edit-redo"), QKeySequence::Redo);
    addSeparator();
    m_font->setObjectName(QStringLiteral("FontBox"));
    m_font->setToolTip(QStringLiteral("Yazı tipi"));
    m_font->setMaximumWidth(130);
    addWidget(m_font);
    m_size->setObjectName(QStringLiteral("SizeBox"));
    m_size->setToolTip(QStringLiteral("Yazı boyutu"));
    // The size box is editable so any size can be typed; the textActivated handler below accepts
    // only sizes from 4 to 96.
    m_size->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        m_size->addItem(QString::number(s));
    m_size->setMaximumWidth(60);
    addWidget(m_size);
    addSeparator();
    add(Command::Bold, QStringLiteral("Kalın"), QStringLiteral("format-text-bold"),
        QKeySequence::Bold, true);
    add(Command::Italic, QStringLiteral("İtalik"), QStringLiteral("format-text-italic"),
        QKeySequence::Italic, true);
    add(Command::Underline, QStringLiteral("Altı Çizili"), QStringLiteral("format-text-underline"),
        QKeySequence::Underline, true);
    addSeparator();
    // QActionGroup is exclusive by default, so checking one alignment unchecks the other three;
    // follow() relies on this when it checks only one of them.
    auto *alignments = new QActionGroup(this);
    const struct {
        Command command;
        const char *text;
        const char *icon;
        Qt::Key key;
    } aligns[] = {{Command::AlignLeft, "Sola Yasla", "format-justify-left", Qt::Key_L},
                  {Command::AlignCenter, "Ortala", "format-justify-center", Qt::Key_E},
                  {Command::AlignRight, "Sağa Yasla", "format-justify-right", Qt::Key_R},
                  {Command::AlignJustify, "İki Yana Yasla", "format-justify-fill", Qt::Key_J}};
    // Each alignment gets Ctrl plus its letter, for example Ctrl+E for centre, and is made
    // checkable so it can show the current paragraph's alignment.
    for (const auto &a : aligns)
        alignments->addAction(add(a.command, QString::fromUtf8(a.text), QString::fromUtf8(a.icon),
                                  QKeySequence(Qt::CTRL | a.key), true));
    addSeparator();
    add(Command::Outdent, QStringLiteral("Girintiyi Azalt"), QStringLiteral("format-indent-less"));
    add(Command::Indent, QStringLiteral("Girintiyi Artır"), QStringLiteral("format-indent-more"));
    add(Command::BulletList, QStringLiteral("Madde İşaretli Liste"),
        QStringLiteral("format-list-unordered"));
    add(Command::NumberedList, QStringLiteral("Numaralı Liste"),
        QStringLiteral("format-list-ordered"));
    addSeparator();
    add(Command::InsertTable, QStringLiteral("Tablo Ekle"), QStringLiteral("insert-table"));
    add(Command::AddRow, QStringLiteral("Satır Ekle"),
        QStringLiteral("edit-table-insert-row-below"));
    add(Command::AddColumn, QStringLiteral("Sütun Ekle"),
        QStringLiteral("edit-table-insert-column-right"));
    add(Command::RemoveRow, QStringLiteral("Satırı Sil"), QStringLiteral("edit-table-delete-row"));
    add(Command::RemoveColumn, QStringLiteral("Sütunu Sil"),
        QStringLiteral("edit-table-delete-column"));
    // Both menus must be built before the connects below and before documentChanged(), because
    // those look up AddRowAbove, the other menu-only table commands and the line-spacing actions,
    // which only these two calls create.
    buildTableMenu();
    buildParagraphMenu();
    add(Command::TextColor, QStringLiteral("Yazı Rengi"), QStringLiteral("format-text-color"));
    add(Command::Highlight, QStringLiteral("Vurgu Rengi"), QStringLiteral("format-fill-color"));
    connect(action(Command::TextColor), &QAction::triggered, this,
            [this] { chooseColor(Command::TextColor); });
    connect(action(Command::Highlight), &QAction::triggered, this,
            [this] { chooseColor(Command::Highlight); });
    // Ctrl+Y as most word processors have it, and the desktop's own key.
    action(Command::Redo)
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    connect(action(Command::Undo), &QAction::triggered, m_edit, &QTextEdit::undo);
    connect(action(Command::Redo), &QAction::triggered, m_edit, &QTextEdit::redo);
    // triggered passes the action's new checked state, so a second click sets the weight back to
    // normal rather than bold again.
    connect(action(Command::Bold), &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(action(Command::Italic), &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(action(Command::Underline), &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    // AlignAbsolute keeps left and right literal; without it, Qt mirrors AlignLeft and AlignRight
    // in right-to-left text.
    connect(action(Command::AlignLeft), &QAction::triggered, this,
            [this] { align(Qt::AlignLeft | Qt::AlignAbsolute); });
    connect(action(Command::AlignCenter), &QAction::triggered, this,
            [this] { align(Qt::AlignHCenter); });
    connect(action(Command::AlignRight), &QAction::triggered, this,
            [this] { align(Qt::AlignRight | Qt::AlignAbsolute); });
    connect(action(Command::AlignJustify), &QAction::triggered, this,
            [this] { align(Qt::AlignJustify); });
    connect(action(Command::Indent), &QAction::triggered, this, [this] { indent(1); });
    connect(action(Command::Outdent), &QAction::triggered, this, [this] { indent(-1); });
    connect(action(Command::BulletList), &QAction::triggered, this,
            [this] { list(QTextListFormat::ListDisc); });
    connect(action(Command::NumberedList), &QAction::triggered, this,
            [this] { list(QTextListFormat::ListDecimal); });
    // Every table command goes through tableCommand(), which checks whether the caret is in a
    // table; only InsertTable works outside one.
    for (Command c : {Command::InsertTable, Command::AddRow, Command::AddColumn, Command::RemoveRow,
                      Command::RemoveColumn, Command::AddRowAbove, Command::MergeCells,
                      Command::SplitCell, Command::ColumnWidths, Command::TableBorders})
        connect(action(c), &QAction::triggered, this, [this, c] { tableCommand(c); });
    connect(m_font, &QFontComboBox::textActivated, this, [this](const QString &family) {
        QTextCharFormat f;
        f.setFontFamilies({family});
        mergeFormat(f);
    });
    connect(m_size, &QComboBox::textActivated, this, [this](const QString &text) {
        const double size = text.toDouble();
        if (size < 4 || size > 96)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    // Both signals are needed: moving the caret between runs that share one character format does
    // not emit currentCharFormatChanged, yet the paragraph's alignment, list or table may differ.
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &FormatToolBar::follow);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &FormatToolBar::follow);
    connect(m_edit, &QTextEdit::undoAvailable, action(Command::Undo), &QAction::setEnabled);
    connect(m_edit, &QTextEdit::redoAvailable, action(Command::Redo), &QAction::setEnabled);
    // undoAvailable and redoAvailable report only changes, so the current state is read once here,
    // and follow() sets the initial checks.
    documentChanged();
}

QAction *FormatToolBar::make(Command command, const QString &text, const QKeySequence &key)
{
    auto *a = new QAction(text, this);
    // The object name is the enum key's text, such as "Bold"; QMetaEnum::fromType requires Command
    // to be registered with the meta-object system.
    a->setObjectName(QString::fromLatin1(QMetaEnum::fromType<Command>().valueToKey(int(command))));
    // The tooltip adds the shortcut in the platform's own notation, for example "Kalın (Ctrl+B)".
    a->setToolTip(key.isEmpty() ? text
                                : text + QStringLiteral(" (") +
                                      key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // Only while the document has the focus: the screen's own keys stay.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // With WidgetWithChildrenShortcut, a shortcut works only when the action belongs to a
        // widget in the focus chain, so each action is added to the edit itself.
        m_edit->addAction(a);
    }
    // Keyed by the command's integer value; a second make() with the same command would replace
    // the earlier entry.
    m_actions.insert(int(command), a);
    return a;
}

QAction *FormatToolBar::add(Command command, const QString &text, const QString &icon,
                            const QKeySequence &key, bool checkable)
{
    QAction *a = make(command, text, key);
    // QIcon::fromTheme uses the drawn icon only when the theme has no icon of that name.
    a->setIcon(QIcon::fromTheme(icon, drawnIcon(command)));
    a->setCheckable(checkable);
    addAction(a);
    return a;
}

// The commands made here without add() live only in the menu; InsertTable and the four row and
// column commands appear both on the bar and in the menu.
void FormatToolBar::buildTableMenu()
{
    make(Command::AddRowAbove, QStringLiteral("Üste Satır Ekle"));
    make(Command::MergeCells, QStringLiteral("Hücreleri Birleştir"));
    make(Command::SplitCell, QStringLiteral("Hücreyi Böl"));
    make(Command::ColumnWidths, QStringLiteral("Sütun Genişlikleri..."));
    // Checkable so follow() can show whether the current table has a visible border.
    make(Command::TableBorders, QStringLiteral("Kenarlıklar"))->setCheckable(true);
    m_tableMenu = new QMenu(this);
    m_tableMenu->setObjectName(QStringLiteral("TableMenu"));
    for (Command c : {Command::InsertTable, Command::AddRowAbove, Command::AddRow,
                      Command::AddColumn, Command::RemoveRow, Command::RemoveColumn})
        m_tableMenu->addAction(action(c));
    m_tableMenu->addSeparator();
    for (Command c :
         {Command::MergeCells, Command::SplitCell, Command::ColumnWidths, Command::TableBorders})
        m_tableMenu->addAction(action(c));
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("TableButton"));
    button->setText(QStringLiteral("Tablo"));
    button->setToolTip(QStringLiteral("Tablo komutları"));
    button->setMenu(m_tableMenu);
    button->setPopupMode(QToolButton::InstantPopup);
    addWidget(button);
}

void FormatToolBar::buildParagraphMenu()
{
    m_paragraphMenu = new QMenu(this);
    m_paragraphMenu->setObjectName(QStringLiteral("ParagraphMenu"));
    // An exclusive group, so at most one spacing entry shows a check.
    auto *spacings = new QActionGroup(this);
    const struct {
        Command command;
        const char *text;
        int percent;
    } lines[] = {{Command::LineSpacing100, "Satır Aralığı 1", 100},
                 {Command::LineSpacing115, "Satır Aralığı 1,15", 115},
                 {Command::LineSpacing150, "Satır Aralığı 1,5", 150},
                 {Command::LineSpacing200, "Satır Aralığı 2", 200}};
    for (const auto &l : lines) {
        QAction *a = make(l.command, QString::fromUtf8(l.text));
        a->setCheckable(true);
        spacings->addAction(a);
        m_paragraphMenu->addAction(a);
        // The lambda keeps its own copy of the percent, because the local array is gone by the
        // time the action fires.
        connect(a, &QAction::triggered, this, [this, p = l.percent] { lineSpacing(p); });
    }
    m_paragraphMenu->addSeparator();
    QAction *spacing = make(Command::ParagraphSpacing, QStringLiteral("Paragraf Aralığı..."));
    m_paragraphMenu->addAction(spacing);
    connect(spacing, &QAction::triggered, this, &FormatToolBar::paragraphSpacing);
    // The text after the tab appears in the menu's shortcut column; this action sets no shortcut
    // of its own.
    QAction *pageBreak = make(Command::PageBreak, QStringLiteral("Sayfa Sonu\tCtrl+Enter"));
    m_paragraphMenu->addAction(pageBreak);
    connect(pageBreak, &QAction::triggered, this, [this] {
        DocumentEdit::insertPageBreak(*m_edit);
        m_edit->setFocus();
    });
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("ParagraphButton"));
    button->setText(QStringLiteral("Paragraf"));
    button->setToolTip(QStringLiteral("Satır ve paragraf aralığı, sayfa sonu"));
    button->setMenu(m_paragraphMenu);
    button->setPopupMode(QToolButton::InstantPopup);
    addWidget(button);
}

void FormatToolBar::lineSpacing(int percent)
{
    QTextCursor c = m_edit->textCursor();
    QTextBlockFormat f;
    f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    // mergeBlockFormat changes only the line height, and applies it to every block the selection
    // touches.
    c.mergeBlockFormat(f);
    m_edit->setFocus();
}

void FormatToolBar::paragraphSpacing()
{
    // Points on the dialog, layout pixels (96 dpi) in the document.
    constexpr double PixelsPerPoint = 96.0 / 72.0;
    QTextCursor c = m_edit->textCursor();
    const QTextBlockFormat now = c.blockFormat();
    ParagraphDialog dialog(now.topMargin() / PixelsPerPoint, now.bottomMargin() / PixelsPerPoint,
                           this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    QTextBlockFormat f;
    f.setTopMargin(dialog.before() * PixelsPerPoint);
    f.setBottomMargin(dialog.after() * PixelsPerPoint);
    c.mergeBlockFormat(f);
    m_edit->setFocus();
}

void FormatToolBar::chooseColor(Command command)
{
    const QTextCharFormat now = m_edit->currentCharFormat();
    const bool text = command == Command::TextColor;
    // The dialog opens on the colour already in effect at the caret: the foreground for text
    // colour, the background for highlight.
    QColorDialog dialog(text ? now.foreground().color() : now.background().color(), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(text ? QStringLiteral("Yazı Rengi") : QStringLiteral("Vurgu Rengi"));
    // The Qt-drawn dialog is used, so it behaves the same on every desktop and runs as an ordinary
    // QDialog.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    QTextCharFormat f;
    if (text)
        f.setForeground(dialog.currentColor());
    else
        f.setBackground(dialog.currentColor());
    mergeFormat(f);
}

int FormatToolBar::runDialog(QDialog &dialog)
{
    // When a dialog runner is set, it runs the dialog; otherwise the dialog runs modally here.
    return m_dialogs ? m_dialogs->exec(dialog) : dialog.exec();
}

void FormatToolBar::documentChanged()
{
    // Reads undo and redo from the document because the edit's signals report only later changes.
    action(Command::Undo)->setEnabled(m_edit->document()->isUndoAvailable());
    action(Command::Redo)->setEnabled(m_edit->document()->isRedoAvailable());
    follow();
}

void FormatToolBar::mergeFormat(const QTextCharFormat &format)
{
    // On a selection it formats the selection; on a caret only what is
    // typed next, never the word the caret stands in.
    m_edit->mergeCurrentCharFormat(format);
    // Focus goes back to the text after every command, so typing continues where the caret was.
    m_edit->setFocus();
}

void FormatToolBar::align(Qt::Alignment alignment)
{
    m_edit->setAlignment(alignment);
    m_edit->setFocus();
}

void FormatToolBar::indent(int by)
{
    QTextCursor c = m_edit->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // qMax keeps the indent at zero or above; outdenting a block at indent 0 leaves it at 0.
    f.setIndent(qMax(0, f.indent() + by));
    // setBlockFormat writes the whole format of the caret's block, with its new indent, to every
    // selected block.
    c.setBlockFormat(f);
    m_edit->setFocus();
}

void FormatToolBar::list(int style)
{
    QTextCursor c = m_edit->textCursor();
    // One edit block makes the whole list change a single undo step.
    c.beginEditBlock();
    if (QTextList *current = c.currentList();
        current && current->format().style() == QTextListFormat::Style(style)) {
        // The same button again ends the list.
        QTextBlockFormat plain = c.blockFormat();
        // Taking the block out of the list is not enough on its own: its format still holds the
        // list's object index and indent, so both are reset here.
        current->remove(c.block());
        plain.setObjectIndex(-1);
        plain.setIndent(0);
        c.setBlockFormat(plain);
    } else {
        QTextListFormat f;
        f.setStyle(QTextListFormat::Style(style));
        // A new list sits one indent level deeper than the block's current indent; a block in a
        // list of the other style gets a new list of the pressed style.
        f.setIndent(c.blockFormat().indent() + 1);
        c.createList(f);
    }
    c.endEditBlock();
    m_edit->setFocus();
}

void FormatToolBar::insertTable()
{
    TableDialog dialog(this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    QTextTableFormat f;
    // A 1-pixel solid, collapsed border with 4-pixel padding and no spacing between cells,
    // stretched to the full text width.
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderCollapse(true);
    f.setCellPadding(4);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor c = m_edit->textCursor();
    // insertTable leaves the cursor in the first cell, and the edit needs this copy set back to
    // show it.
    c.insertTable(dialog.rows(), dialog.columns(), f);
    // The clerk goes on typing in the table's first cell.
    m_edit->setTextCursor(c);
}

void FormatToolBar::setColumnWidths(QTextTable *table)
{
    QTextTableFormat f = table->format();
    QList<double> percents;
    const QList<QTextLength> now = f.columnWidthConstraints();
    for (int i = 0; i < table->columns(); ++i) {
        // value(i) returns a default, non-percentage length for columns without a constraint, so
        // these fall back to an even share; three such columns get 33.33 each.
        const QTextLength l = now.value(i);
        percents.append(l.type() == QTextLength::PercentageLength ? l.rawValue()
                                                                  : 100.0 / table->columns());
    }
    ColumnWidthDialog dialog(percents, this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    QList<QTextLength> widths;
    for (double p : dialog.percents())
        widths.append(QTextLength(QTextLength::PercentageLength, p));
    // All columns are written back as percentages, whatever kind of width they had before.
    f.setColumnWidthConstraints(widths);
    table->setFormat(f);
}

void FormatToolBar::tableCommand(Command command)
{
    QTextCursor c = m_edit->textCursor();
    QTextTable *table = c.currentTable();
    // InsertTable is handled first because it is the only command that does not need a current
    // table.
    if (command == Command::InsertTable) {
        insertTable();
    } else if (table) {
        const QTextTableCell cell = table->cellAt(c);
        // Taken before the table changes: a cell tells its place as it is now.
        const int row = cell.row();
        const int column = cell.column();
        // below is the first row after the caret cell's span; for a cell in row 2 that spans two
        // rows, a new row goes in at row 4.
        const int below = row + cell.rowSpan();
        // A new row takes the caret: the clerk types into it next.
        const auto goTo = [&](int r) {
            // Uses the column taken before the change, so the caret lands in the new row directly
            // below or above the cell it was in.
            m_edit->setTextCursor(table->cellAt(r, column).firstCursorPosition());
        };
        switch (command) {
        case Command::AddRow:
            table->insertRows(below, 1);
            goTo(below);
            break;
        case Command::AddRowAbove:
            table->insertRows(row, 1);
            goTo(row);
            break;
        case Command::AddColumn:
            // The new column goes after the cell's full span; for a cell in column 1 that spans
            // two columns, it lands at column 3.
            table->insertColumns(column + cell.columnSpan(), 1);
            break;
        case Command::RemoveRow:
            table->removeRows(row, 1);
            break;
        case Command::RemoveColumn:
            table->removeColumns(column, 1);
            break;
        case Command::MergeCells:
            // Merging needs a selection of cells; with only a caret nothing happens.
            if (c.hasSelection())
                table->mergeCells(c);
            break;
        case Command::SplitCell:
            // Splitting the caret's cell to 1 by 1 undoes a merge at that cell.
            table->splitCell(row, column, 1, 1);
            break;
        case Command::ColumnWidths:
            setColumnWidths(table);
            break;
        case Command::TableBorders: {
            QTextTableFormat f = table->format();
            // Any border of zero or less counts as off, so the toggle turns it on with a 1-pixel
            // solid line; otherwise it removes the border and its style.
            const bool on = f.border() <= 0;
            f.setBorder(on ? 1 : 0);
            f.setBorderStyle(on ? QTextFrameFormat::BorderStyle_Solid
                                : QTextFrameFormat::BorderStyle_None);
            table->setFormat(f);
            break;
        }
        default:
            break;
        }
    }
    m_edit->setFocus();
    // follow() runs after every table command, because the caret may now be in a new cell, in no
    // table at all, or in a table whose border changed.
    follow();
}

void FormatToolBar::follow()
{
    const QTextCursor c = m_edit->textCursor();
    const QTextCharFormat f = m_edit->currentCharFormat();
    // Any weight from Bold upward, such as Black, counts as bold.
    action(Command::Bold)->setChecked(f.fontWeight() >= QFont::Bold);
    action(Command::Italic)->setChecked(f.fontItalic());
    action(Command::Underline)->setChecked(f.fontUnderline());
    const QFont font = f.font();
    // Signals are blocked so setting the box from code emits nothing while it follows the caret.
    m_font->blockSignals(true);
    m_font->setCurrentFont(font);
    m_font->blockSignals(false);
    // Headings carry a relative size only: the document's size stands for it.
    const double size = f.hasProperty(QTextFormat::FontPointSize)
                            ? f.fontPointSize()
                            : m_edit->document()->defaultFont().pointSizeF();
    m_size->setEditText(QString::number(size));
    const Qt::Alignment a = c.blockFormat().alignment();
    // Alignment flags are checked from centre to justify; a block with no horizontal alignment set
    // falls through to left. The exclusive group unchecks the other three.
    if (a & Qt::AlignHCenter)
        action(Command::AlignCenter)->setChecked(true);
    else if (a & Qt::AlignRight)
        action(Command::AlignRight)->setChecked(true);
    else if (a & Qt::AlignJustify)
        action(Command::AlignJustify)->setChecked(true);
    else
        action(Command::AlignLeft)->setChecked(true);
    // The table commands other than InsertTable are enabled only while the caret is in a table.
    const bool inTable = c.currentTable() != nullptr;
    for (Command t : {Command::AddRow, Command::AddColumn, Command::RemoveRow,
                      Command::RemoveColumn, Command::AddRowAbove, Command::MergeCells,
                      Command::SplitCell, Command::ColumnWidths, Command::TableBorders})
        action(t)->setEnabled(inTable);
    if (inTable)
        action(Command::TableBorders)->setChecked(c.currentTable()->format().border() > 0);
    const QTextBlockFormat block = c.blockFormat();
    // A height of any other type, including the default single spacing, counts as 100 percent, so
    // "Satır Aralığı 1" is checked.
    const int height = block.lineHeightType() == QTextBlockFormat::ProportionalHeight
                           ? qRound(block.lineHeight())
                           : 100;
    // Each spacing action is checked only when the rounded height equals its percent.
    for (const auto &[command, percent] :
         {std::pair{Command::LineSpacing100, 100}, std::pair{Command::LineSpacing115, 115},
          std::pair{Command::LineSpacing150, 150}, std::pair{Command::LineSpacing200, 200}})
        action(command)->setChecked(height == percent);
}

} // namespace mizro::documents
