// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A ticket as a printer would have printed it, read back from the bytes it received.
struct PrintedLine {
    QByteArray text;  // the bytes printed, as received
    int width = 1;    // character magnification, 1..8
    int height = 1;
    bool emphasized = false;
    int align = 0;  // 0 left, 1 centre, 2 right

    bool operator==(const PrintedLine&) const = default;
};

struct PrintedQr {
    QByteArray data;
    int model = 0;       // 49 model 1, 50 model 2 (as sent by GS ( k 1 A)
    int moduleSize = 0;  // dots
    int level = 0;       // 48..51: L, M, Q, H
    int align = 0;
};

struct PrintedBlock {
    enum class Kind { Line, Qr };
    Kind kind = Kind::Line;
    PrintedLine line;
    PrintedQr qr;
};

struct PrintedTicket {
    QList<PrintedBlock> blocks;
    bool initialised = false;  // began with ESC @
    bool cut = false;          // ended with GS V
    QStringList unknown;       // commands this printer would not know, as hex

    // The printed lines, blank ones included.
    QList<PrintedLine> lines() const;
    // The non-blank texts, one a line.
    QStringList texts() const;
    QList<PrintedQr> qrCodes() const;
};
