#pragma once

class QPushButton;
class QString;
class QWidget;

namespace mizro::ui {

/// A visible "Ekle" beside a list, its key named in its caption: reached
/// by Tab, never the dialog's default button.
QPushButton *addButton(const QString &text, QWidget *parent);

} // namespace mizro::ui
