#pragma once

#include <QIcon>

namespace mizro::ui {

/// The program's own icon in every size it is drawn at (title bars, child
/// windows, dialogs, the task bar).
QIcon programIcon();

} // namespace mizro::ui
