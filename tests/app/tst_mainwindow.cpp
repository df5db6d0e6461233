// The main window: its menu and command panel, the register slots and their
// variant, the modal commands and the ways out.

#include "app/mainwindow.h"
#include "app/program.h"
#include "app/statuspanel.h"
#include "db/dataset.h"
#include "db/query.h"
#include "register/attendancerules.h"
#include "register/meetingrules.h"
#include "register/singleregister.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/collapsiblegroup.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

using namespace mizro;
using Command = app::MainWindow::Command;
using Slot = app::MainWindow::RegisterSlot;

namespace {

// A caption as the menu shows it: "&" marks the Alt letter.
QString shown(QAction *a)
{
    // remove() works in place, so it runs on a copy of the caption; "&Tanımlar" comes back as
    // "Tanımlar".
    return QString(a->text()).remove('&');
}

// Gives the captions in menu order. A separator would show up as an empty string.
QStringList entries(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << shown(a);
    return out;
}

} // namespace

// Each slot gets a fresh database copy, scripted messages, a dialog runner, a session and a main
// window, all built by init() and destroyed by cleanup(). No state carries over between tests
// except what a test writes to its own copy.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DbCopy> m_copy;
    // These answer or record the questions the session asks. Tests read them with last() and
    // entries().
    std::unique_ptr<ui::ScriptedMessages> m_messages;
    // Runs the modal dialogs through a script instead of a real exec, so no test blocks.
    std::unique_ptr<ui::ScriptedDialogRunner> m_dialogs;
    std::unique_ptr<ui::Session> m_session;
    std::unique_ptr<app::MainWindow> m_window;
    // How many times each register slot's factory was called, filled only by
    // installFakeRegisters().
    QHash<Slot, int> m_created;

    // Replaces the four register factories with empty widgets named like the real screens. Tests
    // can then check which slot opened, and how often, without building real registers.
    void installFakeRegisters()
    {
        const QHash<Slot, QString> names = {{Slot::EncSingle, "TFRMENC1"},
                                            {Slot::MecSingle, "TFRMMEC1"},
                                            {Slot::EncClassic, "TFRMENC"},
                                            {Slot::MecClassic, "TFRMMEC"}};
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const Slot slot = it.key();
            const QString name = it.value();
            // slot and name are captured by value, because the loop variables change before any
            // factory runs.
            m_window->setRegisterFactory(slot, [this, slot, name](QWidget *parent) {
                ++m_created[slot];
                auto *w = new QWidget(parent);
                w->setObjectName(name);
                return w;
            });
        }
    }

private slots:
    // Order matters here. The session is pointed at the database copy and connected before the
    // window is built on it.
    void init()
    {
        test::clearSettings();
        m_copy = std::make_unique<test::DbCopy>();
        m_messages = std::make_unique<ui::ScriptedMessages>();
        m_dialogs = std::make_unique<ui::ScriptedDialogRunner>();
        m_session = std::make_unique<ui::Session>(*m_messages);
        m_session->database().setDatabaseName(m_copy->path());
        m_session->database().connect();
        m_window = std::make_unique<app::MainWindow>(*m_session, *m_dialogs);
        m_created.clear();
    }

    // Destroys the window first, then the session, then the database copy, the reverse of the
    // order init() built them in. The messages and the dialog runner are replaced by the next
    // init().
    void cleanup()
    {
        m_window.reset();
        m_session.reset();
        m_copy.reset();
    }

    void menuBarAsDesigned()
    {
        QMenuBar *bar = m_window->menuBar();
        QCOMPARE(bar->objectName(), "MainMenu1");
        const QList<QAction *> top = bar->actions();
        QCOMPARE(top.size(), 4);
        QCOMPARE(shown(top[0]), "Karar İşlemleri");
        QCOMPARE(entries(top[0]->menu()), (QStringList{"Encümen Kararları", "Meclis Kararları"}));
        QCOMPARE(shown(top[1]), "Raporlar");
        // "Raporlar" is hidden, yet its menu still holds all four report entries.
        QVERIFY(!top[1]->isVisible());
        QCOMPARE(entries(top[1]->menu()),
                 (QStringList{"Encümen Karar Defteri", "Meclis Karar Defteri", "Arama (Encümen)",
                              "Arama (Meclis)"}));
        QCOMPARE(shown(top[2]), "Tanımlar");
        QCOMPARE(entries(top[2]->menu()),
                 (QStringList{"Genel Tanımlar", "Birim Tanımları", "Encümen Üye Listesi",
                              "Meclis Üye Listesi", "Karar Örneği", "Dosya Kontrol İşlemi",
                              "Veritabanı"}));
        QCOMPARE(shown(top[3]), "Programdan Çıkış");
        // The exit entry is a plain action on the bar, with no menu.
        QVERIFY(!top[3]->menu());
        QCOMPARE(m_window->action(Command::DatabaseLocation)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_V));
        QCOMPARE(m_window->action(Command::EncRegister)->objectName(), "EncmenKararlar1");
        // The window has no close, minimise or maximise buttons, so the program is left through
        // its own exit commands.
        QVERIFY(!(m_window->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    // A clerk without a mouse could not open "Tanımlar": no Alt letters, and
    // neither Alt nor F10 reached the menu bar.
    void menuIsReachedByKeyboard()
    {
        QDialog departments;
        // A stack dialog stands in for the department screen. The script records its object name
        // and returns 0, so nothing blocks.
        m_window->setDialog(Command::Departments, &departments);
        QStringList ran;
        m_dialogs->setScript([&](QDialog &d) {
            ran << d.objectName();
            return 0;
        });
        departments.setObjectName("TFRMBIRIM");
        QMenuBar *bar = m_window->menuBar();
        const QList<QAction *> top = bar->actions();
        QStringList letters;
        // mnemonic() reads the "&" letter as an Alt shortcut, so "&Tanımlar" gives "Alt+T".
        for (QAction *a : top)
            letters << QKeySequence::mnemonic(a->text()).toString();
        QCOMPARE(letters, (QStringList{"Alt+K", "Alt+R", "Alt+T", "Alt+P"}));
        // Every entry under "Tanımlar" needs its own letter, so it can be chosen by key once the
        // menu is open.
        for (QAction *a : top[2]->menu()->actions())
            QVERIFY2(!QKeySequence::mnemonic(a->text()).isEmpty(), qPrintable(a->text()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        // Alt alone: the menu bar takes the keyboard, its first title lit.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(focus, Qt::Key_Alt, Qt::AltModifier);
        // QTRY_ checks again and again until the condition holds or its timeout passes, because
        // the menu bar takes the keyboard through later events.
        QTRY_VERIFY(bar->hasFocus());
        QCOMPARE(bar->activeAction(), top[0]);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!bar->hasFocus());

        // F10 (a key no screen took): the first menu opens; Right goes on to
        // "Tanımlar" (the hidden "Raporlar" is passed over).
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_VERIFY(top[0]->menu()->isVisible());
        QTest::keyClick(top[0]->menu(), Qt::Key_Right);
        QTRY_VERIFY(top[2]->menu()->isVisible());
        QTest::keyClick(top[2]->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!top[2]->menu()->isVisible());

        // Alt+T opens "Tanımlar", B chooses "Birim Tanımları".
        QTest::keyClick(m_window.get(), Qt::Key_T, Qt::AltModifier);
        QMenu *defs = top[2]->menu();
        QTRY_VERIFY(defs->isVisible());
        QTest::keyClick(defs, Qt::Key_B);
        // B picks "Birim Tanımları", which runs the Departments dialog registered above. The menu
        // closes behind it.
        QTRY_COMPARE(ran, QStringList{"TFRMBIRIM"});
        QVERIFY(!defs->isVisible());
        // The given shortcut stays.
        QCOMPARE(m_window->action(Command::DatabaseLocation)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_V));
    }

    void commandPanelAsDesigned()
    {
        const QList<ui::CollapsibleGroup *> groups = m_window->groups();
        QStringList captions;
        for (ui::CollapsibleGroup *g : groups)
            captions << g->caption();
        QCOMPARE(captions,
                 (QStringList{"KARAR İŞLEMLERİ", "RAPORLAR", "TANIMLAR", "BİZE YAZIN", "ÇIKIŞ"}));
        // Only the first two groups, the register and report commands, start open.
        const QList<bool> expanded = {true, true, false, false, false};
        for (int i = 0; i < groups.size(); ++i)
            QCOMPARE(groups[i]->isExpanded(), expanded[i]);
        auto buttons = [&](int g) {
            QStringList out;
            for (QPushButton *b : groups[g]->buttons())
                out << b->text();
            return out;
        };
        QCOMPARE(buttons(0), (QStringList{"Encümen Kararları", "Meclis Kararları"}));
        QCOMPARE(buttons(1), (QStringList{"Encümen Karar Defteri", "Meclis Karar Defteri",
                                          "Arama (Encümen)", "Arama (Meclis)"}));
        QCOMPARE(buttons(2), (QStringList{"Genel Tanımlar", "Birim Tanımları",
                                          "Encümen Üye Listesi", "Meclis Üye Listesi",
                                          "Karar Örneği", "Dosya Kontrol", "Veritabanı"}));
        QVERIFY(buttons(3).isEmpty());
        QVERIFY(buttons(4).isEmpty());
        // Several groups may be open at once; "BİZE YAZIN" does nothing.
        groups[2]->header()->click();
        groups[3]->header()->click();
        QVERIFY(groups[0]->isExpanded() && groups[2]->isExpanded() && groups[3]->isExpanded());
        // Clicking "BİZE YAZIN" must not be taken as a request to leave.
        QVERIFY(!m_window->endRequested());
    }

    void commandsWithoutScreenAreDisabled()
    {
        // This fixture attaches no screens, so these commands have nothing to open and stay
        // disabled. Exit needs no screen.
        for (Command c : {Command::EncRegister, Command::MecRegister, Command::EncLedger,
                          Command::GeneralDefinitions, Command::FileCheck})
            QVERIFY(!m_window->action(c)->isEnabled());
        QVERIFY(m_window->action(Command::Exit)->isEnabled());
        // The panel button shares its action's enabled state: giving the command a dialog enables
        // both.
        auto *panelButton = m_window->findChild<QPushButton *>("GenelTanmlar1Button");
        QVERIFY(panelButton && !panelButton->isEnabled());
        QDialog dialog;
        m_window->setDialog(Command::GeneralDefinitions, &dialog);
        QVERIFY(m_window->action(Command::GeneralDefinitions)->isEnabled());
        QVERIFY(panelButton->isEnabled());
    }

    void registerCommandKeepsOneScreenPerSlot()
    {
        installFakeRegisters();
        m_window->show();
        // MENSEK "1" chooses the single-register slots.
        m_session->setMensek("1");
        auto *button = m_window->findChild<QPushButton *>("EncmenKararlar1Button");
        button->click();
        // The panel button and the action both ask for the committee register, yet only one screen
        // is created.
        m_window->action(Command::EncRegister)->trigger();
        QCOMPARE(m_created.value(Slot::EncSingle), 1);
        QWidget *enc = m_window->registerScreen(Slot::EncSingle);
        QVERIFY(enc);
        QCOMPARE(enc->objectName(), "TFRMENC1");
        QCOMPARE(m_window->mdiArea()->subWindowList().size(), 1);

        // The council opens beside it; asking for the committee again brings
        // the open one to the front.
        m_window->action(Command::MecRegister)->trigger();
        QCOMPARE(m_window->mdiArea()->activeSubWindow()->widget()->objectName(), "TFRMMEC1");
        // A second request for an open slot brings the existing screen to the front instead of
        // creating another one.
        m_window->action(Command::EncRegister)->trigger();
        QCOMPARE(m_window->mdiArea()->activeSubWindow()->widget(), enc);
        QCOMPARE(m_window->mdiArea()->subWindowList().size(), 2);

        // Switching the variant: the screen sets MENSEK and goes; the next
        // command opens the classic screen, the council's stays as it is.
        m_session->setMensek("0");
        enc->close();
        QTRY_VERIFY(!m_window->registerScreen(Slot::EncSingle));
        m_window->action(Command::EncRegister)->trigger();
        QCOMPARE(m_window->registerScreen(Slot::EncClassic)->objectName(), "TFRMENC");
        QVERIFY(m_window->registerScreen(Slot::MecSingle));
        // Two subwindows remain: the council's single screen and the new classic committee screen.
        QTRY_COMPARE(m_window->mdiArea()->subWindowList().size(), 2);
    }

    void modalCommandsRunTheirDialog()
    {
        QDialog ledger;
        QDialog definitions;
        m_window->setDialog(Command::EncLedger, &ledger);
        m_window->setDialog(Command::GeneralDefinitions, &definitions);
        // The flag is set to true first. It reads false inside the script, so the ledger command
        // clears it before its dialog runs.
        m_session->setLedgerPrinted(true);
        QWidget *shown = nullptr;
        bool printedWhenShown = true;
        m_dialogs->setScript([&](QDialog &d) {
            shown = &d;
            printedWhenShown = m_session->ledgerPrinted();
            return 0;
        });
        m_window->action(Command::EncLedger)->trigger();
        QCOMPARE(shown, &ledger);
        QVERIFY(!printedWhenShown);

        // After the definitions dialog the status panel follows the record;
        // the working year waits for the next activation.
        m_session->setWorkingYear("2020");
        // The script plays a definitions dialog that changes TANIM and is accepted (1). The window
        // must then re-read the record.
        m_dialogs->setScript([&](QDialog &) {
            db::Query q(m_session->database(), "UPDATE TANIM SET CYIL='2031', KURUM='YENİ AD'");
            q.exec();
            return 1;
        });
        m_window->action(Command::GeneralDefinitions)->trigger();
        QCOMPARE(m_window->statusPanel()->year()->text(), "2031");
        QCOMPARE(m_session->definitionsYear(), "2031");
        QCOMPARE(m_window->kurum(), "YENİ AD");
        // The working year set before, "2020", is not touched by the dialog.
        QCOMPARE(m_session->workingYear(), "2020");
    }

    void listCommandsOpenTheirScreens()
    {
        // Wires the real screens, so every command below is enabled and runs its own dialog.
        app::attachScreens(*m_window, *m_session, *m_dialogs);
        QStringList shown;
        m_dialogs->setScript([&](QDialog &d) {
            shown << d.objectName() + "|" + d.windowTitle();
            return 0;
        });
        for (Command c : {Command::GeneralDefinitions, Command::Departments, Command::EncMembers,
                          Command::MecMembers, Command::FileCheck, Command::DatabaseLocation,
                          Command::Templates}) {
            QVERIFY(m_window->action(c)->isEnabled());
            m_window->action(c)->trigger();
        }
        // Object names and titles are compared exactly, in trigger order, spacing included.
        QCOMPARE(shown,
                 (QStringList{"TFRMGENTAN|GENEL TANIMLAR", "TFRMBIRIM|BİRİM TANIMLARI",
                              "TFRMENCUYE|ENCÜMEN ÜYE LİSTESİ", "TFRMMECUYE|MECLİS ÜYE LİSTESİ",
                              "TFRMDOSYA|DOSYA  KONTROL İŞLEMİ", "TFRMSYSTEM|SİSTEM TANIMLARI",
                              "TFRMKARORN|Karar Örneği"}));
    }

    void reportCommandsOpenTheirScreens()
    {
        app::attachScreens(*m_window, *m_session, *m_dialogs);
        QStringList shown;
        m_dialogs->setScript([&](QDialog &d) {
            // The "|printed" suffix shows whether the flag was still true when the dialog ran.
            shown << d.objectName() + (m_session->ledgerPrinted() ? "|printed" : "");
            return 0;
        });
        for (Command c :
             {Command::EncLedger, Command::MecLedger, Command::EncSearch, Command::MecSearch}) {
            // The flag is reset before each command, so each result stands alone. The ledgers
            // clear it and the searches keep it.
            m_session->setLedgerPrinted(true);
            QVERIFY(m_window->action(c)->isEnabled());
            m_window->action(c)->trigger();
        }
        QCOMPARE(shown, (QStringList{"TFRMENCKARDEF", "TFRMMECKARDEF", "TFRMENCARA|printed",
                                     "TFRMMECARA|printed"}));
    }

    void exitGroupAndMenuCloseTheWindow()
    {
        m_window->show();
        // The exit group is the last group of the panel.
        ui::CollapsibleGroup *exit = m_window->groups().last();
        exit->header()->click();
        QVERIFY(!m_window->isVisible());
        // Leaving through the exit group also disconnects the database.
        QVERIFY(!m_session->database().isConnected());

        // Reconnects so that a second window can be built on the same session.
        m_session->database().connect();
        app::MainWindow second(*m_session, *m_dialogs);
        second.show();
        second.action(Command::Exit)->trigger();
        QVERIFY(!second.isVisible());
    }

    // Leaving with a register open asks first; with an entry open the clerk
    // saves, drops or keeps it. A logout (endNow) asks nothing.
    void leavingWithAnOpenRegisterAsks()
    {
        const QString year = QString::number(QDate::currentDate().year());
        m_session->setWorkingYear(year);
        m_session->setDefinitionsYear(year);
        m_session->setMensek("1");
        // A real SingleRegister is used here, so its unsaved-entry state drives the questions
        // below.
        m_window->setRegisterFactory(Slot::EncSingle, [this](QWidget *parent) {
            return new reg::SingleRegister(*m_session, ui::Body::committee(), *m_dialogs, parent);
        });
        m_window->show();
        m_window->action(Command::EncRegister)->trigger();
        auto *r = qobject_cast<reg::SingleRegister *>(m_window->registerScreen(Slot::EncSingle));
        QVERIFY(r);
        QApplication::processEvents();

        // Browsing: a plain question, No by default.
        m_window->action(Command::Exit)->trigger();
        // No answer was scripted, so the default one is taken and the window stays open.
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_messages->last(), "Programdan çıkılsın mı?");

        // An entry with a member present: "Vazgeç" stays, "Hayır" drops it.
        r->firstButton();
        QCOMPARE(r->mode(), reg::MeetingScreen::Mode::New);
        const int kayno = r->meetings().meetings().value("KAYNO").toInt();
        // Adds member UKOD 1 for the working year, so that the attendance below can name him.
        db::Query(m_session->database(),
                  "INSERT INTO EUYE (YIL,UKOD,ADSOY,DUR) VALUES (" + year + ",1,'Ali','A')")
            .exec();
        QVERIFY(r->attendance().add(kayno, 1));
        m_messages->clear();
        // Cancel ("Vazgeç") keeps both the window and the entry. Exactly one question is asked,
        // and the exit group does not stay open.
        m_messages->answer(ui::Messages::Answer::Cancel);
        ui::CollapsibleGroup *exit = m_window->groups().last();
        exit->header()->click();
        QVERIFY(m_window->isVisible());
        QVERIFY(!exit->isExpanded());
        QCOMPARE(r->mode(), reg::MeetingScreen::Mode::New);
        QCOMPARE(m_messages->entries().size(), 1);
        QVERIFY(m_messages->last().startsWith("ENCÜMEN KARARLARI ekranında kaydedilmemiş"));

        // The next close answers No. The window closes, and once reconnected EKAT holds no rows.
        m_messages->answer(ui::Messages::Answer::No);
        m_window->close();
        QVERIFY(!m_window->isVisible());
        m_session->database().connect();
        QCOMPARE(db::Query(m_session->database(), "SELECT COUNT(*) FROM EKAT").scalar().toInt(), 0);

        // Saved with "Evet"; a logout ends without a question.
        for (const bool logout : {false, true}) {
            app::MainWindow w(*m_session, *m_dialogs);
            w.setRegisterFactory(Slot::EncSingle, [this](QWidget *parent) {
                return new reg::SingleRegister(*m_session, ui::Body::committee(), *m_dialogs,
                                               parent);
            });
            w.show();
            w.action(Command::EncRegister)->trigger();
            auto *s = qobject_cast<reg::SingleRegister *>(w.registerScreen(Slot::EncSingle));
            QApplication::processEvents();
            s->firstButton();
            m_messages->clear();
            if (logout) {
                w.endNow();
                QVERIFY(m_messages->entries().isEmpty());
            } else {
                m_messages->answer(ui::Messages::Answer::Yes);
                w.close();
            }
            QVERIFY(!w.isVisible());
            m_session->database().connect();
            // The count is 1 after both passes: the Evet pass saves one row, and the logout pass
            // leaves the count where it was.
            QCOMPARE(
                db::Query(m_session->database(), "SELECT COUNT(*) FROM ENCUMEN").scalar().toInt(),
                1);
        }
    }

    // A dialog opened from the command panel gives the focus back to the
    // register in front, so that its keys work at once.
    void focusComesBackToTheRegister()
    {
        m_session->setMensek("1");
        m_window->setRegisterFactory(Slot::EncSingle, [](QWidget *parent) {
            auto *w = new QWidget(parent);
            w->setObjectName("TFRMENC1");
            auto *field = new QLineEdit(w);
            field->setObjectName("field");
            return w;
        });
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->action(Command::EncRegister)->trigger();
        QWidget *screen = m_window->registerScreen(Slot::EncSingle);
        QVERIFY(screen);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == screen || screen->isAncestorOf(focus));
        auto *field = screen->findChild<QLineEdit *>("field");
        // The focus is put on the register's field before the dialog runs through the panel
        // button, which itself takes the focus.
        field->setFocus();
        QDialog dialog;
        m_window->setDialog(Command::Departments, &dialog);
        m_dialogs->setScript([](QDialog &) { return 0; });
        auto *button = m_window->findChild<QPushButton *>("BirimTanmlar1Button");
        button->setFocus();
        button->click();
        // After the dialog returns, the focus is back on that field, not on the button that was
        // clicked.
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // The window never opens larger than the screen's free area (on a small
    // screen it takes all of it), and opens again where it was left.
    void windowFitsTheScreenAndRemembersItsPlace()
    {
        const QRect available = m_window->screen()->availableGeometry();
        m_window->show();
        QApplication::processEvents();
        // A screen whose free area is under 1400×900 counts as small; 1366×768, for example, opens
        // maximised. Otherwise the whole frame must fit inside the free area.
        const bool small = available.width() < 1400 || available.height() < 900;
        QCOMPARE(m_window->isMaximized(), small);
        if (!small)
            QVERIFY(available.contains(m_window->frameGeometry()));
        m_window->setWindowState(Qt::WindowNoState);
        const QRect left(available.topLeft() + QPoint(10, 20), QSize(500, 400));
        m_window->setGeometry(left);
        QApplication::processEvents();
        // closeRoutine() stores the normal 500×400 geometry. A new window on the same settings
        // must open at that size, not maximised.
        m_window->closeRoutine();
        app::MainWindow again(*m_session, *m_dialogs);
        again.show();
        QApplication::processEvents();
        QVERIFY(!again.isMaximized());
        QCOMPARE(again.geometry().size(), left.size());
    }
};

MIZRO_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
