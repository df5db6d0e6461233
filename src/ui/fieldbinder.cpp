/*
 * Keeps a set of line edits and combo boxes in step with the fields of a data set's current row,
 * in both directions. Each bind call records a binding (widget, field, kind) and connects the
 * widget's user edits to write(), which converts the text and stores it with setValue. The data
 * set's row, state, reset and data-change signals all lead to refresh(), which fills every widget
 * from the current row. The m_showing and m_writing flags keep the two directions from feeding
 * each other: writes made during a refresh are dropped, and the widget being written from is
 * skipped by the refresh that its write sets off.
 */
#include "fieldbinder.h"

#include "remainingcounter.h"

#include "db/dataset.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTime>
#include <utility>

namespace mizro::ui {

FieldBinder::FieldBinder(db::DataSet &dataSet, QObject *parent) : QObject(parent), m_ds(dataSet)
{
    // Any of these can change which values are current, so each one refills every editor.
    connect(&m_ds, &db::DataSet::currentRowChanged, this, &FieldBinder::refresh);
    connect(&m_ds, &db::DataSet::stateChanged, this, &FieldBinder::refresh);
    connect(&m_ds, &QAbstractItemModel::modelReset, this, &FieldBinder::refresh);
    connect(&m_ds, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // Only a change that touches the current row matters: rows 3 to 5 changing while
                // row 7 is current leaves the editors alone.
                const int row = m_ds.currentRow();
                if (row >= from.row() && row <= to.row())
                    refresh();
            });
}

// Null or invalid shows as an empty box. Dates show as day/month/year with two-digit day and
// month, times as 24-hour hours and minutes, numbers without grouping, and text as its plain
// string.
QString FieldBinder::text(const QVariant &value, Kind kind)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (kind) {
    case Kind::Date:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Kind::Time:
        return value.toTime().toString(QStringLiteral("HH:mm"));
    case Kind::Number:
        return QString::number(value.toLongLong());
    case Kind::Text:
        break;
    }
    return value.toString();
}

// Turns typed text back into a stored value, or NULL when it can't be read. Text keeps what was
// typed, untrimmed, and is NULL only when empty; the other kinds read the trimmed text. Dates and
// times try their formats in the order listed and take the first valid one, so "5/1/2024" and
// "5.1.2024" both give 5 January 2024.
QVariant FieldBinder::value(const QString &text, Kind kind)
{
    const QString t = text.trimmed();
    switch (kind) {
    case Kind::Text:
        return t.isEmpty() && text.isEmpty() ? QVariant() : QVariant(text);
    case Kind::Number: {
        bool ok = false;
        // The column's range is the database's to check, never cut here.
        const qlonglong n = t.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case Kind::Date: {
        for (const char *format : {"d/M/yyyy", "d.M.yyyy", "d-M-yyyy", "d/M/yy", "d.M.yy"}) {
            QDate d = QDate::fromString(t, QLatin1String(format));
            if (d.isValid()) {
                if (d.year() < 100)
                    d = d.addYears(2000 - 1900);
                return d;
            }
        }
        return QVariant();
    }
    case Kind::Time: {
        for (const char *format : {"H:mm", "H:m", "H.mm", "Hmm"}) {
            const QTime time = QTime::fromString(t, QLatin1String(format));
            if (time.isValid())
                return time;
        }
        return QVariant();
    }
    }
    return QVariant();
}

// Binds a line edit to a field. A number box only takes whole numbers in the validator's range. A
// text box gets a remaining-character counter unless it already has one, so binding the same box
// twice adds no second counter. The refresh at the end shows the current row's value at once.
void FieldBinder::bind(QLineEdit *edit, const QString &field, Kind kind, const QString &mask)
{
    if (!mask.isEmpty())
        edit->setInputMask(mask);
    if (kind == Kind::Number)
        edit->setValidator(new QIntValidator(-32768, 32767, edit));
    if (kind == Kind::Text && !edit->findChild<RemainingCounter *>())
        new RemainingCounter(edit);
    m_bindings.append({edit, field, kind});
    // The binding is copied into the lambda, since the list may move its elements as it grows.
    const Binding b = m_bindings.last();
    connect(edit, &QLineEdit::textEdited, this,
            [this, b](const QString &text) { write(b, value(text, b.kind)); });
    refresh();
}

// Binds a combo box to a field, with the items' data as the stored values. Delete, through
// eventFilter, clears the choice and stores NULL.
void FieldBinder::bindChoice(QComboBox *box, const QString &field)
{
    m_bindings.append({box, field, Kind::Text});
    const Binding b = m_bindings.last();
    connect(box, &QComboBox::activated, this,
            [this, b, box](int index) { write(b, box->itemData(index)); });
    box->installEventFilter(this);
    refresh();
}

// bindChoice installs this filter on its combo boxes, which is why a binding whose widget is the
// watched object is treated as a combo box. The Delete key is consumed so that the box does
// nothing else with it.
bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        for (const Binding &b : std::as_const(m_bindings)) {
            if (b.widget == watched) {
                static_cast<QComboBox *>(b.widget)->setCurrentIndex(-1);
                write(b, QVariant());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void FieldBinder::write(const Binding &b, const QVariant &value)
{
    // Nothing is written while refresh() is filling the editors, or when no row is current.
    if (m_showing || m_ds.currentRow() < 0)
        return;
    QVariant v = value;
    if (b.kind == Kind::Text && v.typeId() == QMetaType::QString) {
        const int length = m_ds.fieldLength(b.field);
        // Text longer than the field is cut to the field's length: with a length of 10, a
        // 12-character text keeps its first 10 characters. A length of 0 or less leaves the text
        // whole.
        if (length > 0 && v.toString().size() > length)
            v = v.toString().left(length);
    }
    // The editor being typed into already shows what it writes.
    const QWidget *before = std::exchange(m_writing, b.widget);
    m_ds.setValue(b.field, v);
    // Restoring the earlier widget rather than clearing it keeps an outer write's widget skipped
    // if writes nest.
    m_writing = before;
}

// Returns the first bound non-text line edit that holds something value() can't read, or null when
// every such box is readable or empty.
QWidget *FieldBinder::unreadable() const
{
    for (const Binding &b : m_bindings) {
        auto *edit = qobject_cast<QLineEdit *>(b.widget);
        if (!edit || b.kind == Kind::Text)
            continue;
        // A masked box that is empty still shows its separators.
        const QString typed = edit->displayText().remove(QLatin1Char('_')).trimmed();
        const bool empty =
            typed.isEmpty() || typed == QStringLiteral("//") || typed == QStringLiteral(":");
        // The value is read from text(), which leaves out the mask's blank characters, while
        // emptiness was judged on what is displayed.
        if (!empty && value(edit->text(), b.kind).isNull())
            return edit;
    }
    return nullptr;
}

// Gives the message for a box that unreadable() returned, chosen by its kind. Text boxes and
// widgets that are not bound get an empty string.
QString FieldBinder::unreadableText(const QWidget *widget) const
{
    for (const Binding &b : m_bindings) {
        if (b.widget != widget)
            continue;
        switch (b.kind) {
        case Kind::Date:
            return QStringLiteral("Geçerli bir tarih giriniz (gün/ay/yıl).");
        case Kind::Time:
            return QStringLiteral("Geçerli bir saat giriniz (saat:dakika).");
        case Kind::Number:
            return QStringLiteral("Bu alana bir sayı giriniz.");
        case Kind::Text:
            break;
        }
    }
    return QString();
}

// Fills every bound widget from the current row, or clears them all when the set is closed or has
// no current row.
void FieldBinder::refresh()
{
    m_showing = true;
    const bool hasRow = m_ds.isOpen() && m_ds.currentRow() >= 0;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (b.widget == m_writing)
            continue;
        const QVariant v = hasRow ? m_ds.value(b.field) : QVariant();
        if (auto *box = qobject_cast<QComboBox *>(b.widget)) {
            // A value that no item carries makes findData return -1, so the box shows no choice,
            // the same as for NULL.
            box->setCurrentIndex(v.isNull() ? -1 : box->findData(v));
            continue;
        }
        auto *edit = static_cast<QLineEdit *>(b.widget);
        const int length = m_ds.fieldLength(b.field);
        // The text box's maximum length follows the field's length, and its counter is redrawn
        // when that length changes.
        if (b.kind == Kind::Text && length > 0 && edit->maxLength() != length) {
            edit->setMaxLength(length);
            if (auto *counter = edit->findChild<RemainingCounter *>())
                counter->update();
        }
        // What the clerk is typing stays as typed while it means the same
        // (a date half typed is NULL until it is whole).
        if (edit->hasFocus() && value(edit->text(), b.kind) == v)
            continue;
        const QString shown = text(v, b.kind);
        // setText is called only when the shown text differs, so an unchanged box keeps its cursor
        // position and undo history.
        if (edit->text() != shown)
            edit->setText(shown);
    }
    m_showing = false;
}

} // namespace mizro::ui
