// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <future>

// Reads a Windows bitmap whose bottom-left pixel colour is see-through; safe on any thread.
// Throws DeskError naming the file when it is missing, cannot be opened or is not a valid
// bitmap.
QImage readTransparentBitmap(const QString& path);

// The same, as a picture for the screen (user-interface thread only).
QPixmap loadTransparentBitmap(const QString& path);

// Bitmaps read on a thread of their own while the caller builds its window. take() hands
// one over as loadTransparentBitmap() would: a file that could not be read ahead is read
// again at that moment, so its error comes exactly where the caller asks for it.
class BitmapReadAhead {
public:
    explicit BitmapReadAhead(const QStringList& paths);
    ~BitmapReadAhead();
    BitmapReadAhead(const BitmapReadAhead&) = delete;
    BitmapReadAhead& operator=(const BitmapReadAhead&) = delete;

    QPixmap take(const QString& path);

private:
    std::future<QHash<QString, QImage>> m_reading;
    QHash<QString, QImage> m_read;
};
