#pragma once

#include <QPixmap>
#include <QString>

// Loads a Windows bitmap whose bottom-left pixel colour is see-through. Throws DeskError
// naming the file when it is missing, cannot be opened or is not a valid bitmap.
QPixmap loadTransparentBitmap(const QString& path);
