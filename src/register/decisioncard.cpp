/*
 * Shows one row of a decision data set as a card: number, order and summary boxes, a counter of
 * remaining characters and three picture buttons. showRow fills the boxes from the given row and
 * makes them editable only when that row is current. Edits go straight back through write, which
 * refuses unless the card still shows the data set's current row. m_showing mutes the box handlers
 * while showRow or truncation sets text, and m_writing keeps showRow from refilling boxes while a
 * typed value is being written.
 */
#include "decisioncard.h"

#include "db/dataset.h"
#include "ui/fieldbinder.h"
#include "ui/focuskeeper.h"
#include "ui/remainingcounter.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

namespace mizro::reg {

namespace {

QToolButton *pictureButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &label)
{
    // Every picture button shows its text under the icon, carries the card's shared hint as a
    // tooltip and keeps a fixed width, so any spare width goes to the summary.
    auto *b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(label);
    b->setToolTip(DecisionCard::hint());
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    ui::showsFocus(b);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return b;
}

// A caption above its box, tall enough for the dots of capital letters.
QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setMinimumHeight(l->fontMetrics().height() + 2);
    return l;
}

} // namespace

DecisionCard::DecisionCard(QWidget *parent)
    : ui::Card(parent), m_body(new QWidget(this)), m_number(new QLineEdit(m_body)),
      m_order(new QLineEdit(m_body)), m_summary(new QPlainTextEdit(m_body)),
      m_delete(pictureButton(m_body, QStyle::SP_TrashIcon, QStringLiteral("Karar   Sil"))),
      m_text(
          pictureButton(m_body, QStyle::SP_FileDialogDetailedView, QStringLiteral("Karar Metni"))),
      m_save(pictureButton(m_body, QStyle::SP_DialogSaveButton, QStringLiteral("Kayıt")))
{
    m_number->setObjectName(QStringLiteral("KARNO"));
    m_order->setObjectName(QStringLiteral("SNO"));
    m_summary->setObjectName(QStringLiteral("OZET"));
    for (QLineEdit *e : {m_number, m_order}) {
        // 0–32767 is the range of a 16-bit signed integer. Each box is sized for six digits plus
        // margin.
        e->setValidator(new QIntValidator(0, 32767, e));
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    }
    // Tab leaves the summary instead of inserting a tab character.
    m_summary->setTabChangesFocus(true);
    m_summary->setMinimumHeight(m_summary->fontMetrics().lineSpacing() * 2 + 8);
    m_summary->setMinimumWidth(m_summary->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);

    auto *grid = new QGridLayout(m_body);
    grid->setContentsMargins(4, 4, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(label(QStringLiteral("Karar No"), m_body), 0, 0);
    grid->addWidget(m_number, 1, 0, Qt::AlignTop);
    grid->addWidget(label(QStringLiteral("Sıra No"), m_body), 0, 1);
    grid->addWidget(m_order, 1, 1, Qt::AlignTop);
    grid->addWidget(label(QStringLiteral("Özeti"), m_body), 0, 2);
    // The characters left, beside the caption, once the end is near.
    grid->addWidget(new ui::RemainingCounter(
                        m_summary,
                        [this] { return m_ds ? m_ds->fieldLength(QStringLiteral("OZET")) : 0; },
                        m_body),
                    0, 2, Qt::AlignRight);
    grid->addWidget(m_summary, 1, 2);
    grid->addWidget(m_delete, 0, 3, 2, 1);
    grid->addWidget(m_text, 0, 4, 2, 1);
    grid->addWidget(m_save, 0, 5, 2, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);

    // textEdited fires only for the clerk's typing, not for setText, so showRow refilling the box
    // does not write back.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &t) {
        write(QStringLiteral("KARNO"), ui::FieldBinder::value(t, ui::FieldBinder::Kind::Number));
    });
    connect(m_order, &QLineEdit::textEdited, this, [this](const QString &t) {
        write(QStringLiteral("SNO"), ui::FieldBinder::value(t, ui::FieldBinder::Kind::Number));
    });
    connect(m_summary, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing || !m_ds)
            return;
        QString text = m_summary->toPlainText();
        const int length = m_ds->fieldLength(QStringLiteral("OZET"));
        // With a length of 200 and a paste of 250 characters, the first 200 are kept and the
        // cursor goes to the end. The setPlainText call fires textChanged again, and m_showing
        // mutes it.
        if (length > 0 && text.size() > length) {
            // The box takes no more than the column holds.
            text.truncate(length);
            m_showing = true;
            m_summary->setPlainText(text);
            m_summary->moveCursor(QTextCursor::End);
            m_showing = false;
        }
        // An empty summary is stored as null.
        write(QStringLiteral("OZET"), text.isEmpty() ? QVariant() : QVariant(text));
    });
}

void DecisionCard::write(const QString &field, const QVariant &value)
{
    // Writes only for the data set's current row, and never while the card itself is setting text.
    if (m_showing || !m_ds || !m_current || m_row != m_ds->currentRow())
        return;
    // The card already shows what the clerk typed.
    m_writing = true;
    m_ds->setValue(field, value);
    m_writing = false;
}

void DecisionCard::showRow(db::DataSet &dataSet, int row, bool current)
{
    m_ds = &dataSet;
    m_row = row;
    m_current = current;
    m_showing = true;
    m_body->setVisible(row >= 0);
    // While a write is under way the boxes already hold what was typed, so they are not refilled.
    if (row >= 0 && !m_writing) {
        const auto number = [&](const QString &f) {
            const QVariant v = dataSet.rowValue(row, f);
            return v.isNull() ? QString() : QString::number(v.toInt());
        };
        // Text is set only when it differs, so the clerk's cursor is not moved by a refill that
        // changes nothing.
        if (m_number->text() != number(QStringLiteral("KARNO")))
            m_number->setText(number(QStringLiteral("KARNO")));
        if (m_order->text() != number(QStringLiteral("SNO")))
            m_order->setText(number(QStringLiteral("SNO")));
        const QString summary = dataSet.rowValue(row, QStringLiteral("OZET")).toString();
        if (m_summary->toPlainText() != summary)
            m_summary->setPlainText(summary);
    }
    // Rows that are not current are shown read-only.
    for (QLineEdit *e : {m_number, m_order})
        e->setReadOnly(!current);
    m_summary->setReadOnly(!current);
    m_showing = false;
}

} // namespace mizro::reg
