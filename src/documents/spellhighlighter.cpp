/*
 * Marks misspelt words of a text editor's document and extends that editor's context menu.
 * highlightBlock asks the checker for each paragraph's misspelt ranges and paints them with one
 * wavy red format. check() attaches or detaches the document, leaving very long ones unchecked. An
 * event filter on the editor and its viewport starts the dictionary load when the editor is shown
 * and replaces the default context menu with contextMenu(). That menu's suggestion, ignore and add
 * entries act on the checker and then rehighlight, since a changed verdict alters no text and
 * would otherwise not be repainted.
 */
#include "spellhighlighter.h"

#include "spellchecker.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace mizro::documents {

SpellHighlighter::SpellHighlighter(SpellChecker &checker, QTextEdit *edit, QObject *parent)
    : QSyntaxHighlighter(parent), m_checker(checker), m_edit(edit)
{
    setObjectName(QStringLiteral("SpellHighlighter"));
    // The dictionary may arrive after the document is shown.
    connect(&m_checker, &SpellChecker::ready, this, &QSyntaxHighlighter::rehighlight);
    // Context menu events arrive at the viewport and Show events at the editor itself, so both are
    // filtered.
    edit->viewport()->installEventFilter(this);
    edit->installEventFilter(this);
}

QTextCharFormat SpellHighlighter::misspelledFormat()
{
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(Qt::red);
    return f;
}

void SpellHighlighter::check(QTextDocument *document)
{
    // Example: a document of 300001 characters is detached (null), so none of its blocks is
    // checked. One of exactly 300000 characters still is.
    setDocument(document && document->characterCount() <= LongDocument ? document : nullptr);
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    const QTextCharFormat f = misspelledFormat();
    for (const auto &[start, length] : m_checker.misspelled(text))
        setFormat(start, length, f);
}

QMenu *SpellHighlighter::contextMenu(const QPoint &at)
{
    QMenu *menu = m_edit->createStandardContextMenu(m_edit->viewport()->mapToGlobal(at));
    // With no dictionary, a read-only editor or no attached document, only the standard entries
    // are offered.
    if (!m_checker.isValid() || m_edit->isReadOnly() || !document())
        return menu;
    QTextCursor c = m_edit->cursorForPosition(at);
    const QTextBlock block = c.block();
    const auto [start, length] = SpellChecker::wordAt(block.text(), c.positionInBlock());
    if (start < 0)
        return menu;
    const QString word = block.text().mid(start, length);
    if (m_checker.isCorrect(word))
        return menu;
    // charFormat() gives the format of the character before the cursor, so one past the start
    // reads the word's first letter. The cursor then selects the whole word, which a suggestion's
    // insertText replaces.
    c.setPosition(block.position() + start + 1);
    const QTextCharFormat format = c.charFormat();
    c.setPosition(block.position() + start);
    c.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
    // This is null on an empty menu, and the inserts below then append instead of prepending.
    QAction *first = menu->actions().value(0);
    // Suggestions can take a while, so the wait cursor shows meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList suggestions = m_checker.suggestions(word);
    QGuiApplication::restoreOverrideCursor();
    QList<QAction *> added;
    for (const QString &s : suggestions) {
        auto *a = new QAction(s, menu);
        a->setObjectName(QStringLiteral("Suggestion"));
        QFont bold = a->font();
        bold.setBold(true);
        a->setFont(bold);
        // The word keeps the format of its first letter.
        connect(a, &QAction::triggered, this,
                [c, s, format]() mutable { c.insertText(s, format); });
        added << a;
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QStringLiteral("(Öneri yok)"), menu);
        none->setEnabled(false);
        added << none;
    }
    auto *ignore = new QAction(QStringLiteral("Yoksay"), menu);
    ignore->setObjectName(QStringLiteral("IgnoreWord"));
    connect(ignore, &QAction::triggered, this, [this, word] {
        m_checker.ignore(word);
        // rehighlight repaints every block: the word's text did not change, so nothing else would
        // repaint it.
        rehighlight();
    });
    added << ignore;
    auto *add = new QAction(QStringLiteral("Sözlüğe ekle"), menu);
    add->setObjectName(QStringLiteral("AddToDictionary"));
    connect(add, &QAction::triggered, this, [this, word] {
        m_checker.addToDictionary(word);
        rehighlight();
    });
    added << add;
    menu->insertActions(first, added);
    menu->insertSeparator(first);
    return menu;
}

bool SpellHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_edit)
        m_checker.load();
    // Only the viewport's menu is taken over, and only while the editor uses its default policy.
    // Everything else goes to the base filter.
    if (event->type() != QEvent::ContextMenu || !m_edit || watched != m_edit->viewport() ||
        m_edit->contextMenuPolicy() != Qt::DefaultContextMenu)
        return QSyntaxHighlighter::eventFilter(watched, event);
    auto *e = static_cast<QContextMenuEvent *>(event);
    QMenu *menu = contextMenu(e->pos());
    // popup does not wait, so the menu deletes itself when closed. Returning true keeps the editor
    // from showing its own menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    return true;
}

} // namespace mizro::documents
