// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The paper roll: 58 mm holds 32 characters of font A on 384 dots, 80 mm 48 on 576.
enum class Paper { Mm58, Mm80 };

// Everything printed on one ticket. The texts come from the kiosk's configuration.
struct Ticket {
    QString office;                                     // first line, emphasized
    QString tenant;                                     // the service's name
    QString heading = QStringLiteral("NOMOR ANTRIAN");  // above the number
    QString number;                                     // "A 016", in large type
    QDateTime issuedAt;                                 // printed in Indonesian
    int waitingBefore = 0;                              // visitors before this one
    QString waitingText = QStringLiteral("%1 orang menunggu sebelum Anda");  // %1: the count
    QByteArray qrPayload;                                                    // empty: no QR code
    QString closing = QStringLiteral("Simpan tiket ini. Terima kasih.");
};
