/*
 * Search-and-replace bar bound to one QTextEdit, with the matching itself done by TextFinder.
 * findNext searches from the edit's current cursor and leaves the match selected. replaceOne
 * checks that selection before it replaces and moves on. replaceAll rewrites the whole document
 * and reports the count. Replacing does nothing while the edit is read-only, and Esc hides the bar
 * and gives the focus back to the edit.
 */
#include "findbar.h"

#include "textfinder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace mizro::documents {

FindBar::FindBar(QTextEdit *edit, QWidget *parent)
    : QWidget(parent), m_edit(edit), m_find(new QLineEdit(this)), m_replace(new QLineEdit(this)),
      m_case(new QCheckBox(QStringLiteral("Büyük/küçük harf duyarlı"), this)),
      m_status(new QLabel(this)), m_replaceRow(new QWidget(this))
{
    setObjectName(QStringLiteral("FindBar"));
    m_find->setObjectName(QStringLiteral("FindText"));
    m_replace->setObjectName(QStringLiteral("ReplaceText"));
    m_find->setPlaceholderText(QStringLiteral("Aranan"));
    m_replace->setPlaceholderText(QStringLiteral("Yerine"));
    auto *next = new QPushButton(QStringLiteral("Sonrakini Bul"), this);
    auto *one = new QPushButton(QStringLiteral("Değiştir"), m_replaceRow);
    auto *all = new QPushButton(QStringLiteral("Tümünü Değiştir"), m_replaceRow);
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    // With auto-default off, none of these buttons becomes a default button that Return could
    // press; Return in the find line goes only through returnPressed to findNext.
    for (QPushButton *b : {next, one, all, close})
        b->setAutoDefault(false);
    auto *replaceLayout = new QHBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(new QLabel(QStringLiteral("Yerine:"), m_replaceRow));
    replaceLayout->addWidget(m_replace, 1);
    replaceLayout->addWidget(one);
    replaceLayout->addWidget(all);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(QStringLiteral("Bul:"), this), 0, 0);
    layout->addWidget(m_find, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(m_case, 0, 3);
    layout->addWidget(close, 0, 4);
    // The replace row spans columns 0 to 3, so the status label keeps its cell under the close
    // button when the row is hidden.
    layout->addWidget(m_replaceRow, 1, 0, 1, 4);
    layout->addWidget(m_status, 1, 4);
    layout->setColumnStretch(1, 1);
    connect(next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(m_find, &QLineEdit::returnPressed, this, &FindBar::findNext);
    connect(one, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(all, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        m_edit->setFocus();
    });
    // The bar starts hidden; open() is what shows it.
    hide();
}

void FindBar::open(bool replacing)
{
    // The replace row appears only when it is asked for and the edit is writable, so a read-only
    // document gets just the find line.
    m_replaceRow->setVisible(replacing && !m_edit->isReadOnly());
    m_status->clear();
    const QString selected = m_edit->textCursor().selectedText();
    // selectedText marks paragraph breaks with U+2029, so a selection that spans blocks is not
    // copied into the find line and the previous search text stays.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_find->setText(selected);
    show();
    m_find->setFocus();
    m_find->selectAll();
}

bool FindBar::findNext()
{
    // The search starts at the edit's current cursor, so a selected match makes the next call
    // continue after it.
    const QTextCursor found = TextFinder::find(*m_edit->document(), m_find->text(),
                                               m_edit->textCursor(), m_case->isChecked());
    if (found.isNull()) {
        m_status->setText(QStringLiteral("Bulunamadı."));
        return false;
    }
    m_status->clear();
    m_edit->setTextCursor(found);
    m_edit->ensureCursorVisible();
    return true;
}

// With case on, the texts must be equal; with it off, both sides pass through TextFinder::fold
// before they are compared.
bool FindBar::selectionMatches() const
{
    const QString selected = m_edit->textCursor().selectedText();
    if (m_case->isChecked())
        return selected == m_find->text();
    return TextFinder::fold(selected) == TextFinder::fold(m_find->text());
}

void FindBar::replaceOne()
{
    if (m_edit->isReadOnly())
        return;
    // Only a selection that equals the search text is replaced. When the cursor holds no match,
    // the first click only finds one and a second click replaces it.
    if (!m_find->text().isEmpty() && selectionMatches()) {
        QTextCursor c = m_edit->textCursor();
        TextFinder::replaceSelection(c, m_replace->text());
        m_edit->setTextCursor(c);
    }
    findNext();
}

int FindBar::replaceAll()
{
    if (m_edit->isReadOnly())
        return 0;
    const int n = TextFinder::replaceAll(*m_edit->document(), m_find->text(), m_replace->text(),
                                         m_case->isChecked());
    m_status->setText(QStringLiteral("%1 yer değiştirildi.").arg(n));
    return n;
}

bool FindBar::event(QEvent *event)
{
    // Esc is the screen's cancel key too: here it is the bar's.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the bar, not the window around it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        m_edit->setFocus();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mizro::documents
