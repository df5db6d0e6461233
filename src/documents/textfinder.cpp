#include "textfinder.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>

namespace mizro::documents {

namespace {

// First match in the block at or after offset; -1 when none.
int matchIn(const QTextBlock &block, const QString &needle, int offset, bool caseSensitive)
{
    const QString text = block.text();
    if (caseSensitive)
        return int(text.indexOf(needle, offset));
    const QString folded = TextFinder::fold(text);
    // Folding keeps the length for the letters of Turkish; a text whose
    // length it changes is compared as it is.
    if (folded.size() != text.size())
        return int(text.indexOf(needle, offset, Qt::CaseInsensitive));
    return int(folded.indexOf(TextFinder::fold(needle), offset));
}

QTextCursor select(const QTextDocument &document, const QTextBlock &block, int at, int length)
{
    QTextCursor c(const_cast<QTextDocument *>(&document));
    c.setPosition(block.position() + at);
    c.setPosition(block.position() + at + length, QTextCursor::KeepAnchor);
    return c;
}

} // namespace

QString TextFinder::fold(const QString &text)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toLower(text);
}

QTextCursor TextFinder::find(const QTextDocument &document, const QString &text,
                             const QTextCursor &from, bool caseSensitive)
{
    if (text.isEmpty())
        return {};
    const int start = from.isNull() ? 0 : from.selectionEnd();
    QTextBlock first = document.findBlock(start);
    if (!first.isValid())
        first = document.begin();
    int offset = qMax(0, start - first.position());
    // Through the document once, then from its start up to where it began.
    for (QTextBlock b = first; b.isValid(); b = b.next(), offset = 0) {
        const int at = matchIn(b, text, offset, caseSensitive);
        if (at >= 0)
            return select(document, b, at, int(text.size()));
    }
    for (QTextBlock b = document.begin(); b.isValid() && b.position() <= first.position();
         b = b.next()) {
        const int at = matchIn(b, text, 0, caseSensitive);
        if (at >= 0)
            return select(document, b, at, int(text.size()));
    }
    return {};
}

void TextFinder::replaceSelection(QTextCursor &cursor, const QString &with)
{
    // The format of the replaced text's first character, not its last.
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    cursor.insertText(with, first.charFormat());
}

int TextFinder::replaceAll(QTextDocument &document, const QString &text, const QString &with,
                           bool caseSensitive)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    QTextCursor edit(&document);
    edit.beginEditBlock();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        int offset = 0;
        for (int at; (at = matchIn(b, text, offset, caseSensitive)) >= 0;) {
            QTextCursor c = select(document, b, at, int(text.size()));
            replaceSelection(c, with);
            offset = at + int(with.size());
            ++count;
        }
    }
    edit.endEditBlock();
    return count;
}

} // namespace mizro::documents
