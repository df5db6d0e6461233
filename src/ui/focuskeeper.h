#pragma once

class QToolButton;
class QWidget;

namespace mizro::ui {

/// The screen's control that should have the focus now: the one it had
/// last while still usable, else the first one in its Tab order (the
/// screen itself when it has none).
QWidget *focusHome(QWidget *screen);

/// Keeps a screen's keys working: when a command disables or hides the
/// control that had the focus, the focus comes back into the screen instead
/// of wandering off into the frame (a command panel's button).
void keepFocusInside(QWidget *screen);

/// Puts the focus back into the screen once the running command is done,
/// when the screen is the one in front and the focus is elsewhere.
void returnFocus(QWidget *screen);

/// A flat picture button that Tab reaches and that shows when it has the
/// focus (a flat button draws no focus of its own).
void showsFocus(QToolButton *button);

} // namespace mizro::ui
