/*
 * A label that counts the characters left in a line edit or a plain text edit. Each constructor
 * stores two functions, one for the characters used and one for the limit, and connects the box's
 * textChanged signal to update(). update() sets the label's text from text(). When the label lies
 * over the box, update() also shows or hides it and moves it into the box's corner, and the resize
 * filter keeps that corner right when the box changes size. The label lets mouse events through,
 * so clicks reach the box beneath it.
 */
#include "remainingcounter.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace mizro::ui {

RemainingCounter::RemainingCounter(QLineEdit *edit)
    : QLabel(edit), m_box(edit), m_over(true), m_used([edit] { return int(edit->text().size()); }),
      m_limit([edit] { return edit->maxLength(); })
{
    connect(edit, &QLineEdit::textChanged, this, &RemainingCounter::update);
    edit->installEventFilter(this);
    setObjectName(QStringLiteral("Kalan"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    update();
}

// Without a parent the label lies over the text area. With a parent it belongs to that parent, and
// update() only changes its text, leaving its showing to the parent's layout.
RemainingCounter::RemainingCounter(QPlainTextEdit *edit, std::function<int()> limit,
                                   QWidget *parent)
    : QLabel(parent ? parent : edit), m_box(edit), m_over(!parent),
      m_used([edit] { return int(edit->toPlainText().size()); }), m_limit(std::move(limit))
{
    connect(edit, &QPlainTextEdit::textChanged, this, &RemainingCounter::update);
    edit->installEventFilter(this);
    setObjectName(QStringLiteral("Kalan"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    update();
}

// The count shows once at most a fifth of the limit, and never less than 10 characters, is left.
// With a limit of 50, 9 left shows "Kalan: 9" and 20 left shows nothing; with a limit of 200 the
// count starts at 40 left. A line edit's default maximum of 32767 counts as no limit.
QString RemainingCounter::text(int used, int limit)
{
    // Far from the end the count would only be noise.
    if (limit <= 0 || limit >= 32767)
        return QString();
    const int left = qMax(0, limit - used);
    return left <= qMax(10, limit / 5) ? QStringLiteral("Kalan: %1").arg(left) : QString();
}

void RemainingCounter::update()
{
    const QString shown = text(m_used(), m_limit());
    setText(shown);
    if (m_over) {
        setVisible(!shown.isEmpty());
        if (!shown.isEmpty())
            place();
    }
}

void RemainingCounter::place()
{
    adjustSize();
    // The corner the text reaches last: right, at the bottom of a text area.
    int right = m_box->width() - width() - 4;
    // A visible scroll bar would cover the count, so the label moves left of the scroll bar.
    if (auto *area = qobject_cast<QPlainTextEdit *>(m_box);
        area && area->verticalScrollBar()->isVisible())
        right -= area->verticalScrollBar()->width();
    // The label is centred vertically in a line edit and sits at the bottom of a text area.
    const int top = qobject_cast<QLineEdit *>(m_box) ? (m_box->height() - height()) / 2
                                                     : m_box->height() - height() - 2;
    move(qMax(0, right), qMax(0, top));
    // Raising the label keeps it above the box's own child widgets.
    raise();
}

bool RemainingCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (m_over && watched == m_box && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace mizro::ui
