/*
 * Extends QTextEdit with table navigation, page breaks and controlled pasting. keyPressEvent sends
 * Tab and Backtab to moveInTable and Ctrl+Enter to insertPageBreak; other keys go to QTextEdit,
 * after which a page break that Enter carried into the new paragraph is cleared. paintEvent draws
 * a dashed marker above each visible block whose format forces a page break. insertFromMimeData
 * tries HTML first, then a raw image under a name made by TextDocument::imageUri, then plain text,
 * and only then the default handling.
 */
#include "documentedit.h"

#include "textdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextTable>

namespace mizro::documents {

void DocumentEdit::insertPageBreak(QTextEdit &edit)
{
    QTextCursor c = edit.textCursor();
    // One edit block, so a single undo removes both the new paragraph and its break. The format is
    // set on the new block, where the cursor now stands.
    c.beginEditBlock();
    c.insertBlock();
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(f);
    c.endEditBlock();
    edit.setTextCursor(c);
}

bool DocumentEdit::moveInTable(bool forward)
{
    QTextCursor c = textCursor();
    QTextTable *table = c.currentTable();
    if (!table)
        return false;
    // A position just past this cell's last position, or just before its first, lies in the
    // neighbouring cell.
    const QTextTableCell cell = table->cellAt(c);
    // Cells follow one another in the text, merged ones included.
    QTextTableCell next =
        table->cellAt(forward ? cell.lastPosition() + 1 : cell.firstPosition() - 1);
    // Invalid means the position fell outside the table. Going back from the first cell, true is
    // still returned, so Backtab is swallowed and the caret stays put.
    if (!next.isValid()) {
        if (!forward)
            return true;
        // Tab in the last cell makes a new row.
        table->appendRows(1);
        // The appended row's first cell, since the new row is the last one.
        next = table->cellAt(table->rows() - 1, 0);
    }
    // The caret goes to the end of the cell's text.
    setTextCursor(next.lastCursorPosition());
    return true;
}

void DocumentEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // The keypad modifier is stripped, so keypad Enter compares equal to Qt::NoModifier and
    // Qt::ControlModifier the same way the main Enter does.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Outside a table moveInTable returns false, so Tab goes on to QTextEdit. Tab with Ctrl or Alt
    // is never taken for cell movement.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
        moveInTable(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier)))
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        insertPageBreak(*this);
        return;
    }
    QTextEdit::keyPressEvent(event);
    // QTextEdit gives the new block the format of the one it split, so the break would show twice.
    // Pressing Enter in a paragraph that starts a new page leaves two paragraphs, and the second
    // one loses AlwaysBefore here.
    if (enter && mods == Qt::NoModifier) {
        // The break belongs to the first of the two paragraphs Enter makes.
        QTextCursor c = textCursor();
        QTextBlockFormat f = c.blockFormat();
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            c.setBlockFormat(f);
        }
    }
}

void DocumentEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::DashLine));
    QFont small = font();
    small.setPointSizeF(7.5);
    p.setFont(small);
    // Block rectangles are in document coordinates; subtracting the scroll offsets turns them into
    // viewport coordinates.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // A text width of zero or less means none is set, so the viewport's width is used instead.
    const double width =
        document()->textWidth() > 0 ? document()->textWidth() : viewport()->width();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        const QRectF r = document()->documentLayout()->blockBoundingRect(b).translated(-scroll);
        // Blocks wholly outside the repainted area are skipped.
        if (r.bottom() < event->rect().top() || r.top() > event->rect().bottom())
            continue;
        // The line lies one pixel above the block. The label sits right-aligned in an 11-pixel
        // strip just above that line.
        const double y = r.top() - 1;
        p.drawLine(QPointF(0, y), QPointF(width - scroll.x(), y));
        p.drawText(QRectF(0, y - 12, width - scroll.x(), 11), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Sayfa sonu"));
    }
}

bool DocumentEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Image data is accepted even where QTextEdit alone would refuse it.
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void DocumentEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasHtml()) {
        // Pictures named in the HTML are shown only when they come inside it.
        QTextCursor c = textCursor();
        c.beginEditBlock();
        c.removeSelectedText();
        // The caret's block number and whether the caret sits at the block's start are both taken
        // before the insertion changes the text.
        const int at = c.blockNumber();
        const bool ownParagraph = c.atBlockStart();
        c.insertHtml(source->html());
        if (ownParagraph) {
            // The first pasted paragraph merges into the one at the caret and
            // would lose its alignment (a centred heading).
            QTextDocument pasted;
            // A separate parse of the same HTML shows the alignment the first pasted paragraph had
            // before it was merged.
            pasted.setHtml(source->html());
            const QTextBlockFormat first = pasted.begin().blockFormat();
            if (first.hasProperty(QTextFormat::BlockAlignment)) {
                // The block the caret was in, which now holds the first pasted paragraph.
                QTextCursor b(document()->findBlockByNumber(at));
                QTextBlockFormat f = b.blockFormat();
                f.setAlignment(first.alignment());
                b.setBlockFormat(f);
            }
        }
        c.endEditBlock();
        // Handing the cursor back leaves the caret after the pasted content; the whole paste is
        // one undo step.
        setTextCursor(c);
        return;
    }
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        // An image that cannot be read is dropped without a message.
        if (image.isNull())
            return;
        QTextImageFormat f;
        // The image format carries the name from TextDocument::imageUri and the image's size in
        // pixels.
        f.setName(TextDocument::imageUri(image));
        f.setWidth(image.width());
        f.setHeight(image.height());
        textCursor().insertImage(f);
        return;
    }
    if (source->hasText()) {
        // Plain text goes in with the formatting at the caret.
        textCursor().insertText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace mizro::documents
