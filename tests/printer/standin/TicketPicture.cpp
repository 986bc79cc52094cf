// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketPicture.h"

#include <qrencode.h>

#include <QFont>
#include <QPainter>
#include <memory>

namespace {

// Paints a decoded ticket's blocks from top to bottom on a white image. One pass adds up the block
// heights to size the image, and a second draws each block and moves down by that same height, so
// measuring and drawing must agree. Text goes into fixed cells, while a QR code is encoded anew
// from its data both to measure it and to draw it.
constexpr int cellWidth = 12;
constexpr int cellHeight = 24;
constexpr int margin = 16;

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// 49 and any value not listed end up as M.
QRecLevel levelOf(int level) {
    switch (level) {
        case 48:
            return QR_ECLEVEL_L;
        case 50:
            return QR_ECLEVEL_Q;
        case 51:
            return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}

// Version 0 lets libqrencode pick the smallest symbol that fits. The result is null when the data
// is empty or too long for a symbol, so callers test it.
std::unique_ptr<QRcode, QrFree> encode(const PrintedQr& qr) {
    return std::unique_ptr<QRcode, QrFree>(QRcode_encodeData(
        static_cast<int>(qr.data.size()),
        reinterpret_cast<const unsigned char*>(qr.data.constData()), 0, levelOf(qr.level)));
}

// "A 016" at width 4 is 5 * 12 * 4 = 240 dots, so centred on 384 it starts at 72.
int left(int align, int width, int dots) {
    return align == 1 ? (dots - width) / 2 : align == 2 ? dots - width : 0;
}

int qrSide(const PrintedQr& qr) {
    const auto code = encode(qr);
    return code ? code->width * std::max(1, qr.moduleSize) : 4 * cellHeight;
}

int blockHeight(const PrintedBlock& block) {
    return block.kind == PrintedBlock::Kind::Line ? cellHeight * block.line.height
                                                  : qrSide(block.qr);
}

void drawLine(QPainter& p, const PrintedLine& line, int top, int dots) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(cellHeight - 4);
    font.setBold(line.emphasized);
    p.save();
    const int x =
        left(line.align, static_cast<int>(line.text.size()) * cellWidth * line.width, dots);
    // Translate before scale: `top` and `x` are in paper dots, and the cell coordinates below are
    // magnified.
    p.translate(x, top);
    p.scale(line.width, line.height);
    p.setFont(font);
    for (int i = 0; i < line.text.size(); ++i) {
        p.drawText(QRect(i * cellWidth, 0, cellWidth, cellHeight), Qt::AlignCenter,
                   QString(QChar::fromLatin1(line.text.at(i))));
    }
    p.restore();
}

void drawQr(QPainter& p, const PrintedQr& qr, int top, int dots) {
    const auto code = encode(qr);
    const int side = qrSide(qr);
    const int x = left(qr.align, side, dots);
    if (!code) {
        p.drawRect(x, top, side - 1, side - 1);
        p.drawText(QRect(x, top, side, side), Qt::AlignCenter | Qt::TextWrapAnywhere,
                   QStringLiteral("QR\n") + QString::fromUtf8(qr.data));
        return;
    }
    const int module = std::max(1, qr.moduleSize);
    for (int row = 0; row < code->width; ++row) {
        for (int col = 0; col < code->width; ++col) {
            // Bit 0 of a module's byte is its colour, 1 for dark; the higher bits describe its
            // role in the symbol.
            if (code->data[row * code->width + col] & 1) {
                p.fillRect(x + col * module, top + row * module, module, module, Qt::black);
            }
        }
    }
}

}  // namespace

QImage drawTicket(const PrintedTicket& ticket, int dots) {
    int height = 2 * margin;
    for (const PrintedBlock& block : ticket.blocks) {
        height += blockHeight(block);
    }
    QImage image(dots, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    int top = margin;
    for (const PrintedBlock& block : ticket.blocks) {
        if (block.kind == PrintedBlock::Kind::Line) {
            drawLine(p, block.line, top, dots);
        } else {
            drawQr(p, block.qr, top, dots);
        }
        top += blockHeight(block);
    }
    if (ticket.cut) {
        p.setPen(QPen(Qt::gray, 2, Qt::DashLine));
        p.drawLine(0, height - 2, dots, height - 2);
    }
    return image;
}
