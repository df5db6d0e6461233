#pragma once

#include <QDialog>
#include <QList>

class QSpinBox;

namespace mizro::documents {

/// "Tablo Ekle": how many rows and columns the new table has.
class TableDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableDialog(QWidget *parent = nullptr);
    int rows() const;
    int columns() const;
    QSpinBox *rowsBox() const { return m_rows; }
    QSpinBox *columnsBox() const { return m_columns; }

private:
    QSpinBox *m_rows;
    QSpinBox *m_columns;
};

/// "Sütun Genişlikleri": each column's share of the table's width, in per
/// cent.
class ColumnWidthDialog : public QDialog {
    Q_OBJECT
public:
    ColumnWidthDialog(const QList<double> &percents, QWidget *parent = nullptr);
    QList<double> percents() const;
    QList<QSpinBox *> boxes() const { return m_boxes; }

private:
    QList<QSpinBox *> m_boxes;
};

} // namespace mizro::documents
