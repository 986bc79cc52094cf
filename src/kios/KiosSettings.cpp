// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosSettings.h"

#include "printer/PrinterError.h"
#include "printer/TicketLayout.h"
#include "settings/IniFile.h"
#include "settings/SectionReader.h"

namespace {

using Absent = SettingKey::Absent;

const SettingKey kTenant{"tenant", Absent::Stops};
const SettingKey kPrinter{"printer", Absent::Stops};
const SettingKey kPaper{"paper"};
const SettingKey kOffice{"office", Absent::Noted};
const SettingKey kClosing{"closing"};
const SettingKey kQr{"qr"};

}  // namespace

// Starts from the defaults in the struct, so a key that is rejected or left out leaves its member
// as declared there.
KiosSettings KiosSettings::read(IniFile& ini, SettingsReport& report) {
    KiosSettings s;
    SectionReader r(ini, QStringLiteral("kios"), report);
    s.tenantIds = r.tenants(kTenant);

    const QString printer = r.text(kPrinter);
    // An empty value is not parsed; what its absence means is up to the policy in kPrinter.
    if (!printer.isEmpty()) {
        try {
            s.printer = PrinterSetting::parse(printer);
        } catch (const PrinterError& e) {
            r.stop(kPrinter, e.message());
        }
    }

    // The paper decides the ticket's layout: a wrong one would cut every ticket.
    const QString paper = r.text(kPaper);
    // Only "58" changes the member: "80" and an empty value keep the default Mm80, and anything
    // else, such as "58mm", is reported as a stop.
    if (paper == u"58") {
        s.paper = Paper::Mm58;
    } else if (!paper.isEmpty() && paper != u"80") {
        r.stop(kPaper, QStringLiteral("harus 58 atau 80: \"%1\"").arg(paper));
    }

    r.text(kOffice, s.office);
    r.text(kClosing, s.closing);
    const QByteArray qr = r.text(kQr).toUtf8();
    // The limit counts UTF-8 bytes, not characters, so a letter such as "é" takes two. A text over
    // it leaves qrPayload empty.
    if (qr.size() > TicketLayout::maxQrBytes) {
        r.note(kQr, QStringLiteral("%1 byte, lebih dari %2 yang muat dalam kode QR tiket; tiket "
                                   "dicetak tanpa kode QR")
                        .arg(qr.size())
                        .arg(TicketLayout::maxQrBytes));
    } else {
        s.qrPayload = qr;
    }
    return s;
}
