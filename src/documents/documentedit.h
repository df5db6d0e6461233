#pragma once

#include <QTextEdit>

namespace mizro::documents {

/// The editing surface. Rich text pasted from other programs keeps its
/// formatting; pictures are taken into the document, never fetched. Tab
/// moves between a table's cells; Ctrl+Enter starts a new page.
class DocumentEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    /// A new paragraph that starts a new page.
    static void insertPageBreak(QTextEdit &edit);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    /// A page break shows as a dashed line where the new page begins.
    void paintEvent(QPaintEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    /// False when the caret is not in a table.
    bool moveInTable(bool forward);
};

} // namespace mizro::documents
