/*
 * Shows the department definitions in an editable grid inside a dialog whose title bar has no
 * close button, so it is left through its exit button or Esc, both of which reach reject. The
 * rules object owns the data set the grid shows. showEvent fills that data set each time the
 * dialog appears. reject drops any pending edit and closes the data set before the dialog goes.
 */
#include "departmentlist.h"

#include "departmentrules.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace mizro::lists {

DepartmentList::DepartmentList(ui::Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_rules(std::make_unique<DepartmentRules>(session)),
      m_grid(new ui::DataGrid(session.messages(), this)),
      m_exit(new QPushButton(QStringLiteral("Çıkış"), this))
{
    setObjectName(QStringLiteral("TFRMBIRIM"));
    setWindowTitle(QStringLiteral("BİRİM TANIMLARI"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(460, 520);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSet(&m_rules->departments());
    m_grid->setEditingAllowed(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_exit->setAutoDefault(false);
    connect(m_exit, &QPushButton::clicked, this, &DepartmentList::reject);

    // Adding is found without knowing the grid's keys.
    QPushButton *add = m_grid->addRowButton(QStringLiteral("Birim Ekle (Ins)"), this);
    add->setObjectName(QStringLiteral("BirimEkle"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

DepartmentList::~DepartmentList() = default;

void DepartmentList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    try {
        // Runs on every show, not only the first; a database error is reported and the dialog
        // stays open with whatever the grid already holds.
        m_rules->list();
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
    m_grid->setFocus();
}

void DepartmentList::reject()
{
    // Cancel comes before close so a grid row that was never posted is dropped rather than left
    // pending in the data set.
    m_rules->departments().cancel();
    m_rules->departments().close();
    QDialog::reject();
}

} // namespace mizro::lists
