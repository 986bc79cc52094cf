#include "platform/Bitmap.h"

#include <QBitmap>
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
    QPixmap pixmap = QPixmap::fromImage(image);
    const QRgb key = image.pixel(0, image.height() - 1);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskOutColor)));
    return pixmap;
}
