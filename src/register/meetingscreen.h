#pragma once

#include "meetingrules.h"
#include "variant.h"

#include <QStyle>
#include <QWidget>
#include <memory>

class QPushButton;

namespace mizro::ui {
class DialogRunner;
class Session;
struct Body;
} // namespace mizro::ui

namespace mizro::reg {

class AttendanceRules;
class EntryRules;

/// What both register windows share: a body's meetings and the current
/// one's attendance, the entry modes, the first two buttons that begin an
/// entry and then save or cancel it, the exit and delete buttons, and how
/// the window lives in the main window's frame.
class MeetingScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse = 0, New = 1, Change = 2 };

    ~MeetingScreen() override;

    void firstButton();  // new meeting, or save
    void secondButton(); // change, or cancel
    void exitWindow();

    Mode mode() const { return m_mode; }
    const ui::Body &body() const { return m_body; }
    ui::Session &session() const { return m_session; }
    ui::DialogRunner &dialogs() const { return m_dialogs; }
    MeetingRules &meetings() const { return *m_meetings; }
    AttendanceRules &attendance() const { return *m_attendance; }

    EntryRules &entry() const { return *m_entry; }

    /// Before the window goes by the clerk's choice (the program's end, the
    /// variant switch): an open entry is saved, discarded or kept as the
    /// clerk answers. False: the clerk stays.
    bool settleEntryBeforeExit();
    /// Tells the clerk of the body's entries that a crash, a logout or a
    /// lost server left behind, and continues or removes each as chosen.
    void offerLeftEntries();
    /// offerLeftEntries() at the window's opening only, once it has taken its
    /// place in the frame.
    void offerLeftEntriesOnce();

    QPushButton *newButton() const { return m_first; }
    QPushButton *changeButton() const { return m_second; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *exitButton() const { return m_exit; }

protected:
    /// closeBox: the window's close box only puts it aside.
    MeetingScreen(ui::Session &session, const ui::Body &body, ui::DialogRunner &dialogs,
                  Variant variant, bool closeBox, QWidget *parent);

    virtual void beginNew() = 0;
    virtual void beginChange() = 0;
    virtual void saveMeeting() = 0;
    virtual void cancelEntry() = 0;
    virtual void formActivate() = 0;
    virtual void closeData() = 0;

    /// A button of the bar, as wide as the widest caption asks.
    QPushButton *commandButton(const QString &text, const QString &name,
                               QStyle::StandardPixmap icon, const QString &widest);
    /// "Kayıt" / "İptal" during an entry; else the captions of browsing,
    /// with their keys until the first entry ends.
    void showCaptions(bool entry);
    /// Begins a new meeting, or a change of the current one, in the rules;
    /// false (after telling why, if there is a reason to tell) when none begins.
    bool beginEntry(Mode mode);
    /// Takes back what the open entry stored; false (the clerk told) when it
    /// could not, and the entry stays. removed: rows of the shown meeting
    /// went, so its lists must be read again.
    bool discardEntry(bool &removed);
    /// The entry was saved.
    void entrySaved();
    /// Another clerk continues that left entry now (the clerk is told).
    bool continuedElsewhere(int recordNumber);
    /// The record number of the current meeting (0 when none).
    int recordNumber() const;
    void showError(const QString &text, const QString &details);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    ui::Session &m_session;
    const ui::Body &m_body;
    ui::DialogRunner &m_dialogs;
    std::unique_ptr<MeetingRules> m_meetings;
    std::unique_ptr<AttendanceRules> m_attendance;
    std::unique_ptr<EntryRules> m_entry;
    MeetingRules::Resume m_resume; // the left entry the next new entry continues
    bool m_continued = false;      // the open entry continues a left one
    bool m_offered = false;        // the left entries were offered at the opening
    QPushButton *m_first = nullptr;
    QPushButton *m_second = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_exit = nullptr;
    Mode m_mode = Mode::Browse;
    bool m_captionsPrefixed = true;
    bool m_dataOpen = false;
    bool m_closing = false;

private:
    bool m_closeBox;
    bool m_shownOnce = false;
};

} // namespace mizro::reg
