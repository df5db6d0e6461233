/*
 * Builds the program icon from its resource PNGs at six square sizes, from 16 to 256 pixels.
 */
#include "programicon.h"

namespace mizro::ui {

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/mizro/icons/%1x%1/mizro.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace mizro::ui
