// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosSettings.h"

#include "platform/errors/DeskError.h"
#include "printer/PrinterError.h"
#include "printer/TicketLayout.h"
#include "settings/IniFile.h"

namespace {

const QString kSection = QStringLiteral("kios");

[[noreturn]] void fail(const QString& path, const QString& key, const QString& what) {
    throw DeskError(QStringLiteral("%1, [kios] %2: %3").arg(path, key, what));
}

// A tenant id as the service keeps it: up to 20 characters, no comma.
constexpr int kTenantIdMax = 20;

QStringList parseTenants(const QString& path, const QString& value) {
    if (value.isEmpty())
        fail(path, QStringLiteral("tenant"),
             QStringLiteral("missing; give the zone's tenant ids, "
                            "comma-separated"));
    QStringList ids;
    for (const QString& part : value.split(QLatin1Char(','))) {
        const QString id = part.trimmed();
        if (id.isEmpty() || id.size() > kTenantIdMax)
            fail(path, QStringLiteral("tenant"),
                 QStringLiteral("\"%1\" is not a tenant id (1 to %2 characters)")
                     .arg(id)
                     .arg(kTenantIdMax));
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

Paper parsePaper(const QString& path, const QString& value) {
    if (value.isEmpty() || value == QLatin1String("80"))
        return Paper::Mm80;
    if (value == QLatin1String("58"))
        return Paper::Mm58;
    fail(path, QStringLiteral("paper"), QStringLiteral("\"%1\" is not 58 or 80").arg(value));
}

}  // namespace

KiosSettings KiosSettings::read(const QString& path) {
    IniFile ini(path);
    KiosSettings s;
    s.tenantIds = parseTenants(path, ini.readString(kSection, QStringLiteral("tenant")));
    const QString printer = ini.readString(kSection, QStringLiteral("printer"));
    if (printer.isEmpty())
        fail(path, QStringLiteral("printer"),
             QStringLiteral("missing; give /dev/usb/lp0, tcp://HOST:9100, cups:QUEUE or none"));
    try {
        s.printer = PrinterSetting::parse(printer);
    } catch (const PrinterError& e) {
        fail(path, QStringLiteral("printer"), e.message());
    }
    s.paper = parsePaper(path, ini.readString(kSection, QStringLiteral("paper")));
    s.office = ini.readString(kSection, QStringLiteral("office"));
    if (s.office.isEmpty())
        fail(path, QStringLiteral("office"), QStringLiteral("missing; give the office's name"));
    const QString closing = ini.readString(kSection, QStringLiteral("closing"));
    if (!closing.isEmpty())
        s.closing = closing;
    s.qrPayload = ini.readString(kSection, QStringLiteral("qr")).toUtf8();
    if (s.qrPayload.size() > TicketLayout::maxQrBytes)
        fail(path, QStringLiteral("qr"),
             QStringLiteral("%1 bytes, more than the %2 a ticket's QR code holds")
                 .arg(s.qrPayload.size())
                 .arg(TicketLayout::maxQrBytes));
    return s;
}
