// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "queue/QueueTypes.h"

// The paper roll: 58 mm holds 32 characters of font A on 384 dots, 80 mm 48 on 576.
enum class Paper { Mm58, Mm80 };

// One ticket's paper: the ticket the service issued, and the texts around it from the kiosk's
// configuration.
struct TicketPrint {
    QueueTicket ticket;  // the tenant's name, the number in large type, the time, who waits
    QString office;      // first line, emphasized
    QString heading = QStringLiteral("NOMOR ANTRIAN");                       // above the number
    QString waitingText = QStringLiteral("%1 orang menunggu sebelum Anda");  // %1: the count
    QByteArray qrPayload;                                                    // empty: no QR code
    QString closing = QStringLiteral("Simpan tiket ini. Terima kasih.");
};
