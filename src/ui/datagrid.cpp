/*
 * Shows a db::DataSet in a table and keeps the view's current cell and the data set's current row
 * in step, both ways. followDataSet moves the view to the data set's row, with m_syncing stopping
 * the view's own change from being sent back. currentChanged moves the data set to the view's row,
 * and goes back to the data set's row when the data set refuses the move. setEditingAllowed
 * switches between read-only, whole-row selection and cell editing with Tab moving from cell to
 * cell. In editing mode, keys append, delete or cancel rows. Data set errors are shown through
 * Messages while m_showsErrors is set.
 */
#include "datagrid.h"

#include "addbutton.h"
#include "messages.h"

#include "db/dataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

namespace mizro::ui {

namespace {

// A cell's editor takes no more characters than its column holds.
class FieldDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The length limit applies only when the model is a DataSet, the editor is a QLineEdit and the
    // field length is positive. For example, a field of length 20 takes at most 20 characters;
    // otherwise the standard editor is returned unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto *ds = qobject_cast<const db::DataSet *>(index.model());
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && ds) {
            const int length = ds->fieldLength(ds->columnField(index.column()));
            if (length > 0)
                line->setMaxLength(length);
        }
        return editor;
    }
};

} // namespace

DataGrid::DataGrid(Messages &messages, QWidget *parent) : QTableView(parent), m_messages(messages)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid starts read-only until setEditingAllowed(true) is called.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // Each row is the font's height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(new FieldDelegate(this));
    // A list read row by row: Tab goes on to the next control.
    setTabKeyNavigation(false);
}

void DataGrid::setDataSet(db::DataSet *dataSet)
{
    // The previous data set's connections to this grid are dropped, so its signals no longer move
    // or message this grid.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    setModel(dataSet);
    if (!dataSet)
        return;
    connect(dataSet, &db::DataSet::currentRowChanged, this, &DataGrid::followDataSet);
    // After a reset, the view selects the data set's current row again, or clears its selection
    // when there is none.
    connect(dataSet, &db::DataSet::modelReset, this,
            [this] { followDataSet(m_dataSet->currentRow()); });
    connect(dataSet, &db::DataSet::errorOccurred, this, [this](const QString &message) {
        if (m_showsErrors)
            m_messages.error(this, message, m_dataSet->lastErrorDetails());
    });
}

void DataGrid::setEditingAllowed(bool allowed)
{
    m_editing = allowed;
    if (m_dataSet)
        m_dataSet->setEditable(allowed);
    // When editing, single cells are selected and Tab moves from cell to cell; when read-only,
    // whole rows are selected and Tab leaves the grid.
    setEditTriggers(allowed ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(allowed ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setTabKeyNavigation(allowed);
}

bool DataGrid::focusNextPrevChild(bool next)
{
    // Cell by cell while editing; past the last cell (or before the first)
    // the focus moves on, so that the grid can be left by keyboard.
    if (tabKeyNavigation() && model() && state() != QAbstractItemView::EditingState) {
        const QModelIndex at = currentIndex();
        const int lastRow = model()->rowCount() - 1;
        const int lastColumn = model()->columnCount() - 1;
        // With no current index, or on the last cell going forward, or on the first cell going
        // back, the focus leaves the grid. An open editor is left to QTableView, which commits it
        // and moves on.
        const bool atEnd = !at.isValid() || (next ? at.row() >= lastRow && at.column() >= lastColumn
                                                  : at.row() <= 0 && at.column() <= 0);
        if (atEnd)
            return QWidget::focusNextPrevChild(next);
    }
    return QTableView::focusNextPrevChild(next);
}

void DataGrid::followDataSet(int row)
{
    // setCurrentIndex below triggers currentChanged. m_syncing keeps that call from writing the
    // row back to the data set.
    if (m_syncing || !m_dataSet)
        return;
    m_syncing = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        // The current column is kept across rows, with column 0 when no cell is current.
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(m_dataSet->index(row, qMax(0, column)));
    }
    m_syncing = false;
}

bool DataGrid::goToRow(int row)
{
    // Fails when there is no data set or the data set refuses to move, for example because the row
    // being left could not be stored.
    if (!m_dataSet || !m_dataSet->setCurrentRow(row))
        return false;
    followDataSet(m_dataSet->currentRow());
    return true;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Nothing is done when the change came from followDataSet or when the row is unchanged.
    if (m_syncing || !m_dataSet || !current.isValid() || current.row() == m_dataSet->currentRow())
        return;
    if (!m_dataSet->setCurrentRow(current.row())) {
        // The row left could not be stored: stay on it for correction.
        QTimer::singleShot(0, this, [this] { followDataSet(m_dataSet->currentRow()); });
    }
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A row that could not be stored keeps the data set: Tab to the next
    // row must not open an editor there, whose commit would try (and
    // report) the same row a second time.
    if (m_dataSet && index.isValid() && m_dataSet->isEditing() &&
        index.row() != m_dataSet->currentRow())
        return false;
    return QTableView::edit(index, trigger, event);
}

QPushButton *DataGrid::addRowButton(const QString &text, QWidget *parent)
{
    QPushButton *b = addButton(text, parent);
    connect(b, &QPushButton::clicked, this, [this] {
        // The grid takes the focus from the button first, so keys go to the new row.
        setFocus();
        addRow();
    });
    return b;
}

void DataGrid::addRow()
{
    // Nothing is added unless a data set is set and editing is allowed. The view follows only when
    // append() succeeds.
    if (!m_dataSet || !m_editing)
        return;
    if (m_dataSet->append())
        followDataSet(m_dataSet->currentRow());
}

void DataGrid::deleteRow()
{
    // With no current row, nothing happens. A row still being inserted is discarded without
    // asking, and a stored row is removed only after the user answers yes.
    if (m_dataSet->currentRow() < 0)
        return;
    if (m_dataSet->state() == db::DataSet::State::Insert) {
        m_dataSet->cancel();
        return;
    }
    if (m_messages.question(this, deleteQuestion()))
        m_dataSet->remove();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab moves forward and Ctrl+Shift+Tab or Ctrl+Backtab moves back. These always leave the
    // grid, even when Tab moves between cells.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                    !event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    // These keys work only when editing is allowed and no editor is open. Otherwise they go to
    // QTableView.
    if (m_dataSet && m_editing && state() != QAbstractItemView::EditingState) {
        // On an empty data set, count() − 1 is −1, which matches a current row of −1.
        const bool lastRow = m_dataSet->currentRow() == m_dataSet->count() - 1;
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
            (lastRow || m_dataSet->isEmpty())) {
            // A new row nobody typed into is not followed by another.
            if (m_dataSet->state() != db::DataSet::State::Insert || m_dataSet->isModified())
                addRow();
            return;
        }
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            addRow();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            deleteRow();
            return;
        }
        // Escape drops the current row's unsaved changes, or a row still being inserted.
        if (event->key() == Qt::Key_Escape && m_dataSet->isEditing()) {
            m_dataSet->cancel();
            return;
        }
    }
    // Every other key, and the keys above outside editing mode, go to QTableView.
    QTableView::keyPressEvent(event);
}

} // namespace mizro::ui
