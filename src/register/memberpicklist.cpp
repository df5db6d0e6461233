/*
 * A pick list of the members not yet present at a meeting, taken into its attendance one by one or
 * all at once. The opener calls handOver() before showing the dialog, and every showing lists the
 * candidates again, while hiding closes them. Each addition goes through this dialog's own
 * AttendanceRules, after which both the candidate list and the opener's attendance are read again,
 * so the opener's grid follows while the dialog stays open. Failures go to the session's messages,
 * and the dialog stays open.
 */
#include "memberpicklist.h"

#include "attendancerules.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace mizro::reg {

// The dialog keeps its own AttendanceRules for the candidates, apart from the opener's rules that
// hold the attendance.
MemberPickList::MemberPickList(ui::Session &session, const ui::Body &body, QWidget *parent)
    : QDialog(parent), m_session(session),
      m_rules(std::make_unique<AttendanceRules>(session, body)),
      m_grid(new ui::DataGrid(session.messages(), this)),
      m_addAll(new QPushButton(QStringLiteral("Tümünü Aktar"), this)),
      m_exit(new QPushButton(QStringLiteral("Çıkış"), this))
{
    setObjectName(body.pickListForm);
    setWindowTitle(body.pickListCaption);
    resize(380, 460);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSet(&m_rules->candidates());
    m_grid->setToolTip(QStringLiteral("Seçmek için Çift Tıklayınız"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { addCurrent(); });
    // Return picks as a double click does.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) {
        // As a widget shortcut, Return picks only while the grid has the focus.
        auto *pick = new QShortcut(QKeySequence(k), m_grid, nullptr, nullptr, Qt::WidgetShortcut);
        connect(pick, &QShortcut::activated, this, [this] { addCurrent(); });
    }
    connect(m_addAll, &QPushButton::clicked, this, &MemberPickList::addAll);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    // With no auto default, Return elsewhere in the dialog presses neither button.
    m_addAll->setAutoDefault(false);
    m_exit->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addAll);
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Çift Tıklayark tek tek aktarabilirsiniz."), this));
    auto *keys = new QLabel(QStringLiteral("Klavyeden: oklarla seçip Enter."), this);
    keys->setObjectName(QStringLiteral("KeyHint"));
    keys->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(keys);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

MemberPickList::~MemberPickList() = default;

// These fields are read by showEvent(), so this must come before the dialog is shown. A null
// opener is allowed: reread() then refreshes only the candidates.
void MemberPickList::handOver(int recordNumber, int year, AttendanceRules *opener)
{
    m_recordNumber = recordNumber;
    m_year = year;
    m_opener = opener;
}

void MemberPickList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    try {
        // Each showing lists the candidates again, so a reopened dialog leaves out the members
        // added since.
        m_rules->listCandidates(m_recordNumber, m_year);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void MemberPickList::hideEvent(QHideEvent *event)
{
    // Closing the set on hide means the next showing reads it fresh rather than showing stale
    // rows.
    m_rules->candidates().close();
    QDialog::hideEvent(event);
}

void MemberPickList::reread()
{
    try {
        m_rules->listCandidates(m_recordNumber, m_year);
        // The opener's attendance is read with the same record and year, so its grid follows each
        // addition while the dialog is still open.
        if (m_opener)
            m_opener->list(m_recordNumber, m_year);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void MemberPickList::addCurrent()
{
    const int code = m_rules->candidates().value(QStringLiteral("UKOD")).toInt();
    if (code == 0)
        return; // an empty list
    // A refused addition is told, yet both lists are still read again.
    if (!m_rules->add(m_recordNumber, code))
        m_session.messages().error(this, m_rules->lastError(), m_rules->lastErrorDetails());
    reread();
}

void MemberPickList::addAll()
{
    // A negative result is a failure: the clerk is told, the lists are read again and the dialog
    // stays open. Any other result closes it with accept().
    if (m_rules->addAllCandidates(m_recordNumber) < 0) {
        m_session.messages().error(this, m_rules->lastError(), m_rules->lastErrorDetails());
        reread();
        return;
    }
    accept();
}

} // namespace mizro::reg
