/*
 * Shows a body's meeting register with two command buttons whose meaning depends on the mode: the
 * first starts a new meeting or saves, the second starts a change or cancels. It owns the meeting,
 * attendance and entry rules. beginEntry() puts the meeting set into insert or edit, then marks
 * the entry through the entry rules under the meeting's record number. On the first showing,
 * unfinished entries of the working year are offered once, queued after the show, to be continued
 * under their own record number or removed. The exit button acts only in browse mode.
 */
#include "meetingscreen.h"

#include "attendancerules.h"
#include "entryrules.h"
#include "meetingrules.h"
#include "registerparts.h"

#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/body.h"
#include "ui/focuskeeper.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QDate>
#include <QPushButton>
#include <utility>

namespace mizro::reg {

MeetingScreen::MeetingScreen(ui::Session &session, const ui::Body &body, ui::DialogRunner &dialogs,
                             Variant variant, bool closeBox, QWidget *parent)
    : QWidget(parent), m_session(session), m_body(body), m_dialogs(dialogs),
      m_meetings(std::make_unique<MeetingRules>(session, body, variant)),
      m_attendance(std::make_unique<AttendanceRules>(session, body)),
      m_entry(std::make_unique<EntryRules>(session.database(), body)), m_closeBox(closeBox)
{
    // Every button's minimum width is measured on this caption, so all four are at least as wide
    // as the widest caption.
    const QString widest = QStringLiteral("F2-Yeni Oturum");
    m_first = commandButton(widest, QStringLiteral("BitBtn1"), QStyle::SP_FileIcon, widest);
    m_second = commandButton(QStringLiteral("F4-Değiştir"), QStringLiteral("BitBtn2"),
                             QStyle::SP_FileDialogDetailedView, widest);
    m_delete = commandButton(QStringLiteral("F10-Sil"), QStringLiteral("BitBtn3"),
                             QStyle::SP_TrashIcon, widest);
    m_exit = commandButton(QStringLiteral("ESC-Çıkış"), QStringLiteral("BitBtn4"),
                           QStyle::SP_DialogCloseButton, widest);
    connect(m_first, &QPushButton::clicked, this, &MeetingScreen::firstButton);
    connect(m_second, &QPushButton::clicked, this, &MeetingScreen::secondButton);
    connect(m_exit, &QPushButton::clicked, this, &MeetingScreen::exitWindow);
    ui::keepFocusInside(this);
}

MeetingScreen::~MeetingScreen() = default;

QPushButton *MeetingScreen::commandButton(const QString &text, const QString &name,
                                          QStyle::StandardPixmap icon, const QString &widest)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    // Auto-default is off and focus comes only by Tab, so pressing Enter does not click a button
    // and a mouse click does not move the focus.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(widest) + 48);
    return b;
}

void MeetingScreen::showCaptions(bool entry)
{
    // Entry captions have no key prefix; browse captions have F2 and F4 only when
    // m_captionsPrefixed is set.
    if (entry) {
        m_first->setText(QStringLiteral("Kayıt"));
        m_second->setText(QStringLiteral("İptal"));
        return;
    }
    m_first->setText(m_captionsPrefixed ? QStringLiteral("F2-Yeni Oturum")
                                        : QStringLiteral("Yeni Oturum"));
    m_second->setText(m_captionsPrefixed ? QStringLiteral("F4-Değiştir")
                                         : QStringLiteral("Değiştir"));
}

void MeetingScreen::firstButton()
{
    // In browse mode the button starts a new meeting; in any other mode it saves. Focus is handed
    // back afterwards either way.
    if (m_mode == Mode::Browse)
        beginNew();
    else
        saveMeeting();
    ui::returnFocus(this);
}

void MeetingScreen::secondButton()
{
    if (m_mode == Mode::Browse)
        beginChange();
    else
        cancelEntry();
    ui::returnFocus(this);
}

void MeetingScreen::exitWindow()
{
    if (m_mode != Mode::Browse)
        return;
    // Marks this close as one asked for by the exit button; closeEvent() passes the mark on to
    // closeRegister().
    m_closing = true;
    close();
}

bool MeetingScreen::beginEntry(Mode mode)
{
    // No entry can start before the data is open.
    if (!m_dataOpen)
        return false;
    db::DataSet &ds = m_meetings->meetings();
    if (mode == Mode::New) {
        // The resume is taken and cleared at once, so it applies to one new meeting only, even if
        // beginNew() refuses.
        const MeetingRules::Resume resume = std::exchange(m_resume, {});
        const QString refusal = m_meetings->beginNew(QDate::currentDate(), resume);
        if (!refusal.isEmpty()) {
            m_session.messages().error(this, refusal);
            return false;
        }
    } else {
        if (ds.currentRow() < 0)
            return false;
        if (!m_meetings->beginChange()) {
            showError(ds.lastError(), ds.lastErrorDetails());
            return false;
        }
    }
    try {
        // For a new meeting, recordNumber() reads the KAYNO that beginNew() has just set.
        m_entry->begin(recordNumber(), mode == Mode::New);
    } catch (const db::DbError &e) {
        // Unmarked, the entry could be taken for one left behind.
        m_meetings->cancel();
        m_session.messages().error(this, e);
        return false;
    }
    return true;
}

bool MeetingScreen::continuedElsewhere(int recordNumber)
{
    try {
        // Returning true tells the caller not to continue: either another user holds that entry,
        // or the check itself failed and the error was shown.
        if (!m_entry->openElsewhere().contains(recordNumber))
            return false;
        m_session.messages().information(
            this, QStringLiteral("Kayıt no %1 olan oturum kaydına başka bir kullanıcı şu anda "
                                 "devam ediyor.")
                      .arg(recordNumber));
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
    return true;
}

bool MeetingScreen::discardEntry(bool &removed)
{
    removed = false;
    if (!m_entry->isOpen())
        return true;
    // The continued flag is taken and cleared, so this question is asked only once per entry.
    const bool continued = std::exchange(m_continued, false);
    try {
        // What an earlier run stored goes only when the clerk says so; else
        // it stays, to be offered again.
        if (continued &&
            !m_session.messages().question(
                this, QStringLiteral("Bu oturum, yarım kalmış bir kaydın devamıdır. İptal "
                                     "edilirse kayıt no %1 altında saklanan kararlar ve katılım "
                                     "satırları da silinecektir. ONAYLIYORMUSUNUZ")
                          .arg(m_entry->recordNumber()))) {
            // Answering No keeps what was stored and only ends the entry; removed stays false.
            m_entry->end();
            return true;
        }
        removed = m_entry->discard();
    } catch (const db::DbError &e) {
        m_session.messages().error(this,
                                   QStringLiteral("Kayıt iptal edilemedi: bu kayıtta saklanan "
                                                  "kararlar ve katılım satırları silinemedi. "
                                                  "İptali yeniden deneyiniz."),
                                   e.details().isEmpty() ? e.message() : e.details());
        // The entry stays open so the cancel can be tried again; false tells the caller that it
        // did not go through.
        return false;
    }
    return true;
}

void MeetingScreen::entrySaved()
{
    m_continued = false;
    m_entry->end();
}

bool MeetingScreen::settleEntryBeforeExit()
{
    if (m_mode == Mode::Browse)
        return true;
    const ui::Messages::Answer c = m_session.messages().questionWithCancel(
        this, QStringLiteral("%1 ekranında kaydedilmemiş bir oturum kaydı var. Ekran "
                             "kapanmadan önce kaydedilsin mi?\n\nEvet: kaydet, Hayır: kaydı "
                             "iptal et, Vazgeç: kayda dön.")
                  .arg(windowTitle()));
    // Yes saves and No cancels; any other answer leaves the entry as it is. The result is true
    // only if the mode is back to browse, so a refused save also keeps the screen open.
    if (c == ui::Messages::Answer::Yes)
        saveMeeting();
    else if (c == ui::Messages::Answer::No)
        cancelEntry();
    return m_mode == Mode::Browse;
}

void MeetingScreen::offerLeftEntriesOnce()
{
    // exchange() returns the previous flag, so only the first call queues the offer; the queued
    // call runs once the current event has been handled.
    if (std::exchange(m_offered, true))
        return;
    QMetaObject::invokeMethod(this, &MeetingScreen::offerLeftEntries, Qt::QueuedConnection);
}

void MeetingScreen::offerLeftEntries()
{
    if (m_mode != Mode::Browse || !m_dataOpen)
        return;
    QVector<EntryRules::LeftEntry> left;
    int first = 0;
    try {
        left = m_entry->leftEntries();
        // The year's first record number is read only when there are entries to filter.
        if (!left.isEmpty())
            first = m_entry->firstRecordOfYear(m_session.workingYearNumber());
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
        return;
    }
    for (const EntryRules::LeftEntry &e : std::as_const(left)) {
        // Older leftovers (another year's, or attendance a deleted meeting
        // left under an older program) are the file check's to name, not the
        // day's work to interrupt.
        if (e.date.isValid() ? e.date.year() != m_session.workingYearNumber()
                             : first > 0 && e.recordNumber < first)
            continue;
        const int c = m_session.messages().choose(this, e.offer(), e.offerButtons());
        // Choice 0 continues the entry, choice 1 deletes it, and any other choice stops the
        // offers.
        if (c == 0) {
            if (continuedElsewhere(e.recordNumber))
                return;
            m_resume = {e.recordNumber, e.date};
            firstButton();
            // In browse mode firstButton() begins the new meeting with m_resume; m_continued is
            // set only if the entry actually started.
            m_continued = m_mode == Mode::New;
            return;
        }
        if (c != 1)
            return; // the rest wait for the next opening too
        if (!m_session.messages().question(
                this, QStringLiteral("Kayıt no %1 olan tamamlanmamış oturum kaydı (%2 karar, %3 "
                                     "katılım satırı) silinecektir. ONAYLIYORMUSUNUZ")
                          .arg(e.recordNumber)
                          .arg(e.decisions.size())
                          .arg(e.attendance)))
            continue;
        try {
            // A failed removal is shown and the loop goes on with the next entry.
            m_entry->removeLeft(e.recordNumber);
        } catch (const db::DbError &err) {
            m_session.messages().error(this, err);
        }
    }
}

int MeetingScreen::recordNumber() const
{
    const db::DataSet &ds = m_meetings->meetings();
    // Returns 0 when the set is closed or has no current row.
    if (!ds.isOpen() || ds.currentRow() < 0)
        return 0;
    return ds.value(QStringLiteral("KAYNO")).toInt();
}

void MeetingScreen::showError(const QString &text, const QString &details)
{
    // An empty text shows nothing.
    if (!text.isEmpty())
        m_session.messages().error(this, text, details);
}

void MeetingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs on the first show only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    firstShownInFrame(
        this, m_closeBox, [this] { return !m_dataOpen; }, [this] { formActivate(); });
}

void MeetingScreen::closeEvent(QCloseEvent *event)
{
    closeRegister(this, event, m_closing, m_closeBox, m_mode == Mode::Browse,
                  [this] { closeData(); });
}

} // namespace mizro::reg
