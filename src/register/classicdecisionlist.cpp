/*
 * Shows the decisions of the meeting that is current in the register's meetings data set. The
 * meeting's particulars and the current decision's text sit above, the decision grid below, and
 * buttons with F2, F4 and F10 add, change and delete. The constructor reads the meeting's record
 * and number once; DecisionRules owns the decisions data set, which showEvent fills on the first
 * show. Adding and changing go through openEditor, which runs a ClassicEditor on the same rules,
 * meetings and attendance and then reloads the document view. done closes both the view and the
 * data set.
 */
#include "classicdecisionlist.h"

#include "attendancerules.h"
#include "decisionrules.h"
#include "meetingrules.h"
#include "registerparts.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "documents/documentcontainer.h"
#include "documents/formattoolbar.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/fieldbinder.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace mizro::reg {

namespace {

using Kind = ui::FieldBinder::Kind;

// Shown, not edited; a box of a line edit's height keeps the dots of capitals.
QLineEdit *valueBox(QWidget *parent)
{
    // Click focus only: Tab passes over these read-only boxes, while their text can still be
    // selected with the mouse.
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

} // namespace

ClassicDecisionList::ClassicDecisionList(ui::Session &session, const ui::Body &body,
                                         ui::DialogRunner &dialogs, const db::DataSet &meetings,
                                         AttendanceRules &attendance, QWidget *parent)
    : QDialog(parent), m_session(session), m_body(body), m_dialogs(dialogs), m_meetings(meetings),
      m_attendance(attendance),
      m_decisions(std::make_unique<DecisionRules>(session, body, Variant::Classic))
{
    // Committee and council differ in object name, title, grid columns, the department lookup, and
    // whether the text sits in a titled box.
    const bool committee = body.isCommittee();
    setObjectName(committee ? QStringLiteral("TFRMENCUMEN") : QStringLiteral("TFRMMECLIS"));
    setWindowTitle(committee ? QStringLiteral("ENCÜMEN KARARLARI")
                             : QStringLiteral("MECLİS KARARLARI"));
    setModal(true);
    resize(1000, 700);
    // The hand-over: the meeting the register has current.
    if (meetings.currentRow() >= 0) {
        m_recordNumber = meetings.value(QStringLiteral("KAYNO")).toInt();
        m_meetingNumber = meetings.value(QStringLiteral("OTRNO"));
    }

    db::DataSet &decisions = m_decisions->decisions();
    // as(kind) builds a column formatter that renders a value the way FieldBinder::text does for
    // that kind; the committee's EVTAR column uses it to show dates.
    const auto as = [](Kind kind) {
        return [kind](const QVariant &v) {
            return ui::FieldBinder::text(v, kind);
        };
    };
    if (committee) {
        // BIRIMI is computed per row from BKOD through m_departments, which showEvent fills; a
        // null code gives an empty cell, and an unknown code gives the map's default value.
        decisions.addCalculatedField(
            QStringLiteral("BIRIMI"), [this](const db::DataSet &ds, const db::DataSet::Row &row) {
                const QVariant code = row[ds.fieldIndex(QStringLiteral("BKOD"))];
                return code.isNull() ? QVariant() : QVariant(m_departments.value(code.toInt()));
            });
        decisions.setDisplayColumns(
            {{QStringLiteral("KARNO"), QStringLiteral("Kar.No")},
             {QStringLiteral("SNO"), QStringLiteral("S.No")},
             {QStringLiteral("BIRIMI"), QStringLiteral("Birimi")},
             {QStringLiteral("EVSAY"), QStringLiteral("Evrak No")},
             {QStringLiteral("EVTAR"), QStringLiteral("E.Tarihi"), as(Kind::Date)},
             {QStringLiteral("OZET"), QStringLiteral("Karar Özeti")}});
    } else {
        // The council's grid shows the same meeting number on every row, taken from the value
        // captured above rather than from the row itself.
        decisions.addCalculatedField(
            QStringLiteral("OTRNO"),
            [this](const db::DataSet &, const db::DataSet::Row &) { return m_meetingNumber; });
        decisions.setDisplayColumns({{QStringLiteral("KARNO"), QStringLiteral("Karar No")},
                                     {QStringLiteral("SNO"), QStringLiteral("S.No")},
                                     {QStringLiteral("OTRNO"), QStringLiteral("OTRNO")},
                                     {QStringLiteral("OZET"), QStringLiteral("Karar Özeti")}});
    }

    m_view = new documents::DocumentContainer(session.messages(), session.files(), this);
    m_view->setObjectName(QStringLiteral("OleContainer1"));
    // The view is for reading only, with no toolbar and a read-only editor; showDocument sets
    // read-only again after every load.
    m_view->toolBar()->hide();
    m_view->editor()->setReadOnly(true);
    m_view->editor()->setFocusPolicy(Qt::ClickFocus);
    QWidget *document = m_view;
    if (committee) {
        QGroupBox *box = boldGroup(QStringLiteral("ALINAN KARAR METNİ"), this);
        auto *l = new QVBoxLayout(box);
        l->addWidget(m_view);
        plainFonts(box);
        document = box;
    }

    m_grid = new ui::DataGrid(session.messages(), this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setShowsErrors(false);
    m_grid->setDataSet(&decisions);
    // Rows are never edited in place; a double-click opens the editor on the current row instead.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &ClassicDecisionList::changeDecision);
    QGroupBox *gridBox = boldGroup(committee ? QStringLiteral("ENCÜMEN OTURUMUNDA ALINAN KARARLAR")
                                             : QStringLiteral("ALINAN KARARLAR"),
                                   this);
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(m_grid);
    plainFonts(gridBox);

    m_new = new QPushButton(QStringLiteral("F2-Yeni Karar"), this);
    m_change = new QPushButton(QStringLiteral("F4-Değiştir"), this);
    m_exit = new QPushButton(QStringLiteral("ESC-Çıkış"), this);
    m_delete = new QPushButton(QStringLiteral("F10-Sil"), this);
    m_new->setObjectName(QStringLiteral("BitBtn1"));
    m_change->setObjectName(QStringLiteral("BitBtn2"));
    m_exit->setObjectName(QStringLiteral("BitBtn4"));
    m_delete->setObjectName(QStringLiteral("BitBtn3"));
    m_new->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_change->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto *buttons = new QHBoxLayout;
    // Every button gets the width of the new-decision caption plus 40 pixels, so all four are
    // equally wide.
    for (QPushButton *b : {m_new, m_change, m_exit, m_delete}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("F2-Yeni Karar")) +
                           40);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    connect(m_new, &QPushButton::clicked, this, &ClassicDecisionList::newDecision);
    connect(m_change, &QPushButton::clicked, this, &ClassicDecisionList::changeDecision);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &ClassicDecisionList::deleteDecision);
    // The keys the captions name act where their buttons can be clicked
    // (Esc is the dialog's own).
    for (const auto &[key, button] : {std::pair{Qt::Key_F2, m_new}, std::pair{Qt::Key_F4, m_change},
                                      std::pair{Qt::Key_F10, m_delete}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // A key acts only while its button is visible and enabled; the button is the connection's
        // context, so the connection ends with it.
        connect(shortcut, &QShortcut::activated, button, [b = button] {
            if (b->isVisible() && b->isEnabled())
                b->click();
        });
    }

    auto *top = new QHBoxLayout;
    top->addWidget(buildParticulars(), 2);
    top->addWidget(document, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(gridBox, 2);
    layout->addLayout(buttons);

    // openEditor does nothing while this is empty; the editor gets the decision rules, the
    // meetings set and the attendance set, none of which it owns.
    m_openEditor = [](ClassicDecisionList &l, EditorMode mode) {
        return ClassicEditor::edit(
            l.m_session, l.m_dialogs, l.m_body,
            {l.m_decisions.get(), &l.m_meetings, &l.m_attendance.attendance()}, mode, &l);
    };
    // The view follows the current decision.
    connect(&decisions, &db::DataSet::currentRowChanged, this, [this] {
        // Skipped while a row is being edited, such as the row newDecision appends, so the view is
        // not reloaded with an unsaved row.
        if (!m_decisions->decisions().isEditing())
            showDocument();
    });
}

ClassicDecisionList::~ClassicDecisionList() = default;

QWidget *ClassicDecisionList::buildParticulars()
{
    QGroupBox *box = boldGroup(QStringLiteral("OTURUM BİLGİLERİ"), this);
    auto *number = valueBox(box);
    auto *when = valueBox(box);
    auto *type = valueBox(box);
    auto *description = valueBox(box);
    number->setObjectName(QStringLiteral("OTRNO"));
    when->setObjectName(QStringLiteral("TARIH"));
    type->setObjectName(QStringLiteral("OTURUM"));
    description->setObjectName(QStringLiteral("ACIK"));
    // Filled once, when the dialog is built, from the current meeting; a later move in the
    // meetings set does not change these boxes.
    if (m_meetings.currentRow() >= 0) {
        number->setText(
            ui::FieldBinder::text(m_meetings.value(QStringLiteral("OTRNO")), Kind::Number));
        // Date and time share one box, joined by two spaces, a slash and two spaces.
        when->setText(ui::FieldBinder::text(m_meetings.value(QStringLiteral("TARIH")), Kind::Date) +
                      QStringLiteral("  /  ") +
                      ui::FieldBinder::text(m_meetings.value(QStringLiteral("SAAT")), Kind::Time));
        type->setText(MeetingRules::typeText(m_meetings.value(QStringLiteral("TUR")).toString()));
        description->setText(m_meetings.value(QStringLiteral("ACIK")).toString());
    }
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Oturum No"), number);
    form->addRow(QStringLiteral("Tarihi / Saati"), when);
    form->addRow(QStringLiteral("Oturum Türü"), type);
    form->addRow(QStringLiteral("Açıklama"), description);
    plainFonts(box);
    return box;
}

void ClassicDecisionList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list loads only on the first show; showing the dialog again after hiding it keeps the
    // rows as they were.
    if (m_opened)
        return;
    m_opened = true;
    try {
        if (m_body.isCommittee()) {
            m_departments.clear();
            // Department names are read before the list, so BIRIMI already has names when the rows
            // are first shown.
            for (const auto &[code, name] : m_decisions->departments())
                m_departments.insert(code, name);
        }
        m_decisions->list(m_recordNumber);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
    // The summary takes the room the numbers leave.
    if (const int columns = m_decisions->decisions().columnCount())
        m_grid->horizontalHeader()->setSectionResizeMode(columns - 1, QHeaderView::Stretch);
    showDocument();
}

void ClassicDecisionList::showDocument()
{
    const db::DataSet &ds = m_decisions->decisions();
    try {
        // The view is recreated empty before each load, so when no decision is current it stays
        // blank instead of keeping the previous text.
        m_view->createObject(QStringLiteral("Word.Document"));
        if (ds.isOpen() && ds.currentRow() >= 0)
            m_view->textGetir(m_decisions->document());
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    } catch (const documents::DocumentContainer::Error &e) {
        m_session.messages().error(this, e.text());
    }
    m_view->editor()->setReadOnly(true);
}

void ClassicDecisionList::openEditor(EditorMode mode)
{
    if (!m_openEditor)
        return;
    m_openEditor(*this, mode);
    showDocument();
}

void ClassicDecisionList::newDecision()
{
    db::DataSet &ds = m_decisions->decisions();
    if (!ds.isOpen())
        return;
    // Only the council's row is appended here; for the committee, the editor's prepare appends the
    // row.
    if (!m_body.isCommittee()) {
        // The council's list appends the row; its editor numbers it.
        if (!ds.append()) {
            m_session.messages().error(this, ds.lastError(), ds.lastErrorDetails());
            return;
        }
        ds.setValue(QStringLiteral("KAYNO"), m_recordNumber);
    }
    // ClassicEditor::edit already cancels a row it did not save; the state check after this call
    // also covers an empty m_openEditor, which returns with the appended row still being inserted.
    openEditor(EditorMode::New);
    // An editor left without saving takes its row back.
    if (ds.state() == db::DataSet::State::Insert)
        ds.cancel();
}

void ClassicDecisionList::changeDecision()
{
    const db::DataSet &ds = m_decisions->decisions();
    if (!ds.isOpen() || ds.currentRow() < 0)
        return;
    // A council row whose decision number reads as 0 (missing or not a number) is not opened.
    if (!m_body.isCommittee() && ds.value(QStringLiteral("KARNO")).toInt() == 0)
        return;
    openEditor(EditorMode::Current);
}

void ClassicDecisionList::deleteDecision()
{
    if (!m_decisions->decisions().isOpen())
        return;
    // A false return with an empty lastError is left without any message.
    if (!m_decisions->remove(this)) {
        if (!m_decisions->lastError().isEmpty())
            m_session.messages().error(this, m_decisions->lastError(),
                                       m_decisions->lastErrorDetails());
        return;
    }
    showDocument();
}

void ClassicDecisionList::done(int result)
{
    // Accept and reject both end in done, so the view and the data set are closed on every way
    // out.
    m_view->close();
    m_decisions->decisions().close();
    QDialog::done(result);
}

} // namespace mizro::reg
