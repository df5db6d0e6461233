/*
 * Makes a push button with the style's new-folder icon inside parent, which must not be null;
 * Enter never presses it, and it is reached by Tab.
 */
#include "addbutton.h"

#include <QPushButton>
#include <QStyle>

namespace mizro::ui {

QPushButton *addButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(parent->style()->standardIcon(QStyle::SP_FileDialogNewFolder), text,
                              parent);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace mizro::ui
