/*
 * Starts the program and connects its screens to the main window. runProgram blocks termination
 * signals, builds the application, and stops when another instance already runs. Otherwise it
 * shows a drawn splash picture and creates the dialog runner, session and main window, calling
 * ibaseAc and tanimOku before attachScreens registers the dialogs, activation steps and register
 * factories. The lambdas of attachScreens hold references to runProgram's locals, which stay alive
 * until QApplication::exec returns. A termination signal ends every event loop and tells the
 * window to end at once.
 */
#include "program.h"

#include "application.h"
#include "definitionsdialog.h"
#include "filecheckdialog.h"
#include "locationdialog.h"
#include "logindialog.h"
#include "mainwindow.h"
#include "openfailure.h"
#include "singleinstance.h"
#include "terminationsignals.h"
#include "turkish.h"
#include "updater.h"
#include "vendorlink.h"
#include "versioncheck.h"

#include "documents/templatelist.h"
#include "lists/departmentlist.h"
#include "lists/memberlist.h"
#include "lists/searchscreen.h"
#include "register/classicregister.h"
#include "register/singleregister.h"
#include "reports/ledgerscreen.h"
#include "ui/body.h"
#include "ui/dialogrunner.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPainter>
#include <QSplashScreen>

namespace mizro::app {

namespace {

// Draws a 460×220 picture in a dark blue fill. It carries the program name in large bold type and
// a subtitle, with a darker strip across the last 30 pixels that holds the loading text.
QPixmap splashPicture()
{
    // Every rectangle below spans this 460-pixel width. The title uses y 30–110, the subtitle
    // 110–150, and the strip 190–220.
    QPixmap pix(460, 220);
    pix.fill(QColor(0x2f, 0x4f, 0x6f));
    QPainter p(&pix);
    p.setPen(Qt::white);
    // The application font, changed only in size and weight, so the splash uses the same family as
    // the rest of the program.
    QFont f = QApplication::font();
    f.setPointSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 30, 460, 80), Qt::AlignCenter, QStringLiteral("MIZRO"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 110, 460, 40), Qt::AlignCenter,
               QStringLiteral("Encümen ve Meclis Karar Kayıt Sistemi"));
    p.fillRect(QRect(0, 190, 460, 30), QColor(0x1f, 0x35, 0x4a));
    p.drawText(QRect(0, 190, 460, 30), Qt::AlignCenter, QStringLiteral("Yükleniyor..."));
    return pix;
}

} // namespace

// Registers each screen with the window: dialogs by command, the three activation steps, and
// factories for register windows. Every dialog is given the window as parent, so Qt deletes them
// with it. The lambdas hold session, dialogs and window by reference, so these must outlive any
// use the window makes of them.
void attachScreens(MainWindow &window, ui::Session &session, ui::DialogRunner &dialogs)
{
    // Kept as locals because the location and login steps below hold these pointers.
    auto *location = new LocationDialog(session, &window);
    auto *login = new LoginDialog(session, &window);
    window.setDialog(MainWindow::Command::DatabaseLocation, location);
    window.setDialog(MainWindow::Command::GeneralDefinitions,
                     new DefinitionsDialog(session, &window));
    window.setDialog(MainWindow::Command::FileCheck, new FileCheckDialog(session, &window));

    MainWindow::ActivationSteps steps;
    // The outcome is set to Saved before the dialog runs, so the step fails only when the dialog
    // itself leaves some other outcome. The window's last open failure is shown in the dialog.
    steps.location = [&session, &dialogs, &window, location] {
        location->setOutcome(LocationDialog::Outcome::Saved);
        location->showFailure(window.openFailure());
        dialogs.exec(*location);
        if (location->outcome() != LocationDialog::Outcome::Saved)
            return false;
        // The connection works now: asking again after every window would
        // keep the clerk from working.
        session.setConnectionFailed(false);
        return true;
    };
    // A refusal and an empty name both fail the step. Only an accepted, non-empty name becomes the
    // session's user name.
    steps.login = [&session, &dialogs, login] {
        login->prepare();
        dialogs.exec(*login);
        if (login->refused() || login->userName().isEmpty())
            return false;
        session.setUserName(login->userName());
        return true;
    };
    // steps is passed here before versionCheck is assigned. The updater returned here is what the
    // version-check step uses when it offers an update.
    Updater *updater = attachVendorLink(window, session, dialogs, steps).updater;
    // Of the three outcomes, Accepted leaves the run to go on as it is.
    steps.versionCheck = [&session, &window, updater] {
        switch (VersionCheck(session).run()) {
        case VersionCheck::Outcome::Upgraded:
            // An upgrade ends the program once the routine has run to its end.
            window.requestEnd();
            break;
        case VersionCheck::Outcome::Refused:
            // A file newer than the program: offer the program's update.
            updater->offer(&window);
            break;
        case VersionCheck::Outcome::Accepted:
            break;
        }
    };
    // Moved, so from here the step lambdas live in the window.
    window.setActivationSteps(std::move(steps));

    // Modal screens are made once and reused for the whole run.
    window.setDialog(MainWindow::Command::Departments, new lists::DepartmentList(session, &window));
    window.setDialog(MainWindow::Command::EncMembers,
                     new lists::MemberList(session, ui::Body::committee(), &window));
    window.setDialog(MainWindow::Command::MecMembers,
                     new lists::MemberList(session, ui::Body::council(), &window));
    // Register windows, unlike the dialogs above, are built on demand by these factories, with the
    // parent the window passes in. Each factory pairs a layout (single or classic) with a body
    // (committee or council).
    window.setRegisterFactory(
        MainWindow::RegisterSlot::EncSingle, [&session, &dialogs](QWidget *p) {
            return new reg::SingleRegister(session, ui::Body::committee(), dialogs, p);
        });
    window.setRegisterFactory(
        MainWindow::RegisterSlot::MecSingle, [&session, &dialogs](QWidget *p) {
            return new reg::SingleRegister(session, ui::Body::council(), dialogs, p);
        });
    window.setRegisterFactory(
        MainWindow::RegisterSlot::EncClassic, [&session, &dialogs](QWidget *p) {
            return new reg::ClassicRegister(session, ui::Body::committee(), dialogs, p);
        });
    window.setRegisterFactory(
        MainWindow::RegisterSlot::MecClassic, [&session, &dialogs](QWidget *p) {
            return new reg::ClassicRegister(session, ui::Body::council(), dialogs, p);
        });
    window.setDialog(MainWindow::Command::EncLedger,
                     new reports::LedgerScreen(session, ui::Body::committee(), dialogs, &window));
    window.setDialog(MainWindow::Command::MecLedger,
                     new reports::LedgerScreen(session, ui::Body::council(), dialogs, &window));
    window.setDialog(MainWindow::Command::EncSearch,
                     new lists::SearchScreen(session, ui::Body::committee(), &window));
    window.setDialog(MainWindow::Command::MecSearch,
                     new lists::SearchScreen(session, ui::Body::council(), &window));
    window.setDialog(MainWindow::Command::Templates,
                     new documents::TemplateList(session, dialogs, &window));
}

// Returns 1 when another instance holds the single-instance lock, else the result of
// QApplication::exec. argc is taken by reference because QApplication keeps using it for the life
// of the application.
int runProgram(int &argc, char **argv, const ProgramHooks &hooks)
{
    // Before any thread exists, the engine's included.
    TerminationSignals::block();
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MIZRO"));
    QApplication::setOrganizationName(QStringLiteral("RUFA"));
    useTurkish(app);

    // Declared before session, which is built from it, so it is destroyed after the session.
    ui::BoxMessages messages;
    SingleInstance instance;
    // A second instance only shows the refusal, with no parent window. It ends before the splash
    // or any other start-up work.
    if (!instance.acquire()) {
        messages.information(nullptr, SingleInstance::refusalText());
        return 1;
    }

    QSplashScreen splash(splashPicture());
    splash.show();
    // One pass of the event loop, so the splash is painted before the slow start-up steps below.
    app.processEvents();

    ui::ModalDialogRunner dialogs;
    ui::Session session(messages);
    MainWindow window(session, dialogs);
    // Declared after window, so it is destroyed first. The connection uses window as its context,
    // so it goes away with the window.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window] {
        // Every event loop ends, a modal dialog's too; the close routine
        // commits, disconnects and writes MENSEK.
        QCoreApplication::exit(0);
        window.endNow();
    });
    // Both run before attachScreens, so the screens are made only after them.
    window.ibaseAc(QDate::currentDate(), QDir::currentPath());
    window.tanimOku();
    attachScreens(window, session, dialogs);
    // Not QSplashScreen::finish(): it waits up to a second for a window that
    // is shown only afterwards.
    splash.close();
    // The optional hook sees the fully wired window and session before the window is shown.
    if (hooks.started)
        hooks.started(window, session);
    window.show();
    return QApplication::exec();
}

} // namespace mizro::app
