/*
 * The single-screen register window for either body's meetings and their decisions. A Profile
 * chosen by the body sets what differs, such as the card count, masks, close box and the variant
 * switch. Data opens when the window is activated while browsing and closes when it is put aside.
 * beginNew() or beginChange() opens an entry through MeetingScreen. setMode() then enables the
 * meeting's particulars, the attendance and the decision cards and locks the list, and
 * saveMeeting() or cancelEntry() ends the entry. Decisions are stored through DecisionRules, by
 * card moves, the save button or before the text editor. m_reading keeps list moves during reads
 * and saves from reloading the lists.
 */
#include "singleregister.h"

#include "attendancerules.h"
#include "decisioncard.h"
#include "decisionrules.h"
#include "meetingrules.h"
#include "meetingscreen.h"
#include "memberpicklist.h"
#include "registerparts.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "documents/decisioneditor.h"
#include "ui/addbutton.h"
#include "ui/body.h"
#include "ui/cardlist.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/fieldbinder.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace mizro::reg {

namespace {

using Kind = ui::FieldBinder::Kind;

// What tells the two bodies' windows apart.
struct Profile {
    QString form;
    QString caption;
    QString countTitle;
    // The number of decision cards shown at once in the card list.
    int cards;
    bool masks;            // the meeting's date and time are masked
    bool countDuringEntry; // the list's count follows the decisions as they are written
    // Cancelling the entry also cancels the decision in edit.
    bool cancelDropsDecision;
    // Pressing the current card stores the decision in edit.
    bool cardClickSaves;
    // The button that switches to the classic screen is shown.
    bool variantSwitch;
    bool closeBoxMinimizes; // the window has a close box that only minimizes
};

const Profile &profileOf(const ui::Body &body)
{
    // The committee: four cards, no masks, no count during the entry, cancel drops the decision,
    // card presses store it, no variant switch, and a close box that only minimizes.
    static const Profile committee{QStringLiteral("TFRMENC1"),
                                   QStringLiteral("ENCÜMEN KARARLARI"),
                                   QStringLiteral("Ad."),
                                   4,
                                   false,
                                   false,
                                   true,
                                   true,
                                   false,
                                   true};
    static const Profile council{QStringLiteral("TFRMMEC1"),
                                 QStringLiteral("MECLİS KARARLARI"),
                                 QStringLiteral("Adet"),
                                 5,
                                 true,
                                 true,
                                 false,
                                 false,
                                 true,
                                 false};
    // Every body that is not the committee gets the council's profile.
    return body.isCommittee() ? committee : council;
}

// Formats the list's date column as the field binder shows dates.
QString dateText(const QVariant &v)
{
    return ui::FieldBinder::text(v, Kind::Date);
}

} // namespace

// The profile decides whether the window gets a close box that only minimizes.
SingleRegister::SingleRegister(ui::Session &session, const ui::Body &body,
                               ui::DialogRunner &dialogs, QWidget *parent)
    : MeetingScreen(session, body, dialogs, Variant::SingleScreen,
                    profileOf(body).closeBoxMinimizes, parent),
      m_decisions(std::make_unique<DecisionRules>(session, body, Variant::SingleScreen))
{
    // The decision rules work with the same entry rules the base window owns.
    m_decisions->setEntry(m_entry.get());
    const Profile &p = profileOf(body);
    setObjectName(p.form);
    setWindowTitle(p.caption);
    // The committee's editor leaves the decision in edit: the entry's save
    // posts it with the meeting. The council's editor posts it itself.
    m_openEditor = [](SingleRegister &r) {
        const db::DataSet &meetings = r.meetings().meetings();
        documents::DecisionEditor::edit(r.m_session, r.m_dialogs, r.m_body,
                                        {&r.decisions().decisions(),
                                         meetings.value(QStringLiteral("OTRNO")),
                                         &r.attendance().attendance()},
                                        &r);
    };

    // The column positions matter: 0 date, 1 number, 2 description, 3 count. buildMeetingList()
    // sizes 0, 1 and 3, and eventFilter() gives 2 the rest.
    m_meetings->meetings().setDisplayColumns(
        {{QStringLiteral("TARIH"), QStringLiteral("Otr.Tarihi"), dateText},
         {QStringLiteral("OTRNO"), QStringLiteral("O.No")},
         {QStringLiteral("ACIK"), QStringLiteral("Açıklama")},
         {QStringLiteral("KARSAY"), p.countTitle}});

    auto *left = new QWidget(this);
    buildMeetingList(left);
    auto *top = new QHBoxLayout;
    top->addWidget(buildParticulars(), 3);
    top->addWidget(buildAttendance(), 2);

    auto *buttons = new QHBoxLayout;
    // The buttons are the base window's; only the delete button's command is connected here.
    for (QPushButton *b : {m_first, m_second, m_delete, m_exit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    connect(m_delete, &QPushButton::clicked, this, &SingleRegister::deleteMeeting);

    auto *right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(buildDecisionArea(), 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(left, 4);
    layout->addLayout(right, 9);

    // The window's hidden menu: its keys act from anywhere in the window.
    key(QStringLiteral("Yeni"), Qt::Key_F2, &SingleRegister::firstButton);
    key(QStringLiteral("Değiş"), Qt::Key_F4, &SingleRegister::secondButton);
    key(QStringLiteral("Sil"), Qt::Key_F10, &SingleRegister::deleteMeeting);
    key(QStringLiteral("Çık"), Qt::Key_Escape, &SingleRegister::exitWindow);
    key(QStringLiteral("Karar"), Qt::Key_F5, nullptr);

    // Tab in reading order: the list, the meeting, its members, the
    // decision's particulars, the cards, then the button bar.
    QList<QWidget *> order{
        m_list, m_number,      m_type,           m_date,
        m_time, m_description, m_attendanceGrid, m_attendancePanel->addMembersButton()};
    // Widgets are found by object name. Without document particulars they are null, and tabOrder()
    // skips them.
    for (const char *name : {"ETUR", "EKAYTAR", "EVSAY", "EKAYNO", "EVTAR", "BKOD", "KSAAT"})
        order << m_decisionArea->findChild<QWidget *>(QLatin1String(name));
    // Only the card slots visible now join the order, with each card's six widgets in reading
    // order.
    for (int slot = 0; slot < m_cards->visibleCards(); ++slot) {
        auto *card = static_cast<DecisionCard *>(m_cards->card(slot));
        order << card->number() << card->order() << card->summary() << card->deleteButton()
              << card->textButton() << card->saveButton();
    }
    order << m_decisionArea->findChild<QWidget *>(QStringLiteral("KararEkle")) << m_first
          << m_second << m_delete << m_exit;
    tabOrder(order);

    db::DataSet &meetings = m_meetings->meetings();
    // While m_reading is set, row moves from reading or saving reload nothing; the caller calls
    // currentMeetingChanged() once itself.
    connect(&meetings, &db::DataSet::currentRowChanged, this, [this] {
        if (!m_reading)
            currentMeetingChanged(false);
    });
    // Any edit of the meeting's values during an entry passes its record number and date to the
    // decision rules.
    connect(&meetings, &QAbstractItemModel::dataChanged, this,
            &SingleRegister::followMeetingValues);
    db::DataSet &decisions = m_decisions->decisions();
    // Both a row change and a reset of the decisions refresh the document kind selector.
    connect(&decisions, &db::DataSet::currentRowChanged, this,
            &SingleRegister::currentDecisionChanged);
    connect(&decisions, &QAbstractItemModel::modelReset, this,
            &SingleRegister::currentDecisionChanged);

    // Every built area exists by now, and setMode() needs them all. The window starts browsing
    // with its edit areas disabled.
    setMode(Mode::Browse);
}

SingleRegister::~SingleRegister() = default;

QAction *SingleRegister::key(const QString &text, Qt::Key key, void (SingleRegister::*command)())
{
    // A null member pointer gives an empty function, so addKey() connects nothing.
    return addKey(this, text, key,
                  command ? std::function<void()>([this, command] { (this->*command)(); })
                          : std::function<void()>());
}

void SingleRegister::buildMeetingList(QWidget *panel)
{
    const Profile &p = profileOf(m_body);
    auto *heading = new QLabel(QStringLiteral("KARAR LİSTESİ"), panel);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    m_variant = new QToolButton(panel);
    m_variant->setObjectName(QStringLiteral("SpeedButton1"));
    m_variant->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_variant->setToolTip(QStringLiteral("Klasik ekrana geç"));
    m_variant->setAutoRaise(true);
    // The switch is shown only where the profile allows it, which the council's does.
    m_variant->setVisible(p.variantSwitch);
    connect(m_variant, &QToolButton::clicked, this, &SingleRegister::switchVariant);
    auto *head = new QHBoxLayout;
    head->addWidget(heading, 1);
    head->addWidget(m_variant);

    m_list = new ui::DataGrid(m_session.messages(), panel);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setShowsErrors(false);
    m_list->setDataSet(&m_meetings->meetings());
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->verticalHeader()->hide();
    // Columns 0, 1 and 3 are as wide as sample texts; column 2 is set in eventFilter() on each
    // viewport resize.
    m_list->setColumnWidth(0,
                           m_list->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")));
    m_list->setColumnWidth(1, m_list->fontMetrics().horizontalAdvance(QStringLiteral("O.No00")));
    m_list->setColumnWidth(3, m_list->fontMetrics().horizontalAdvance(QStringLiteral("Adet00")));
    // The description takes the room left, but never less than it needs to
    // be read: a narrow screen scrolls the list sideways instead.
    m_list->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(m_list, 1);
}

QWidget *SingleRegister::buildParticulars()
{
    const Profile &p = profileOf(m_body);
    auto *box = boldGroup(QStringLiteral("Oturum Bilgileri"), this);
    m_particulars = box;
    m_number = new QLineEdit(box);
    m_record = new QLabel(box);
    m_type = meetingTypeSelector(m_meetings->meetings(), box);
    m_date = new QLineEdit(box);
    m_time = new QLineEdit(box);
    m_description = new QLineEdit(box);
    m_number->setObjectName(QStringLiteral("OTRNO"));
    m_record->setObjectName(QStringLiteral("KAYNO"));
    m_date->setObjectName(QStringLiteral("TARIH"));
    m_time->setObjectName(QStringLiteral("SAAT"));
    m_description->setObjectName(QStringLiteral("ACIK"));
    m_meetingFields = new ui::FieldBinder(m_meetings->meetings(), this);
    m_meetingFields->bind(m_number, QStringLiteral("OTRNO"), Kind::Number);
    // Only the council's profile masks the date and time; the committee's takes them unmasked.
    m_meetingFields->bind(m_date, QStringLiteral("TARIH"), Kind::Date,
                          p.masks ? QString::fromLatin1(ui::FieldBinder::dateMask()) : QString());
    m_meetingFields->bind(m_time, QStringLiteral("SAAT"), Kind::Time,
                          p.masks ? QString::fromLatin1(ui::FieldBinder::timeMask()) : QString());
    m_meetingFields->bind(m_description, QStringLiteral("ACIK"), Kind::Text);
    // The KAYNO label is not a bound field, so it follows both value changes and row changes
    // itself.
    connect(&m_meetings->meetings(), &QAbstractItemModel::dataChanged, this, [this] {
        const QVariant k = m_meetings->meetings().value(QStringLiteral("KAYNO"));
        m_record->setText(k.isNull() ? QString() : QString::number(k.toInt()));
    });
    connect(&m_meetings->meetings(), &db::DataSet::currentRowChanged, this, [this] {
        const QVariant k = m_meetings->meetings().value(QStringLiteral("KAYNO"));
        m_record->setText(k.isNull() || !k.isValid() ? QString() : QString::number(k.toInt()));
    });
    // The number, date and time boxes share one width: the width of a sample date plus 16 pixels.
    const int narrow =
        m_number->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16;
    for (QWidget *w : {static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_date),
                       static_cast<QWidget *>(m_time)})
        w->setMaximumWidth(narrow);

    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(m_number);
    numbers->addSpacing(12);
    numbers->addWidget(m_record);
    numbers->addStretch(1);
    form->addRow(QStringLiteral("Oturum No"), numbers);
    form->addRow(QStringLiteral("OturumTürü"), m_type);
    auto *when = new QHBoxLayout;
    when->addWidget(m_date);
    when->addSpacing(12);
    auto *timeLabel = new QLabel(QStringLiteral("Saati"), box);
    timeLabel->setBuddy(m_time);
    when->addWidget(timeLabel);
    when->addWidget(m_time);
    when->addStretch(1);
    form->addRow(QStringLiteral("Tarihi"), when);
    form->addRow(QStringLiteral("Açıklama"), m_description);
    // Run after all fields exist, so every one of them is plain under the bold title.
    plainFonts(box);
    return box;
}

QWidget *SingleRegister::buildAttendance()
{
    // The panel calls recordNumber() at each use, so it follows whichever meeting is current.
    m_attendancePanel = new AttendancePanel(
        m_session, m_body, m_dialogs, *m_attendance, [this] { return recordNumber(); }, this);
    m_attendanceBox = m_attendancePanel;
    m_attendanceGrid = m_attendancePanel->grid();
    return m_attendancePanel;
}

QWidget *SingleRegister::buildDecisionArea()
{
    const Profile &p = profileOf(m_body);
    auto *box = boldGroup(QStringLiteral("Alınan Karar Listesi"), this);
    m_decisionArea = box;
    auto *layout = new QVBoxLayout(box);
    db::DataSet &decisions = m_decisions->decisions();
    m_decisionFields = new ui::FieldBinder(decisions, this);
    // Without document particulars, m_kind and m_department stay null; currentDecisionChanged()
    // then returns at once and openData() loads no departments.
    if (m_body.documentParticulars) {
        m_kind = documentKindSelector(box);
        // The chosen kind is kept and handed to the decision rules; openData() clears the kept
        // value.
        connect(m_kind, &QComboBox::activated, this, [this](int index) {
            m_heldKind = m_kind->itemData(index).toString();
            m_decisions->setDocumentKind(m_heldKind);
        });
        auto *registered = new QLineEdit(box);
        auto *paperNumber = new QLineEdit(box);
        auto *registryNumber = new QLineEdit(box);
        auto *paperDate = new QLineEdit(box);
        auto *time = new QLineEdit(box);
        m_department = new QComboBox(box);
        registered->setObjectName(QStringLiteral("EKAYTAR"));
        paperNumber->setObjectName(QStringLiteral("EVSAY"));
        registryNumber->setObjectName(QStringLiteral("EKAYNO"));
        paperDate->setObjectName(QStringLiteral("EVTAR"));
        time->setObjectName(QStringLiteral("KSAAT"));
        m_department->setObjectName(QStringLiteral("BKOD"));
        const QString dateMask = QString::fromLatin1(ui::FieldBinder::dateMask());
        m_decisionFields->bind(registered, QStringLiteral("EKAYTAR"), Kind::Date, dateMask);
        m_decisionFields->bind(paperNumber, QStringLiteral("EVSAY"), Kind::Number);
        // An integer column: larger numbers fit.
        paperNumber->setValidator(new QIntValidator(
            std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), paperNumber));
        m_decisionFields->bind(registryNumber, QStringLiteral("EKAYNO"), Kind::Number);
        m_decisionFields->bind(paperDate, QStringLiteral("EVTAR"), Kind::Date, dateMask);
        // The box is named KSAAT but bound to the SAAT column of the decisions.
        m_decisionFields->bind(time, QStringLiteral("SAAT"), Kind::Time,
                               QString::fromLatin1(ui::FieldBinder::timeMask()));
        m_decisionFields->bindChoice(m_department, QStringLiteral("BKOD"));
        // Each box as wide as its value: the department's name gets the rest.
        const auto fit = [registered](const char *widest) {
            return registered->fontMetrics().horizontalAdvance(QLatin1String(widest)) + 16;
        };
        for (QLineEdit *e : {registered, paperDate})
            e->setMaximumWidth(fit("00/00/00000"));
        paperNumber->setMaximumWidth(fit("000000000"));
        registryNumber->setMaximumWidth(fit("0000000"));
        time->setMaximumWidth(fit("00:000"));
        time->setToolTip(QStringLiteral("Karar saati"));
        // A department is read by its whole name.
        m_department->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(m_department, &QComboBox::currentTextChanged, m_department,
                [this](const QString &name) { m_department->setToolTip(name); });

        auto *grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("Evrak Türü"), box), 0, 0);
        grid->addWidget(m_kind, 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Kayıt Tarihi / Sayısı"), box), 0, 1, 1, 2);
        grid->addWidget(registered, 1, 1);
        grid->addWidget(paperNumber, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Evrak Kayıt No"), box), 0, 3);
        grid->addWidget(registryNumber, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Evrak Tarihi"), box), 0, 4);
        grid->addWidget(paperDate, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("İlgili Birim"), box), 0, 5);
        grid->addWidget(m_department, 1, 5);
        grid->addWidget(time, 1, 6);
        // Only column 5, the department, stretches, so the sized boxes keep their widths.
        grid->setColumnStretch(5, 1);
        layout->addLayout(grid);
    }
    m_cards = new ui::CardList(
        p.cards, [](QWidget *parent) { return new DecisionCard(parent); }, box);
    m_cards->setObjectName(QStringLiteral("DBCtrlGrid1"));
    m_cards->setDataSet(&decisions);
    m_cards->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each widget given here gets a custom menu with "Ekle" alone, which adds a decision.
    const auto addMenu = [this](QWidget *w) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("Ekle"), this, &SingleRegister::addDecision);
            menu.exec(w->mapToGlobal(at));
        });
    };
    addMenu(m_cards);
    // Only the cards visible at build time are connected; their buttons serve whichever row each
    // card shows.
    for (int slot = 0; slot < m_cards->visibleCards(); ++slot) {
        auto *card = static_cast<DecisionCard *>(m_cards->card(slot));
        addMenu(card);
        addMenu(card->summary());
        connect(card->deleteButton(), &QToolButton::clicked, this,
                &SingleRegister::deleteDecisionButton);
        connect(card->textButton(), &QToolButton::clicked, this, &SingleRegister::decisionText);
        connect(card->saveButton(), &QToolButton::clicked, this, &SingleRegister::saveDecision);
    }
    // A click into another card stores the decision by the move itself.
    connect(m_cards, &ui::CardList::cardPressed, this, [this](int row) {
        // It acts only under a profile with cardClickSaves, only during an entry, and only when
        // the pressed row is the set's current row. The store goes through
        // saveDecisionIfEditing(), so an unreadable field stops it.
        if (profileOf(m_body).cardClickSaves && m_mode != Mode::Browse &&
            row == m_decisions->decisions().currentRow())
            saveDecisionIfEditing();
    });
    // A decision stored by a move tells its number once the move is done.
    connect(&decisions, &db::DataSet::stateChanged, this, [this](db::DataSet::State state) {
        // Queued, so the notices appear after the move in progress has finished. It runs on each
        // return of the decisions to Browse.
        if (state == db::DataSet::State::Browse)
            QMetaObject::invokeMethod(this, &SingleRegister::showNotices, Qt::QueuedConnection);
    });
    // Nothing typed is stored as empty for want of being read.
    decisions.setLeaveCheck([this] { return readable(m_decisionFields); });
    // A refused move shows the decisions' own error text and details.
    connect(m_cards, &ui::CardList::moveFailed, this, [this] {
        showError(m_decisions->decisions().lastError(),
                  m_decisions->decisions().lastErrorDetails());
    });
    layout->addWidget(m_cards, 1);
    // Adding a decision without the context menu: a button, and Insert
    // anywhere in the decision area.
    QPushButton *add = ui::addButton(QStringLiteral("Karar Ekle (Ins)"), box);
    add->setObjectName(QStringLiteral("KararEkle"));
    add->setToolTip(QStringLiteral("Oturuma yeni bir karar ekler (Insert)"));
    connect(add, &QPushButton::clicked, this, &SingleRegister::addDecision);
    auto *insert = new QAction(QStringLiteral("Ekle"), box);
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    // Insert acts anywhere inside the decision area, the cards included.
    insert->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(insert, &QAction::triggered, this, &SingleRegister::addDecision);
    box->addAction(insert);
    layout->addWidget(add, 0, Qt::AlignLeft);
    setDeleteLabel(QStringLiteral("Karar   Sil"));
    plainFonts(box);
    return box;
}

DecisionCard *SingleRegister::currentCard() const
{
    // Null when no card is current; the callers check for it.
    return static_cast<DecisionCard *>(m_cards->currentCard());
}

void SingleRegister::setMode(Mode mode)
{
    m_mode = mode;
    // New and Change both count as an entry; only Browse unlocks the list, the variant switch,
    // delete and exit.
    const bool entry = mode != Mode::Browse;
    m_particulars->setEnabled(entry);
    m_attendanceBox->setEnabled(entry);
    m_decisionArea->setEnabled(entry);
    m_list->setEnabled(!entry);
    m_variant->setEnabled(!entry);
    showCaptions(entry);
    m_delete->setEnabled(!entry);
    m_exit->setEnabled(!entry);
    // The attendance menu and its button follow the entry, so members can be changed only while
    // one is open.
    m_attendancePanel->setMenuAttached(entry);
}

void SingleRegister::setDeleteLabel(const QString &label)
{
    m_deleteLabel = label;
    for (int slot = 0; slot < m_cards->visibleCards(); ++slot)
        static_cast<DecisionCard *>(m_cards->card(slot))->deleteButton()->setText(label);
}

void SingleRegister::currentMeetingChanged(bool force)
{
    db::DataSet &ds = m_meetings->meetings();
    // Nothing is shown while the meetings are closed, as between closeData() and openData().
    if (!ds.isOpen())
        return;
    showMeetingType(m_type, ds);
    m_delete->setVisible(m_meetings->deletionOffered());
    const int kayno = recordNumber();
    // Without force, a move that keeps the same record number refreshes only the type and the
    // delete button. After closeData() the shown meeting is -1, so the next call always reads the
    // lists.
    if (!force && kayno == m_shownMeeting)
        return;
    m_shownMeeting = kayno;
    try {
        m_decisions->list(kayno);
        m_attendance->list(kayno, m_session.workingYearNumber());
    } catch (const db::DbError &e) {
        // A failed read is told; the kind selector is still refreshed below.
        m_session.messages().error(this, e);
    }
    currentDecisionChanged();
}

void SingleRegister::currentDecisionChanged()
{
    if (!m_kind)
        return;
    const db::DataSet &ds = m_decisions->decisions();
    const QString etur = ds.isOpen() && ds.currentRow() >= 0
                             ? ds.value(QStringLiteral("ETUR")).toString()
                             : QString();
    // findData() gives -1 for an empty or unknown ETUR, so no kind is shown.
    m_kind->setCurrentIndex(m_kind->findData(etur));
}

void SingleRegister::followMeetingValues()
{
    // A decision stored during the entry takes the meeting as it is on screen.
    if (m_mode == Mode::Browse)
        return;
    const db::DataSet &ds = m_meetings->meetings();
    // The decision rules are given the meeting's record number and its date as it is on screen.
    m_decisions->setMeeting(recordNumber(), ds.value(QStringLiteral("TARIH")).toDate());
}

void SingleRegister::openData()
{
    m_heldKind.clear();
    try {
        // The list's own moves show nothing; the caller shows the result once.
        const QScopedValueRollback<bool> reading(m_reading, true);
        m_meetings->list();
        if (m_department) {
            m_department->clear();
            // Each department shows its name and keeps its code as item data; the refresh then
            // lets the bound BKOD find its item.
            for (const auto &[code, name] : m_decisions->departments())
                m_department->addItem(name, code);
            m_department->setCurrentIndex(-1);
            m_decisionFields->refresh();
        }
        // Set only when every read succeeded; deleteMeeting() checks it.
        m_dataOpen = true;
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void SingleRegister::closeData()
{
    m_meetings->meetings().close();
    m_decisions->decisions().close();
    m_attendance->attendance().close();
    if (m_department)
        m_department->clear();
    // -1 matches no record, so the next currentMeetingChanged() reads the lists.
    m_shownMeeting = -1;
    m_dataOpen = false;
}

void SingleRegister::formActivate()
{
    // An entry stays as the clerk left it when the window comes back.
    if (m_mode != Mode::Browse)
        return;
    // Detached before the data is read again, since the window is browsing.
    m_attendancePanel->setMenuAttached(false);
    openData();
    currentMeetingChanged(true);
    // Runs after the data is open, so the left entries are offered against the read list.
    offerLeftEntriesOnce();
}

void SingleRegister::beginNew()
{
    // When beginEntry() refuses, the window stays browsing.
    if (!beginEntry(Mode::New))
        return;
    setMode(Mode::New);
    // A new meeting starts as "Olağan", the first item.
    m_type->setCurrentIndex(0);
    // Read after beginEntry(), so it is the new entry's record number.
    const int kayno = recordNumber();
    try {
        m_decisions->prepareNumbering();
        followMeetingValues();
        // Set before the lists are read, so a later row change to this same record does not read
        // them again.
        m_shownMeeting = kayno;
        m_attendance->list(kayno, m_session.workingYearNumber());
        m_decisions->list(kayno);
        // A continued entry's own decisions are not numbers to give again.
        m_decisions->coverListed();
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
    m_number->setFocus();
}

void SingleRegister::beginChange()
{
    if (!beginEntry(Mode::Change))
        return;
    setMode(Mode::Change);
    // The lists are not read again here: a change keeps the current meeting's attendance and
    // decisions as shown.
    followMeetingValues();
    try {
        m_decisions->prepareNumbering();
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
    m_number->setFocus();
}

void SingleRegister::focusSummary()
{
    if (DecisionCard *card = currentCard()) {
        card->summary()->setFocus();
        // The cursor goes to the end, so typing continues the summary.
        card->summary()->moveCursor(QTextCursor::End);
    }
}

void SingleRegister::focusRefusedDecisionField()
{
    DecisionCard *card = currentCard();
    if (!card)
        return;
    // Focuses the number or order box the rules refused; with no field given, the focus stays.
    switch (m_decisions->lastErrorField()) {
    case DecisionRules::Field::Number:
        card->number()->setFocus();
        break;
    case DecisionRules::Field::Order:
        card->order()->setFocus();
        break;
    case DecisionRules::Field::None:
        break;
    }
}

void SingleRegister::saveMeeting()
{
    // An impossible date or time is told as such, before the checks that
    // would read it as empty.
    if (!readable(m_meetingFields))
        return;
    const db::DataSet &decisions = m_decisions->decisions();
    MeetingRules::ScreenState screen;
    // No choice in the selector (index -1) counts as no type chosen.
    screen.typeChosen = m_type->currentIndex() >= 0;
    // An empty summary counts only while a decision is in edit, and a summary of spaces alone
    // counts as empty.
    screen.decisionSummaryEmpty =
        decisions.isEditing() &&
        decisions.value(QStringLiteral("OZET")).toString().trimmed().isEmpty();
    const MeetingRules::CheckResult check = m_meetings->check(screen);
    if (!check.passed()) {
        m_session.messages().information(this, check.message);
        switch (check.field) {
        case MeetingRules::Field::Time:
            m_time->setFocus();
            break;
        case MeetingRules::Field::Type:
            m_type->setFocus();
            break;
        case MeetingRules::Field::Summary:
            focusSummary();
            break;
        case MeetingRules::Field::Date:
            m_date->setFocus();
            break;
        case MeetingRules::Field::Number:
            m_number->setFocus();
            break;
        case MeetingRules::Field::None:
            break;
        }
        return;
    }
    // The decision in edit is checked after the meeting, just before the save that posts it too.
    if (m_decisions->decisions().isEditing() && !readable(m_decisionFields))
        return;
    followMeetingValues();
    bool saved = false;
    {
        const QScopedValueRollback<bool> reading(m_reading, true);
        // The decision rules go with the save, so the decision still in edit is stored with the
        // meeting.
        saved = m_meetings->save(m_decisions.get());
    }
    if (!saved) {
        // The entry stays open with what the clerk typed.
        showError(m_meetings->lastError(), m_meetings->lastErrorDetails());
        showNotices();
        // A refused meeting number takes the focus; otherwise any refused decision field does.
        if (m_meetings->lastErrorField() == MeetingRules::Field::Number)
            m_number->setFocus();
        else
            focusRefusedDecisionField();
        return;
    }
    entrySaved();
    // After the first entry ends, the browsing captions drop their keys.
    m_captionsPrefixed = false;
    setMode(Mode::Browse);
    // The lists are read again by force: the saved meeting's record number may equal the one
    // already shown.
    currentMeetingChanged(true);
    showNotices();
}

void SingleRegister::cancelEntry()
{
    // Read before the discard, which may move off the entry's row.
    const int kayno = recordNumber();
    // A changed meeting exists in the database already, so its count is refreshed after the
    // cancel.
    const bool stored = m_mode == Mode::Change;
    bool removed = false;
    // When the discard fails, the clerk has been told and the entry stays open.
    if (!discardEntry(removed))
        return;
    if (profileOf(m_body).cancelDropsDecision)
        m_decisions->cancel();
    m_meetings->cancel();
    // Only now: the list, enabled and taking the focus, would move to a row
    // and so store the entry.
    m_captionsPrefixed = false;
    setMode(Mode::Browse);
    if (stored)
        refreshCount(kayno);
    // Forced only when discardEntry() reported removed rows; otherwise a move to another record
    // still reads the lists.
    currentMeetingChanged(removed);
}

void SingleRegister::refreshCount(int kayno)
{
    // Record numbers of 0 or less, as when no meeting is current, are skipped.
    if (kayno <= 0)
        return;
    try {
        m_meetings->refreshDecisionCount(kayno);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void SingleRegister::showNotices()
{
    // The meeting's notices come before the decisions'; both are taken, so each one is shown once.
    QStringList notices = m_meetings->takeNotices();
    notices << m_decisions->takeNotices();
    for (const QString &n : std::as_const(notices))
        m_session.messages().information(this, n);
}

void SingleRegister::deleteMeeting()
{
    // The key follows its button: hidden or disabled, it does nothing.
    if (m_mode != Mode::Browse || !m_dataOpen || m_delete->isHidden() || !m_delete->isEnabled())
        return;
    bool removed = false;
    {
        // The move after the removal reloads nothing while m_reading is set; the forced call below
        // reads the lists once.
        const QScopedValueRollback<bool> reading(m_reading, true);
        removed = m_meetings->remove(this);
    }
    if (!removed) {
        showError(m_meetings->lastError(), m_meetings->lastErrorDetails());
        return;
    }
    currentMeetingChanged(true);
}

void SingleRegister::switchVariant()
{
    // The switch works only while browsing, so no open entry is left behind.
    if (m_mode != Mode::Browse)
        return;
    m_session.setMensek(QStringLiteral("0"));
    // m_closing is raised before close(), for the close event to read.
    m_closing = true;
    close();
}

bool SingleRegister::readable(const ui::FieldBinder *fields)
{
    // The first box whose text cannot be read, or null when every box can be read.
    QWidget *box = fields->unreadable();
    if (!box)
        return true;
    m_session.messages().information(this, fields->unreadableText(box));
    box->setFocus();
    return false;
}

bool SingleRegister::saveDecisionIfEditing()
{
    // Nothing in edit counts as stored, so the caller can go on.
    if (!m_decisions->decisions().isEditing())
        return true;
    if (!readable(m_decisionFields))
        return false;
    followMeetingValues();
    const bool saved = m_decisions->save();
    if (!saved) {
        showError(m_decisions->lastError(), m_decisions->lastErrorDetails());
        focusRefusedDecisionField();
    }
    // Notices are shown whether the save succeeded or not.
    showNotices();
    // Under the council's profile the list's count follows each stored decision.
    if (saved && profileOf(m_body).countDuringEntry)
        refreshCount(recordNumber());
    return saved;
}

void SingleRegister::addDecision()
{
    if (m_mode == Mode::Browse)
        return;
    followMeetingValues();
    // The decision takes the current time of day.
    const bool added = m_decisions->add(QTime::currentTime());
    showNotices();
    if (!added) {
        showError(m_decisions->lastError(), m_decisions->lastErrorDetails());
        return;
    }
    m_deleteMode = true;
    // Every card's delete button reads "İptal" until it is clicked or the addition is stored
    // another way.
    setDeleteLabel(QStringLiteral("İptal"));
    if (profileOf(m_body).countDuringEntry)
        refreshCount(recordNumber());
    focusSummary();
}

void SingleRegister::deleteDecisionButton()
{
    if (m_mode == Mode::Browse)
        return;
    // The first click after an addition cancels the decision still in edit and restores the label;
    // it never removes a stored decision.
    if (m_deleteMode) {
        // The first click after an addition only takes the addition back.
        if (m_decisions->decisions().isEditing())
            m_decisions->cancel();
        setDeleteLabel(QStringLiteral("Karar Sil"));
        m_deleteMode = false;
        return;
    }
    // With no current decision there is nothing to remove.
    if (m_decisions->decisions().currentRow() < 0)
        return;
    // remove() gets the window as its parent.
    if (!m_decisions->remove(this)) {
        showError(m_decisions->lastError(), m_decisions->lastErrorDetails());
        return;
    }
    if (profileOf(m_body).countDuringEntry)
        refreshCount(recordNumber());
}

void SingleRegister::decisionText()
{
    // The decision in edit is stored first; if that fails, the editor does not open.
    if (m_mode == Mode::Browse || !saveDecisionIfEditing())
        return;
    const db::DataSet &ds = m_decisions->decisions();
    // The editor opens only for a decision that has a KARNO; 0 means it has none yet.
    if (ds.currentRow() < 0 || ds.value(QStringLiteral("KARNO")).toInt() == 0)
        return;
    if (m_openEditor)
        m_openEditor(*this);
}

void SingleRegister::saveDecision()
{
    // Outside an entry the card's save button does nothing.
    if (m_mode != Mode::Browse)
        saveDecisionIfEditing();
}

bool SingleRegister::attendanceMenuAttached() const
{
    return m_attendancePanel->menuAttached();
}

void SingleRegister::addMembers()
{
    m_attendancePanel->addMembers();
}

void SingleRegister::removeMember()
{
    m_attendancePanel->removeMember();
}

bool SingleRegister::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        // Example: with a viewport 600 wide and the other columns 250, the description gets 350.
        // In a viewport 300 wide it would get only 50, less than the width needed, so it gets the
        // needed width and the list scrolls sideways.
        const int others = m_list->columnWidth(0) + m_list->columnWidth(1) + m_list->columnWidth(3);
        const int needed =
            m_list->fontMetrics().horizontalAdvance(QStringLiteral("ENCÜMEN OTURUMU")) + 12;
        m_list->setColumnWidth(2, qMax(needed, m_list->viewport()->width() - others));
    }
    // The event is passed on unchanged; the filter only resizes column 2.
    return QWidget::eventFilter(watched, event);
}

// Accepting the event stops it from going on to the parent, so no context menu opens for the
// window itself.
void SingleRegister::contextMenuEvent(QContextMenuEvent *event)
{
    // The window's own menu has only hidden entries, for its keys.
    event->accept();
}

} // namespace mizro::reg
