// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "printer/PrinterSetting.h"
#include "printer/Ticket.h"

// The section [kios] of the configuration file.
struct KiosSettings {
    QStringList tenantIds;      // tenant: comma-separated ids, at least one
    PrinterSetting printer;     // printer: /dev/usb/lp0, tcp://HOST:9100, cups:QUEUE or none
    Paper paper = Paper::Mm80;  // paper: 58 or 80 (80 when absent)
    QString office;             // office: the ticket's first line and the screen's heading
    QString closing = QStringLiteral("Simpan tiket ini. Terima kasih.");  // closing
    QByteArray qrPayload;  // qr: optional, at most TicketLayout::maxQrBytes bytes of UTF-8

    // Reads the section; throws DeskError naming the file and the key of a bad or missing
    // value.
    static KiosSettings read(const QString& path);
};
