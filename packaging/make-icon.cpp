// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the menu icon from the login logo: the see-through colour left out, the picture
// centred on a square canvas, scaled to the icon's size.
//   make-icon LOGO.bmp ICON.png
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-icon LOGO.bmp ICON.png\n");
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]));
    if (logo.isNull()) {
        std::fprintf(stderr, "make-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage shown = logo.convertToFormat(QImage::Format_ARGB32);
    const QRgb seeThrough = qRgb(0xFF, 0x00, 0xFF);
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == (seeThrough & 0xFFFFFF)) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    const int side = std::max(shown.width(), shown.height());
    QImage canvas(side, side, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawImage((side - shown.width()) / 2, (side - shown.height()) / 2, shown);
    }
    const QImage icon = canvas.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
