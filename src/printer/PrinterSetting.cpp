// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/PrinterSetting.h"

#include <QRegularExpression>

#include "printer/PrinterError.h"

namespace {

// Translates between the text of a printer setting and its parsed form. parse() tries the forms in
// turn by their prefix and fills in only the fields that form uses; anything it refuses goes to
// bad(), which throws with the value as it was given and the accepted forms. text() writes a
// setting back in the same notation.
[[noreturn]] void bad(const QString& value, const QString& why) {
    throw PrinterError(QStringLiteral("printer setting \"%1\": %2; expected a device path such as "
                                      "/dev/usb/lp0, tcp://HOST:9100, cups:QUEUE or none")
                           .arg(value, why));
}

}  // namespace

PrinterSetting PrinterSetting::parse(const QString& value) {
    const QString v = value.trimmed();
    PrinterSetting setting;
    if (v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        return setting;
    }
    if (v.startsWith(QLatin1Char('/'))) {
        if (v.endsWith(QLatin1Char('/'))) {
            bad(value, QStringLiteral("a device path names a file, not a folder"));
        }
        setting.kind = Kind::Device;
        setting.path = v;
        return setting;
    }
    if (v.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        // The host is either an address in brackets or a name without colons, so the colon before
        // the port is never in doubt.
        static const QRegularExpression form(
            QStringLiteral(R"(^tcp://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9._-]+):([0-9]{1,5})$)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto match = form.match(v);
        if (!match.hasMatch()) {
            bad(value, QStringLiteral("a network printer is tcp://HOST:PORT"));
        }
        const int port = match.captured(2).toInt();
        // The pattern allows one to five digits, so 0 and 99999 get this far and are refused here.
        if (port < 1 || port > 65535) {
            bad(value, QStringLiteral("the port must be 1 to 65535"));
        }
        setting.kind = Kind::Network;
        setting.host = match.captured(1);
        if (setting.host.startsWith(QLatin1Char('['))) {
            // The brackets belong to the notation, not to the address: "[::1]" has 5 characters,
            // and the 3 from position 1 are "::1".
            setting.host = setting.host.mid(1, setting.host.size() - 2);
        }
        setting.port = static_cast<uint16_t>(port);
        return setting;
    }
    if (v.startsWith(QLatin1String("cups:"), Qt::CaseInsensitive)) {
        // Skips the five characters of "cups:", in whatever case they were typed; the queue name
        // keeps its own case.
        setting.queue = v.mid(5);
        // CUPS queue names: printable characters other than space, "/", "\\", "?", "'", "\"", "#".
        static const QRegularExpression queueName(QStringLiteral(R"(^[^\s/\\?'"#]{1,127}$)"));
        if (!queueName.match(setting.queue).hasMatch()) {
            bad(value, QStringLiteral("a CUPS queue name has no spaces, slashes, quotes, ? or #"));
        }
        setting.kind = Kind::Cups;
        return setting;
    }
    // Reached when no prefix matched. bad() does not return, so no value is needed after it.
    bad(value, v.isEmpty() ? QStringLiteral("the value is empty")
                           : QStringLiteral("not a form a printer is named by"));
}

QString PrinterSetting::text() const {
    switch (kind) {
        case Kind::None:
            return QStringLiteral("none");
        case Kind::Device:
            return path;
        case Kind::Network:
            return host.contains(QLatin1Char(':'))
                       ? QStringLiteral("tcp://[%1]:%2").arg(host).arg(port)
                       : QStringLiteral("tcp://%1:%2").arg(host).arg(port);
        case Kind::Cups:
            return QStringLiteral("cups:") + queue;
    }
    return {};
}
