// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Bitmap.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/errors/DeskError.h"
#include "platform/services/Background.h"

// Reads BMP files and makes one colour transparent, either on the spot or ahead of time.
// BitmapReadAhead fills a hash of QImages in the background; take() collects it once, then turns
// single images into pixmaps on the calling thread, with a direct read for a path the hash lacks.
QImage readTransparentBitmap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DeskError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    QImageReader reader(&file, "bmp");
    // Bitmaps only: no image format plug-in is loaded to guess at the content.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        throw DeskError(
            QStringLiteral("\"%1\" is not a valid bitmap: %2").arg(path, reader.errorString()));
    }
    // Every pixel of the bottom-left pixel's colour becomes see-through.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Forcing alpha to opaque makes the comparison look at colour alone: with key 0xffff00ff, a
    // pixel 0x00ff00ff matches too.
    const QRgb key = argb.pixel(0, argb.height() - 1) | 0xff000000u;
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if ((line[x] | 0xff000000u) == key) {
                line[x] = 0;
            }
        }
    }
    return argb;
}

QPixmap loadTransparentBitmap(const QString& path) {
    return QPixmap::fromImage(readTransparentBitmap(path));
}

BitmapReadAhead::BitmapReadAhead(const QStringList& paths)
    : m_reading(startInBackground([paths] {
          QHash<QString, QImage> read;
          for (const QString& path : paths) {
              try {
                  read.insert(path, readTransparentBitmap(path));
              } catch (const std::exception&) {
                  // Read again, and reported, when it is taken.
              }
          }
          return read;
      })) {}

BitmapReadAhead::~BitmapReadAhead() {
    if (m_reading.valid()) {
        m_reading.wait();
    }
}

QPixmap BitmapReadAhead::take(const QString& path) {
    // The first call blocks until the whole list is read; get() then invalidates the future, so
    // later calls skip this.
    if (m_reading.valid()) {
        m_read = m_reading.get();
    }
    // Removes the entry, so taking a path twice reads the file again the second time.
    const QImage image = m_read.take(path);
    return image.isNull() ? loadTransparentBitmap(path) : QPixmap::fromImage(image);
}
