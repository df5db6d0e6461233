/*
 * Helpers shared by the register windows, plus the attendance panel they show. The free functions
 * set bold group titles over plain contents, make the meeting type and document kind selectors,
 * add keys for a hidden menu, watch a window's activation inside a QMdiArea frame, decide what a
 * close request does, and chain the tab order. AttendancePanel shows the current meeting's
 * attendance through AttendanceRules. Only while it is attached does it open MemberPickList to add
 * members or remove the current one, reading the attendance again after each change.
 */
#include "registerparts.h"

#include "attendancerules.h"
#include "memberpicklist.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/addbutton.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/messages.h"
#include "ui/programend.h"
#include "ui/session.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace mizro::reg {

QGroupBox *boldGroup(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

void plainFonts(QWidget *w)
{
    // findChildren() searches recursively, so every descendant loses bold, nested ones too. Call
    // it after all children exist, or later ones keep the group's bold font.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        QFont f = c->font();
        f.setBold(false);
        c->setFont(f);
    }
}

QComboBox *meetingTypeSelector(db::DataSet &meetings, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("TUR"));
    // The item data is the stored TUR value: "1" for Olağan, "2" for Olağanüstü.
    box->addItem(QStringLiteral("Olağan"), QStringLiteral("1"));
    box->addItem(QStringLiteral("Olağanüstü"), QStringLiteral("2"));
    // No item is chosen until showMeetingType() shows the meeting's value.
    box->setCurrentIndex(-1);
    // activated fires only on the clerk's choice, not on setCurrentIndex(), so showMeetingType()
    // never writes back into the data set. The data set is captured by reference and must outlive
    // the box.
    QObject::connect(box, &QComboBox::activated, box, [box, &meetings](int index) {
        meetings.setValue(QStringLiteral("TUR"), box->itemData(index));
    });
    return box;
}

QComboBox *documentKindSelector(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("ETUR"));
    box->addItem(QStringLiteral("Evrak"), QStringLiteral("E"));
    box->addItem(QStringLiteral("Dilekçe"), QStringLiteral("D"));
    box->setCurrentIndex(-1);
    return box;
}

void showMeetingType(QComboBox *selector, const db::DataSet &meetings)
{
    // With no current row the value reads as null, which clears the choice.
    const QVariant tur =
        meetings.currentRow() >= 0 ? meetings.value(QStringLiteral("TUR")) : QVariant();
    const QString t = tur.toString();
    // A TUR that matches no item data, such as "3", leaves the selector showing its previous
    // choice.
    if (tur.isNull() || t.isEmpty())
        selector->setCurrentIndex(-1);
    else if (selector->findData(t) >= 0)
        selector->setCurrentIndex(selector->findData(t));
}

QAction *addKey(QWidget *owner, const QString &text, Qt::Key key, std::function<void()> command)
{
    auto *a = new QAction(text, owner);
    a->setShortcut(QKeySequence(key));
    // The key acts while the focus is anywhere inside the owner, its children included.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A null command gives a key that is registered but triggers nothing.
    if (command)
        QObject::connect(a, &QAction::triggered, owner, std::move(command));
    owner->addAction(a);
    return a;
}

void watchActivation(QWidget *screen, std::function<bool()> needsData,
                     std::function<void()> activate)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // Shared between the slot and the code below, so the first activation done here counts as the
    // last one seen. QPointer goes null if that sub window is destroyed.
    auto last = std::make_shared<QPointer<QMdiSubWindow>>();
    // With the screen as the context object, the connection ends when the screen is destroyed.
    QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, screen,
                     [sub, last, needsData, activate](QMdiSubWindow *w) {
                         // A null activation is skipped, so last keeps the window that was active
                         // before it.
                         if (!w)
                             return;
                         // Example: with windows A and B, activating A, then B, then A calls
                         // activate() for both activations of A, because last was B. When A is
                         // reported active again while last is already A, activate() runs only if
                         // needsData() is true.
                         if (w == sub && (*last != sub || needsData()))
                             activate();
                         *last = w;
                     });
    // A window that is already active sends no activation signal, so it is activated here at once.
    if (sub->mdiArea()->activeSubWindow() == sub) {
        *last = sub;
        activate();
    }
}

void firstShownInFrame(QWidget *screen, bool closeBox, std::function<bool()> needsData,
                       std::function<void()> activate)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    // Only the sub window's close button hint is cleared; its other flags are kept.
    if (!closeBox)
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowCloseButtonHint);
    watchActivation(screen, std::move(needsData), std::move(activate));
}

void closeRegister(QWidget *screen, QCloseEvent *event, bool byCommand, bool closeBox,
                   bool browsing, const std::function<void()> &closeData)
{
    // A close by the window's own command or by the program's end is always accepted, whatever the
    // mode.
    if (byCommand || ui::programEnding(screen)) {
        event->accept();
        return;
    }
    // Without a close box, an outside close goes only while browsing; during an entry it is
    // refused and the entry stays.
    if (!closeBox) {
        if (browsing)
            event->accept();
        else
            event->ignore();
        return;
    }
    // With a close box the window never really closes here. It is minimized, as the MDI sub window
    // when it has one, or as itself otherwise. Only while browsing is its data closed.
    event->ignore();
    if (browsing)
        closeData();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        sub->showMinimized();
    else
        screen->showMinimized();
}

void tabOrder(const QList<QWidget *> &order)
{
    // Null entries are skipped without breaking the chain: for A, null, B, the order links A
    // straight to B.
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// The record number comes through a callback that is called at each addition or removal, so it
// always follows the meeting that is current then.
AttendancePanel::AttendancePanel(ui::Session &session, const ui::Body &body,
                                 ui::DialogRunner &dialogs, AttendanceRules &rules,
                                 std::function<int()> recordNumber, QWidget *parent)
    : QGroupBox(QStringLiteral("Toplantıya Katılan Üyeler"), parent), m_session(session),
      m_body(body), m_dialogs(dialogs), m_rules(rules), m_recordNumber(std::move(recordNumber)),
      m_grid(new ui::DataGrid(session.messages(), this)),
      m_add(ui::addButton(QStringLiteral("Üye Ekle (Ins)"), this))
{
    // The bold font is for the group's title; the grid and button are set back to plain at the
    // end.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    m_grid->setObjectName(QStringLiteral("DBGrid2"));
    m_grid->setDataSet(&rules.attendance());
    m_grid->verticalHeader()->hide();
    // The name takes the room the title leaves.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // A column's section mode can be set only once the column exists, so column 0 (the name) is
    // stretched again after each reset that leaves columns.
    connect(&rules.attendance(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_rules.attendance().columnCount() > 0)
            m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu opens only while attached, i.e. while an entry is open.
        if (!m_attached)
            return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("Ekle"), this, &AttendancePanel::addMembers);
        menu.addAction(QStringLiteral("Sil"), this, &AttendancePanel::removeMember);
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    // The pick list is found without the context menu: a button, and
    // Insert while the grid has the focus.
    m_add->setObjectName(QStringLiteral("UyeEkle"));
    m_add->setToolTip(QStringLiteral("Toplantıya katılan üye ekler (Insert)"));
    // Disabled until setMenuAttached(true); the button's state then follows the attachment.
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &AttendancePanel::addMembers);
    auto *insert = new QAction(QStringLiteral("Ekle"), m_grid);
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    // As a widget shortcut on the grid alone, Insert here does not clash with other Insert keys of
    // the window.
    insert->setShortcutContext(Qt::WidgetShortcut);
    connect(insert, &QAction::triggered, this, &AttendancePanel::addMembers);
    m_grid->addAction(insert);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_add, 0, Qt::AlignLeft);
    QFont plain = m_grid->font();
    plain.setBold(false);
    m_grid->setFont(plain);
    m_add->setFont(plain);
}

void AttendancePanel::setMenuAttached(bool attached)
{
    m_attached = attached;
    m_add->setEnabled(attached);
}

void AttendancePanel::list(int recordNumber)
{
    try {
        // The year is always the session's working year, the same one addMembers() hands the pick
        // list.
        m_rules.list(recordNumber, m_session.workingYearNumber());
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void AttendancePanel::addMembers()
{
    if (!m_attached)
        return;
    // Read once before the dialog, so the re-read after it uses the same record even if the
    // current meeting changed meanwhile.
    const int kayno = m_recordNumber();
    MemberPickList pick(m_session, m_body, this);
    pick.handOver(kayno, m_session.workingYearNumber(), &m_rules);
    // However the dialog ends, by accept or reject, the attendance is read again afterwards.
    m_dialogs.exec(pick);
    list(kayno);
}

void AttendancePanel::removeMember()
{
    if (!m_attached)
        return;
    const int kayno = m_recordNumber();
    const db::DataSet &present = m_rules.attendance();
    // With no current row the code is 0, and that is left to the rules' remove() to refuse.
    const int code = present.currentRow() >= 0 ? present.value(QStringLiteral("UKOD")).toInt() : 0;
    if (!m_rules.remove(this, kayno, code)) {
        // A false with an empty error text is not reported, and the list is not read again.
        if (!m_rules.lastError().isEmpty())
            m_session.messages().error(this, m_rules.lastError(), m_rules.lastErrorDetails());
        return;
    }
    list(kayno);
}

} // namespace mizro::reg
