/*
 * Decodes a file as BMP whatever its extension, converts it to 32-bit ARGB and clears the matching
 * pixels in place before making the pixmap.
 */
#include "platform/Bitmap.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/DeskError.h"

QPixmap loadTransparentBitmap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DeskError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    QImageReader reader(&file, "bmp");
    QImage image = reader.read();
    if (image.isNull()) {
        throw DeskError(
            QStringLiteral("\"%1\" is not a valid bitmap: %2").arg(path, reader.errorString()));
    }
    // Every pixel of the bottom-left pixel's colour becomes see-through.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque here and in the loop, so only red, green and blue are compared:
    // 0x0000ff00 and 0xff00ff00 count as the same colour.
    const QRgb key = argb.pixel(0, argb.height() - 1) | 0xff000000u;
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if ((line[x] | 0xff000000u) == key) {
                line[x] = 0;
            }
        }
    }
    return QPixmap::fromImage(argb);
}
