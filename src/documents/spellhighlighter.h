#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>

class QMenu;
class QTextEdit;

namespace mizro::documents {

class SpellChecker;

/// Underlines the words of an editor's document that the dictionary does
/// not know (red, wavy) and offers its suggestions first in the editor's
/// context menu. The underline is a look of the editor only: it is never
/// stored, printed or exported.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(SpellChecker &checker, QTextEdit *edit, QObject *parent);

    static QTextCharFormat misspelledFormat();
    /// Checks this document (null: none). A very long document (hundreds
    /// of pages) is not checked: the check of every paragraph at its
    /// opening would hold the window for seconds.
    void check(QTextDocument *document);
    static constexpr int LongDocument = 300000; // characters
    /// The editor's context menu at a point of its viewport: the
    /// suggestions for an underlined word there, "Yoksay" (for now) and
    /// "Sözlüğe ekle" (for good), then the usual entries. The caller owns
    /// the menu.
    QMenu *contextMenu(const QPoint &at);

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SpellChecker &m_checker;
    QPointer<QTextEdit> m_edit;
};

} // namespace mizro::documents
