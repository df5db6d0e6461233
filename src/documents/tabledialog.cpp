/*
 * Two small input dialogs built on form layouts of spin boxes: one asks for a new table's rows and
 * columns, the other for the columns' width shares. Each is closed with the shared OK and Cancel
 * buttons from addOkCancel.
 */
#include "tabledialog.h"

#include "dialogbuttons.h"

#include <QFormLayout>
#include <QSpinBox>

namespace mizro::documents {

namespace {

QSpinBox *spin(QWidget *parent, const QString &name, int from, int to, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(from, to);
    box->setValue(value);
    return box;
}

} // namespace

// Rows range from 1 to 500 and start at 2; columns range from 1 to 20 and start at 3.
TableDialog::TableDialog(QWidget *parent)
    : QDialog(parent), m_rows(spin(this, QStringLiteral("Rows"), 1, 500, 2)),
      m_columns(spin(this, QStringLiteral("Columns"), 1, 20, 3))
{
    setObjectName(QStringLiteral("TableDialog"));
    setWindowTitle(QStringLiteral("Tablo Ekle"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Satır sayısı"), m_rows);
    form->addRow(QStringLiteral("Sütun sayısı"), m_columns);
    addOkCancel(this, form);
}

int TableDialog::rows() const
{
    return m_rows->value();
}

int TableDialog::columns() const
{
    return m_columns->value();
}

ColumnWidthDialog::ColumnWidthDialog(const QList<double> &percents, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ColumnWidthDialog"));
    setWindowTitle(QStringLiteral("Sütun Genişlikleri"));
    auto *form = new QFormLayout(this);
    for (qsizetype i = 0; i < percents.size(); ++i) {
        QSpinBox *box =
            spin(this, QStringLiteral("Column%1").arg(i + 1), 1, 100, qRound(percents[i]));
        box->setSuffix(QStringLiteral(" %"));
        m_boxes.append(box);
        form->addRow(QStringLiteral("%1. sütun").arg(i + 1), box);
    }
    addOkCancel(this, form);
}

QList<double> ColumnWidthDialog::percents() const
{
    // Shares, whatever they add up to: the table keeps its own width.
    double sum = 0;
    for (QSpinBox *b : m_boxes)
        sum += b->value();
    QList<double> out;
    for (QSpinBox *b : m_boxes)
        out.append(sum > 0 ? 100.0 * b->value() / sum : 100.0 / m_boxes.size());
    return out;
}

} // namespace mizro::documents
