/*
 * A QApplication that gives every window the program icon and turns a std::exception escaping an
 * event handler into a logged error and a modal message.
 */
#include "application.h"

#include "ui/programicon.h"

#include <QMessageBox>
#include <exception>

namespace mizro::app {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Every window takes it: the frame, the registers, the dialogs.
    setWindowIcon(ui::programIcon());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        qCritical("unhandled error in an event handler: %s", e.what());
        // The box runs its own event loop; this flag keeps a second failing handler there from
        // stacking another box.
        if (!m_showing) {
            m_showing = true;
            QMessageBox box(QMessageBox::Critical, applicationName(),
                            QStringLiteral("Beklenmeyen bir hata oluştu; işlem yapılamadı."),
                            QMessageBox::Ok, activeWindow());
            box.setDetailedText(QString::fromLocal8Bit(e.what()));
            box.exec();
            m_showing = false;
        }
    }
    // Reached only after a caught exception.
    return false;
}

} // namespace mizro::app
