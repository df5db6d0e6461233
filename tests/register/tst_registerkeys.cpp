// A new clerk at the registers: the keys keep working after each command,
// every "Ekle" is in sight with its key, Tab reads the screen in order, and
// the messages say what is wrong and where.

#include "db/dataset.h"
#include "framedscreen.h"
#include "register/attendancerules.h"
#include "register/classicregister.h"
#include "register/decisioncard.h"
#include "register/decisionrules.h"
#include "register/meetingrules.h"
#include "register/memberpicklist.h"
#include "register/singleregister.h"
#include "registertests.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/cardlist.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace mizro;
using reg::ClassicRegister;
using reg::SingleRegister;
using test::bodyOf;

namespace {

const int Year = QDate::currentDate().year();

// Members 1 to 3 of the year and two meetings, the second with decision 5.
void fixture(test::TestSession &t, const ui::Body &b)
{
    test::addMembers(t, b, Year);
    const QString meeting = QString("INSERT INTO %1 (KAYNO,OTRNO,TARIH,SAAT,TUR,ACIK) VALUES "
                                    "(:P1,:P2,:P3,'10:00','1','OTURUM')")
                                .arg(b.meetingTable);
    t.exec(meeting, {1, 1, QDate(Year, 1, 1)});
    t.exec(meeting, {2, 2, QDate(Year, 1, 2)});
    t.exec(QString("INSERT INTO %1 (KAYNO,KARNO,SNO,OZET) VALUES (2,5,1,'Karar')")
               .arg(b.decisionTable));
    t.exec("SET GENERATOR GEN_KAYNO TO 100");
}

/// The program's frame as the clerk has it: a command panel whose button
/// takes the focus, and the register in the frame beside it.
template <class Screen> struct Desk {
    Desk(ui::Session &session, const ui::Body &body)
        : window(new QMainWindow), panel(new QPushButton("Birim Tanımları")), mdi(new QMdiArea)
    {
        auto *central = new QWidget;
        auto *row = new QHBoxLayout(central);
        row->addWidget(panel);
        row->addWidget(mdi, 1);
        window->setCentralWidget(central);
        window->resize(1200, 760);
        screen = new Screen(session, body, dialogs);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = mdi->addSubWindow(screen);
        window->show();
        sub->showMaximized();
        mdi->setActiveSubWindow(sub);
        window->activateWindow();
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(window));
        }();
        QApplication::processEvents();
    }
    ~Desk() { delete window; }
    Screen *operator->() const { return screen; }

    /// A key as the clerk presses it: to whatever has the focus, uncorrected.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    bool focusInside() const
    {
        QWidget *f = QApplication::focusWidget();
        return f && screen && screen->isAncestorOf(f);
    }

    ui::ScriptedDialogRunner dialogs;
    QMainWindow *window;
    QPushButton *panel;
    QMdiArea *mdi;
    QPointer<Screen> screen;
};

void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        line->home(false);
    }
    test::typeText(w, text);
}

} // namespace

class TestRegisterKeys : public QObject {
    Q_OBJECT
private slots:
    void body_data() { test::bodyRows(); }

    // F2, F2 (saved), F4, F4 (cancelled), F2: each key works at once,
    // pressed wherever the focus is left, never sent into the frame's panel.
    void keysWorkAfterEachCommand_data() { body_data(); }
    void keysWorkAfterEachCommand()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Desk<SingleRegister> d(t.session(), b);
        d->meetingList()->setFocus();
        d.press(Qt::Key_F2);
        QCOMPARE(d->mode(), SingleRegister::Mode::New);
        QVERIFY(d.focusInside());
        typeInto(d->findChild<QLineEdit *>("ACIK"), "Yeni oturum");
        d.press(Qt::Key_F2);
        QVERIFY2(t.messages().entries().isEmpty(), qPrintable(t.messages().texts().join('|')));
        QCOMPARE(d->mode(), SingleRegister::Mode::Browse);
        QVERIFY(d.focusInside());
        QVERIFY(!d.panel->hasFocus());
        d.press(Qt::Key_F4);
        QCOMPARE(d->mode(), SingleRegister::Mode::Change);
        d->findChild<QLineEdit *>("ACIK")->setFocus();
        d.press(Qt::Key_F4);
        QCOMPARE(d->mode(), SingleRegister::Mode::Browse);
        QVERIFY(d.focusInside());
        d.press(Qt::Key_F2);
        QCOMPARE(d->mode(), SingleRegister::Mode::New);
        d.press(Qt::Key_F4);
        QCOMPARE(d->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM " + b.meetingTable).toInt(), 3);

        // A question box closing gives the focus back, too.
        t.messages().answer(false);
        d->meetingList()->setFocus();
        d.press(Qt::Key_F10);
        QCOMPARE(t.messages().entries().size(), 1);
        QCOMPARE(t.messages().last(), b.meetingDeleteQuestion);
        // It names what it would delete.
        QVERIFY2(t.messages().entries().last().details.startsWith("Oturum No: 3, Tarihi: "),
                 qPrintable(t.messages().entries().last().details));
        QVERIFY(d.focusInside());
        d.press(Qt::Key_F4);
        QCOMPARE(d->mode(), SingleRegister::Mode::Change);
    }

    // The classic register: its keys too work after a save or a cancel, in
    // both bodies (the committee's captions name them as well).
    void classicKeysAfterCommands_data() { body_data(); }
    void classicKeysAfterCommands()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Desk<ClassicRegister> d(t.session(), b);
        d.screen->setFocus();
        d.press(Qt::Key_F4);
        QCOMPARE(d->mode(), ClassicRegister::Mode::Change);
        d.press(Qt::Key_F4);
        QCOMPARE(d->mode(), ClassicRegister::Mode::Browse);
        QVERIFY(d.focusInside());
        d.press(Qt::Key_F2);
        QCOMPARE(d->mode(), ClassicRegister::Mode::New);
        d.press(Qt::Key_F2);
        QCOMPARE(d->mode(), ClassicRegister::Mode::Browse);
        QVERIFY(d.focusInside());
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM " + b.meetingTable).toInt(), 3);
    }

    // Adding members and decisions without the context menus: the buttons,
    // and Insert where the list has the focus; the pick list takes Return.
    void visibleAddAndInsert_data() { body_data(); }
    void visibleAddAndInsert()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Desk<SingleRegister> d(t.session(), b);
        auto *addMember = d->findChild<QPushButton *>("UyeEkle");
        auto *addDecision = d->findChild<QPushButton *>("KararEkle");
        QVERIFY(addMember && addDecision);
        QVERIFY(addMember->isVisible() && addDecision->isVisible());
        QVERIFY(addMember->text().contains("Ekle") && addMember->text().contains("Ins"));
        QVERIFY(!addMember->isEnabled()); // browsing: nothing is added
        d->meetingList()->setFocus();
        d.press(Qt::Key_F2);
        QVERIFY(addMember->isEnabled());

        // The button opens the pick list, and so does Insert on the grid.
        int picks = 0;
        d.dialogs.setScript([&](QDialog &dialog) {
            ++picks;
            static_cast<reg::MemberPickList &>(dialog).addAll();
            return 1;
        });
        addMember->click();
        QCOMPARE(picks, 1);
        QCOMPARE(d->attendance().attendance().count(), 3);
        d->attendanceGrid()->setFocus();
        d.press(Qt::Key_Insert);
        QCOMPARE(picks, 2);

        // Back in the register window after the (scripted) pick list.
        d.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.window));
        addDecision->click();
        QCOMPARE(d->decisions().decisions().count(), 1);
        QVERIFY(d->currentCard()->summary()->hasFocus());
        test::typeText(d->currentCard()->summary(), "Birinci karar");
        d.press(Qt::Key_Insert);
        QCOMPARE(d->decisions().decisions().count(), 2);
        test::typeText(d->currentCard()->summary(), "İkinci karar");
        d.press(Qt::Key_F2);
        QCOMPARE(d->mode(), SingleRegister::Mode::Browse);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM " + b.decisionTable + " WHERE KAYNO=101").toInt(),
                 2);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM " + b.attendanceTable + " WHERE KAYNO=101").toInt(),
                 3);
    }

    // Tab runs through the screen in reading order, leaves the grids, and
    // reaches the department; the picture buttons can take the focus.
    void tabReadsTheScreen()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Desk<SingleRegister> d(t.session(), b);
        d->meetingList()->setFocus();
        d.press(Qt::Key_F4);
        QStringList seen;
        d->numberEdit()->setFocus();
        for (int i = 0; i < 24; ++i) {
            seen << QApplication::focusWidget()->objectName();
            d.press(Qt::Key_Tab);
        }
        const QStringList expected{"OTRNO",   "TUR",   "TARIH",   "SAAT",  "ACIK",   "DBGrid2",
                                   "UyeEkle", "ETUR",  "EKAYTAR", "EVSAY", "EKAYNO", "EVTAR",
                                   "BKOD",    "KSAAT", "KARNO",   "SNO",   "OZET"};
        QCOMPARE(seen.mid(0, expected.size()), expected);
        // The card's picture buttons come next, and show that they have it.
        QVERIFY(seen.size() > expected.size());
        d.press(Qt::Key_Escape); // nothing: an entry is open
        d->currentCard()->summary()->setFocus();
        d.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d->currentCard()->deleteButton());
        QVERIFY(d->currentCard()->deleteButton()->styleSheet().contains(":focus"));
        // Shift+Tab leaves the attendance grid backwards too.
        d->attendanceGrid()->setFocus();
        d.press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), "ACIK");
        d.press(Qt::Key_F4);
    }

    // An impossible date or time is told as such, the focus on its box; the
    // summary shows the characters left near its end.
    void messagesNameTheReason_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString date = "Geçerli bir tarih giriniz (gün/ay/yıl).";
        const QString time = "Geçerli bir saat giriniz (saat:dakika).";
        QTest::newRow("committee 31 February") << true << "TARIH"
                                               << "31/02/2026" << date;
        QTest::newRow("committee zero date") << true << "TARIH"
                                             << "00/00/0000" << date;
        QTest::newRow("committee 25:99") << true << "SAAT"
                                         << "25:99" << time;
        QTest::newRow("council 31 February") << false << "TARIH"
                                             << "31022026" << date;
        QTest::newRow("council zero date") << false << "TARIH"
                                           << "00000000" << date;
        QTest::newRow("council 25:99") << false << "SAAT"
                                       << "2599" << time;
    }
    void messagesNameTheReason()
    {
        QFETCH(bool, committee);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Desk<SingleRegister> d(t.session(), b);
        d->meetingList()->setFocus();
        d.press(Qt::Key_F2);
        auto *box = d->findChild<QLineEdit *>(field);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        box->home(false);
        test::typeText(box, typed);
        d.press(Qt::Key_F2);
        QCOMPARE(t.messages().texts(), QStringList{message});
        QCOMPARE(d->mode(), SingleRegister::Mode::New);
        QCOMPARE(QApplication::focusWidget(), box);
        d.press(Qt::Key_F4);
    }

    void summaryCountsDown()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        Desk<SingleRegister> d(t.session(), b);
        d->meetingList()->setFocus();
        d.press(Qt::Key_F4);
        d->findChild<QPushButton *>("KararEkle")->click();
        QPlainTextEdit *summary = d->currentCard()->summary();
        auto *left = d->currentCard()->findChild<QLabel *>("Kalan");
        QVERIFY(left && left->isVisible());
        test::typeText(summary, QString(100, 'a'));
        QVERIFY(left->text().isEmpty());
        test::typeText(summary, QString(25, 'b'));
        QCOMPARE(left->text(), "Kalan: 15");
        test::typeText(summary, QString(20, 'c'));
        QCOMPARE(summary->toPlainText().size(), 140);
        QCOMPARE(left->text(), "Kalan: 0");
        d.press(Qt::Key_F4);
    }

    // The pick list takes Return as a double click: the current member is
    // added and leaves the list, which stays open.
    void pickListTakesReturn()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t(QString::number(Year));
        fixture(t, b);
        reg::AttendanceRules present(t.session(), b);
        reg::MemberPickList pick(t.session(), b);
        pick.handOver(1, Year, &present);
        pick.show();
        pick.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pick));
        ui::DataGrid *grid = pick.findChild<ui::DataGrid *>("DBGrid1");
        grid->setFocus();
        QCOMPARE(grid->model()->rowCount(), 3);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(t.scalar("SELECT UKOD FROM EKAT WHERE KAYNO=1").toInt(), 2);
        QCOMPARE(present.attendance().count(), 1);
        QVERIFY(pick.isVisible());
        QVERIFY(pick.findChild<QLabel *>("KeyHint")->text().contains("Enter"));
    }
};

MIZRO_TEST_MAIN(TestRegisterKeys)
#include "tst_registerkeys.moc"
