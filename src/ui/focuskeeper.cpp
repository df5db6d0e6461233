#include "focuskeeper.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QWidget>

namespace mizro::ui {

namespace {

bool usable(const QWidget *w)
{
    return w && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
}

/// The screen is what the clerk works in: the frame's active child window
/// (or a window of its own) in the active window.
bool screenIsCurrent(QWidget *screen)
{
    if (!screen->isVisible() || !screen->window()->isActiveWindow())
        return false;
    auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    return !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
}

} // namespace

QWidget *focusHome(QWidget *screen)
{
    QWidget *last = screen->focusWidget();
    if (last && last != screen && screen->isAncestorOf(last) && usable(last))
        return last;
    for (QWidget *w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && usable(w))
            return w;
    }
    return screen;
}

void returnFocus(QWidget *screen)
{
    QMetaObject::invokeMethod(
        screen,
        [screen] {
            QWidget *now = QApplication::focusWidget();
            if (screenIsCurrent(screen) && (!now || !screen->isAncestorOf(now)) &&
                !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                focusHome(screen)->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void keepFocusInside(QWidget *screen)
{
    QObject::connect(qApp, &QApplication::focusChanged, screen,
                     [screen](QWidget *old, QWidget *now) {
                         // Only a focus pushed out by its control going away,
                         // or lost altogether; a click into the frame stays.
                         const bool pushedOut = old && screen->isAncestorOf(old) &&
                                                (!old->isEnabled() || !old->isVisible());
                         if (pushedOut || !now)
                             returnFocus(screen);
                     });
}

void showsFocus(QToolButton *button)
{
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: 2px solid transparent; border-radius: 3px; padding: 1px; }"
        "QToolButton:hover { border-color: palette(mid); }"
        "QToolButton:focus { border-color: palette(highlight); }"));
}

} // namespace mizro::ui
