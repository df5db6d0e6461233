/*
 * Builds and drives the classic meeting register window for either body: a particulars form bound
 * to the current meeting row, an attendance panel, the meeting list and a row of command buttons.
 * A Profile picked by the body's committee flag sets the captions, whether the session number can
 * be typed, where the attendance panel sits, whether delete stays shown, whether the context menu
 * lists the keys, and what the close box does. setMode switches between browsing, where the list
 * and commands work, and entry, where only the particulars do. beginNew and beginChange enter it;
 * saveMeeting and cancelEntry leave it and re-read the current meeting through
 * currentMeetingChanged. Decisions are edited in a modal ClassicDecisionList, after which the
 * meeting's decision count is refreshed.
 */
#include "classicregister.h"

#include "attendancerules.h"
#include "classicdecisionlist.h"
#include "meetingrules.h"
#include "registerparts.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/fieldbinder.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace mizro::reg {

namespace {

using Kind = ui::FieldBinder::Kind;

// What tells the two bodies' windows apart.
struct Profile {
    QString form;
    QString caption;
    QString numberTitle;
    QString typeLabel;
    QString decisionsCaption;
    bool numberEditable;
    bool attendanceInside;  // inside the particulars, disabled while browsing
    bool deleteAlwaysShown; // else only while deletion is offered
    bool keys;              // the window's context menu carries the keys
    bool closeBoxMinimizes;
};

// Both profiles are function-local statics built on first use. The committee's is returned when
// body.isCommittee() holds, the council's otherwise. The booleans follow Profile's field order:
// the committee's number is read-only, its attendance lies inside the particulars and its delete
// stays shown; the council's menu carries the keys and its close box minimizes.
const Profile &profileOf(const ui::Body &body)
{
    static const Profile committee{QStringLiteral("TFRMENC"),
                                   QStringLiteral("ENCÜMEN KARARLARI"),
                                   QStringLiteral("Otr. No"),
                                   QStringLiteral("Oturum Türü"),
                                   QStringLiteral("Alınan Kararlar"),
                                   false,
                                   true,
                                   true,
                                   false,
                                   false};
    static const Profile council{QStringLiteral("TFRMMEC"),
                                 QStringLiteral("MECLİS KARARLARI"),
                                 QStringLiteral("Otr.No"),
                                 QStringLiteral("OturumTürü"),
                                 QStringLiteral("F5-Alınan Kararlar"),
                                 true,
                                 false,
                                 false,
                                 true,
                                 true};
    return body.isCommittee() ? committee : council;
}

} // namespace

// profileOf is consulted in the initializer because the base needs closeBoxMinimizes before the
// body of the constructor runs.
ClassicRegister::ClassicRegister(ui::Session &session, const ui::Body &body,
                                 ui::DialogRunner &dialogs, QWidget *parent)
    : MeetingScreen(session, body, dialogs, Variant::Classic, profileOf(body).closeBoxMinimizes,
                    parent)
{
    const Profile &p = profileOf(body);
    setObjectName(p.form);
    setWindowTitle(p.caption);

    // The panel asks for the record number through a callback, so each listing uses the meeting
    // that is current at that moment, not at construction.
    m_attendancePanel = new AttendancePanel(m_session, m_body, m_dialogs, *m_attendance,
                                            [this] { return recordNumber(); });
    m_variant = new QToolButton(m_attendancePanel);
    m_variant->setObjectName(QStringLiteral("SpeedButton1"));
    m_variant->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_variant->setToolTip(QStringLiteral("Tek ekranlı kayda geç"));
    m_variant->setAutoRaise(true);
    connect(m_variant, &QToolButton::clicked, this, &ClassicRegister::switchVariant);
    // The static_cast requires the panel's layout to be a QVBoxLayout; the switch then travels
    // with the panel wherever the profile places it.
    static_cast<QVBoxLayout *>(m_attendancePanel->layout())
        ->addWidget(m_variant, 0, Qt::AlignRight);

    // buildParticulars must run before the panel is placed: for the committee it puts the panel
    // inside the particulars box, and for the council the panel is added here beside them with a
    // 3:2 stretch.
    QWidget *particulars = buildParticulars();
    auto *top = new QHBoxLayout;
    top->addWidget(particulars, 3);
    if (!p.attendanceInside)
        top->addWidget(m_attendancePanel, 2);
    // Creates m_list, which the layout below and setMode rely on.
    buildList();

    m_decisionsButton =
        commandButton(p.decisionsCaption, QStringLiteral("BitBtn5"),
                      QStyle::SP_FileDialogContentsView, QStringLiteral("F5-Alınan Kararlar"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_first, m_second, m_decisionsButton, m_exit, m_delete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    connect(m_decisionsButton, &QPushButton::clicked, this, &ClassicRegister::decisionsButton);
    connect(m_delete, &QPushButton::clicked, this, &ClassicRegister::deleteMeeting);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    {
        // The keys the captions name, each acting only where its button can
        // be clicked; the council's menu shows them as its entries.
        const auto entry = [this, &p](const QString &text, Qt::Key key, QPushButton *button,
                                      void (ClassicRegister::*command)()) {
            // Each key checks clickable at the moment it fires, so the shortcut of a hidden or
            // disabled button does nothing. Only the council's profile collects the actions into
            // m_keys for its context menu.
            QAction *a = addKey(this, text, key, [this, button, command] {
                if (clickable(button))
                    (this->*command)();
            });
            if (p.keys)
                m_keys << a;
        };
        entry(QStringLiteral("yeni"), Qt::Key_F2, m_first, &ClassicRegister::firstButton);
        entry(QStringLiteral("ddeğiş"), Qt::Key_F4, m_second, &ClassicRegister::secondButton);
        entry(QStringLiteral("sil"), Qt::Key_F10, m_delete, &ClassicRegister::deleteMeeting);
        entry(QStringLiteral("çık"), Qt::Key_Escape, m_exit, &ClassicRegister::exitWindow);
        entry(QStringLiteral("karar"), Qt::Key_F5, m_decisionsButton,
              &ClassicRegister::decisionsButton);
    }

    // Connected after every widget exists, since the handler touches the type selector, the delete
    // button and the attendance panel.
    connect(&m_meetings->meetings(), &db::DataSet::currentRowChanged, this,
            &ClassicRegister::currentMeetingChanged);
    // Starts in browsing: particulars disabled, list and commands enabled.
    setMode(Mode::Browse);
}

ClassicRegister::~ClassicRegister() = default;

QWidget *ClassicRegister::buildParticulars()
{
    const Profile &p = profileOf(m_body);
    db::DataSet &meetings = m_meetings->meetings();
    QGroupBox *box = boldGroup(QStringLiteral("Oturum Bilgileri"), this);
    m_particulars = box;
    m_number = new QLineEdit(box);
    m_record = new QLabel(box);
    m_date = new QLineEdit(box);
    m_type = meetingTypeSelector(meetings, box);
    m_time = new QLineEdit(box);
    m_description = new QLineEdit(box);
    m_number->setObjectName(QStringLiteral("OTRNO"));
    m_record->setObjectName(QStringLiteral("KAYNO"));
    m_date->setObjectName(QStringLiteral("TARIH"));
    m_time->setObjectName(QStringLiteral("SAAT"));
    m_description->setObjectName(QStringLiteral("ACIK"));
    // The committee's number is read-only; the council's clerk may type it.
    m_number->setReadOnly(!p.numberEditable);
    m_fields = new ui::FieldBinder(meetings, this);
    m_fields->bind(m_number, QStringLiteral("OTRNO"), Kind::Number);
    m_fields->bind(m_date, QStringLiteral("TARIH"), Kind::Date,
                   QString::fromLatin1(ui::FieldBinder::dateMask()));
    m_fields->bind(m_time, QStringLiteral("SAAT"), Kind::Time,
                   QString::fromLatin1(ui::FieldBinder::timeMask()));
    m_fields->bind(m_description, QStringLiteral("ACIK"), Kind::Text);
    // KAYNO is not bound through the binder. It is mirrored into a label on both data changes and
    // row moves, and a null or invalid value shows as empty rather than 0.
    const auto showRecord = [this] {
        const QVariant k = m_meetings->meetings().value(QStringLiteral("KAYNO"));
        m_record->setText(k.isNull() || !k.isValid() ? QString() : QString::number(k.toInt()));
    };
    connect(&meetings, &QAbstractItemModel::dataChanged, this, showRecord);
    connect(&meetings, &db::DataSet::currentRowChanged, this, showRecord);
    // The four short fields are capped at one and a half times the width of a date-shaped sample
    // plus 16 pixels.
    const int narrow =
        m_number->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QWidget *w : {static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_date),
                       static_cast<QWidget *>(m_time), static_cast<QWidget *>(m_type)})
        w->setMaximumWidth(narrow * 3 / 2);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(m_number);
    numbers->addSpacing(12);
    numbers->addWidget(m_record);
    numbers->addStretch(1);
    form->addRow(QStringLiteral("Oturum No"), numbers);
    form->addRow(QStringLiteral("Oturum Tarihi"), m_date);
    form->addRow(p.typeLabel, m_type);
    form->addRow(QStringLiteral("Oturum Saati"), m_time);
    form->addRow(QStringLiteral("Açıklama"), m_description);
    auto *layout = new QHBoxLayout(box);
    layout->addLayout(form, 3);
    if (p.attendanceInside)
        layout->addWidget(m_attendancePanel, 2);
    plainFonts(box);
    if (p.attendanceInside) {
        // The panel gets its bold font after plainFonts(box) has run over the box it now sits in,
        // and then plainFonts is applied to the panel itself.
        QFont bold = m_attendancePanel->font();
        bold.setBold(true);
        m_attendancePanel->setFont(bold);
        plainFonts(m_attendancePanel);
    }
    return box;
}

void ClassicRegister::buildList()
{
    const Profile &p = profileOf(m_body);
    // Makes a formatter for one kind, so the list shows dates and times with the same text the
    // binder gives the fields.
    const auto as = [](Kind kind) {
        return [kind](const QVariant &v) {
            return ui::FieldBinder::text(v, kind);
        };
    };
    m_meetings->meetings().setDisplayColumns(
        {{QStringLiteral("TARIH"), QStringLiteral("Otr.Tarihi"), as(Kind::Date)},
         {QStringLiteral("OTRNO"), p.numberTitle},
         {QStringLiteral("SAAT"), QStringLiteral("Otr.Saati"), as(Kind::Time)},
         {QStringLiteral("OTURUM"), QStringLiteral("Oturum Türü")},
         {QStringLiteral("ACIK"), QStringLiteral("Açıklama")},
         {QStringLiteral("KARSAY"), QStringLiteral("Adet")}});
    m_list = new ui::DataGrid(m_session.messages(), this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setShowsErrors(false);
    m_list->setDataSet(&m_meetings->meetings());
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    // Widths from the font, not from the rows: a year of meetings is not
    // measured each time the list is read.
    m_list->horizontalHeader()->setStretchLastSection(false);
    const QFontMetrics fm = m_list->fontMetrics();
    // Column 4 (ACIK) has no width of its own because it takes the stretch.
    const int widths[] = {fm.horizontalAdvance(QStringLiteral("00/00/00000")),
                          fm.horizontalAdvance(QStringLiteral("Otr. No00")),
                          fm.horizontalAdvance(QStringLiteral("Otr.Saati00")),
                          fm.horizontalAdvance(QStringLiteral("Olağanüstü000")),
                          0,
                          fm.horizontalAdvance(QStringLiteral("Adet00"))};
    // The widths are reapplied on every model reset, since a reset rebuilds the header's sections.
    // The c < 6 guard keeps the loop within widths when the header has more columns.
    connect(&m_meetings->meetings(), &QAbstractItemModel::modelReset, this, [this, widths] {
        QHeaderView *header = m_list->horizontalHeader();
        for (int c = 0; c < header->count() && c < 6; ++c) {
            if (c == 4) {
                header->setSectionResizeMode(c, QHeaderView::Stretch);
            } else {
                header->setSectionResizeMode(c, QHeaderView::Interactive);
                m_list->setColumnWidth(c, widths[c]);
            }
        }
    });
    // A double-click goes through the same guards as F5, so it does nothing during an entry.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &ClassicRegister::decisionsButton);
}

// Visibility is judged relative to the button's window, not the screen: a button in a window that
// is not shown yet still counts, while one hidden with setVisible(false) does not.
bool ClassicRegister::clickable(const QPushButton *button)
{
    return button->isVisibleTo(button->window()) && button->isEnabled();
}

void ClassicRegister::setMode(Mode mode)
{
    const Profile &p = profileOf(m_body);
    m_mode = mode;
    // Entry and browsing exclude each other: the particulars work only during an entry, and the
    // list and the decisions, exit and delete buttons work only while browsing.
    const bool entry = mode != Mode::Browse;
    m_particulars->setEnabled(entry);
    m_list->setEnabled(!entry);
    showCaptions(entry);
    for (QPushButton *b : {m_decisionsButton, m_exit, m_delete})
        b->setEnabled(!entry);
    // For the council, delete is visible only while the meeting rules offer deletion; the
    // committee's stays shown.
    if (!p.deleteAlwaysShown)
        m_delete->setVisible(m_meetings->deletionOffered());
    m_attendancePanel->setMenuAttached(entry);
}

// Skipped before the data is open, and while a new meeting is being entered, so the appended row
// does not reset the type selector or relist the attendance in the middle of typing.
void ClassicRegister::currentMeetingChanged()
{
    const db::DataSet &ds = m_meetings->meetings();
    if (!ds.isOpen() || m_mode == Mode::New)
        return;
    showMeetingType(m_type, ds);
    if (!profileOf(m_body).deleteAlwaysShown)
        m_delete->setVisible(m_meetings->deletionOffered());
    m_attendancePanel->list(recordNumber());
}

void ClassicRegister::openData()
{
    try {
        m_meetings->list();
        // Set only when listing succeeds; on a database error the message is shown and m_dataOpen
        // keeps its previous value.
        m_dataOpen = true;
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void ClassicRegister::closeData()
{
    m_meetings->meetings().close();
    m_attendance->attendance().close();
    m_dataOpen = false;
}

void ClassicRegister::formActivate()
{
    // An entry stays as the clerk left it when the window comes back.
    if (m_mode != Mode::Browse)
        return;
    m_attendancePanel->setMenuAttached(false);
    openData();
    currentMeetingChanged();
    offerLeftEntriesOnce();
}

void ClassicRegister::beginNew()
{
    if (!beginEntry(Mode::New))
        return;
    setMode(Mode::New);
    // A new meeting starts with the first meeting type preselected.
    m_type->setCurrentIndex(0);
    // The attendance is listed explicitly because currentMeetingChanged ignores rows while the
    // mode is New.
    m_attendancePanel->list(recordNumber());
    m_date->setFocus();
}

void ClassicRegister::beginChange()
{
    if (!beginEntry(Mode::Change))
        return;
    setMode(Mode::Change);
    m_date->setFocus();
}

void ClassicRegister::saveMeeting()
{
    // An impossible date or time is told as such, before the checks that
    // would read it as empty.
    if (QWidget *box = m_fields->unreadable()) {
        m_session.messages().information(this, m_fields->unreadableText(box));
        box->setFocus();
        return;
    }
    MeetingRules::ScreenState screen;
    // False only when the selector has no current item (index -1).
    screen.typeChosen = m_type->currentIndex() >= 0;
    const MeetingRules::CheckResult check = m_meetings->check(screen);
    if (!check.passed()) {
        m_session.messages().information(this, check.message);
        (check.field == MeetingRules::Field::Type ? static_cast<QWidget *>(m_type) : m_time)
            ->setFocus();
        return;
    }
    // The notices are taken whether or not the save succeeded. On failure they follow the error
    // message; on success they are shown only after browsing is restored.
    const bool saved = m_meetings->save();
    // A number given instead of one taken meanwhile is told, saved or not.
    const auto notices = m_meetings->takeNotices();
    if (!saved) {
        showError(m_meetings->lastError(), m_meetings->lastErrorDetails());
        for (const QString &n : notices)
            m_session.messages().information(this, n);
        if (m_meetings->lastErrorField() == MeetingRules::Field::Number)
            m_number->setFocus();
        return;
    }
    entrySaved();
    // Cleared whenever an entry ends, saved or cancelled.
    m_captionsPrefixed = false;
    setMode(Mode::Browse);
    currentMeetingChanged();
    for (const QString &n : notices)
        m_session.messages().information(this, n);
}

void ClassicRegister::cancelEntry()
{
    bool removed = false;
    // Nothing changes when discardEntry declines; only then are the pending changes cancelled and
    // browsing restored.
    if (!discardEntry(removed))
        return;
    m_meetings->cancel();
    m_captionsPrefixed = false;
    setMode(Mode::Browse);
    currentMeetingChanged();
}

void ClassicRegister::decisionsButton()
{
    // The guards are needed because this is also reached by a double-click and by F5.
    if (m_mode != Mode::Browse || !m_dataOpen || m_meetings->meetings().currentRow() < 0)
        return;
    // Read before the dialog runs, so the count that is refreshed belongs to the meeting the list
    // was opened on even if the meetings' current row moves meanwhile.
    const int kayno = recordNumber();
    {
        // The list lives only in this block and is destroyed before the count is refreshed.
        ClassicDecisionList list(m_session, m_body, m_dialogs, m_meetings->meetings(),
                                 *m_attendance, this);
        m_dialogs.exec(list);
    }
    // The list's count follows what was done there.
    try {
        m_meetings->refreshDecisionCount(kayno);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void ClassicRegister::deleteMeeting()
{
    // clickable is checked here as well, since the council hides delete whenever deletion is not
    // offered.
    if (m_mode != Mode::Browse || !m_dataOpen || !clickable(m_delete))
        return;
    if (!m_meetings->remove(this)) {
        showError(m_meetings->lastError(), m_meetings->lastErrorDetails());
        return;
    }
    currentMeetingChanged();
}

void ClassicRegister::switchVariant()
{
    // The committee's switch lies in the particulars, usable only during an
    // entry: the entry is settled first, never dropped unseen.
    if (!settleEntryBeforeExit())
        return;
    // The session's mensek is set to "1". m_closing is set before close() so that it is already in
    // place while the close event is handled.
    m_session.setMensek(QStringLiteral("1"));
    m_closing = true;
    close();
}

void ClassicRegister::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even without entries so the event does not travel to the parent; the committee's
    // m_keys stays empty, so it never gets a menu.
    event->accept();
    if (m_keys.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(m_keys);
    menu.exec(event->globalPos());
}

} // namespace mizro::reg
