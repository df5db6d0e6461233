#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace mizro::documents {

/// Finding and replacing text the Turkish way: without case, "I" matches
/// "ı" and "İ" matches "i" (never "I" with "i").
class TextFinder {
public:
    /// Text folded for comparing without case, one character for one.
    static QString fold(const QString &text);

    /// The next match after the cursor (its selection end), wrapping to the
    /// start once; a null cursor when there is none.
    static QTextCursor find(const QTextDocument &document, const QString &text,
                            const QTextCursor &from, bool caseSensitive);
    /// Replaces the cursor's selection with text in the format of the
    /// selection's first character.
    static void replaceSelection(QTextCursor &cursor, const QString &with);
    /// Replaces every match in one undo step; the number replaced.
    static int replaceAll(QTextDocument &document, const QString &text, const QString &with,
                          bool caseSensitive);
};

} // namespace mizro::documents
