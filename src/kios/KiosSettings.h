// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "printer/PrinterSetting.h"
#include "printer/TicketPrint.h"

class IniFile;
struct SettingsReport;

// The section [kios] of the configuration file: each member's key and its default.
struct KiosSettings {
    QStringList tenantIds;      // tenant: the zone's tenant ids, in the order of the buttons
    PrinterSetting printer;     // printer: /dev/usb/lp0, tcp://HOST:9100, cups:QUEUE or none
    Paper paper = Paper::Mm80;  // paper: 58 or 80
    QString office = QStringLiteral("KANTOR PELAYANAN");  // office: the ticket's first line
                                                          // and the screen's heading
    QString closing = QStringLiteral("Simpan tiket ini. Terima kasih.");  // closing
    QByteArray qrPayload;  // qr: optional, at most TicketLayout::maxQrBytes bytes of UTF-8

    // Reads the section into the report's policy: a missing or bad zone, printer or paper
    // stops the kiosk; a missing office name or a QR text too long for a ticket keeps its
    // default and is noted.
    static KiosSettings read(IniFile& ini, SettingsReport& report);
};
