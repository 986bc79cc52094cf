// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ServerProbe.h"

#include "platform/errors/DeskError.h"
#include "platform/services/IcmpClient.h"
#include "platform/widgets/MessageBox.h"

namespace {

// The port a connection with these settings goes to, read as the connection reads it; 0
// for a text that is no port, which the connection refuses anyway.
uint16_t databasePort(const QString& text) {
    constexpr uint16_t kDefaultPort = 3306;
    if (text.isEmpty()) {
        return kDefaultPort;
    }
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value > 65535 || text.startsWith(QLatin1Char('+'))) {
        return 0;
    }
    return value == 0 ? kDefaultPort : static_cast<uint16_t>(value);
}

}  // namespace

void ProbeServer(const QString& host, const QString& port, IcmpClient& client, int& serverStatus) {
    client.setHost(host);
    client.setPort(databasePort(port));
    try {
        client.setReceiveTimeout(1000);
        const IcmpClient::Outcome outcome = client.ping();
        serverStatus = outcome == IcmpClient::Outcome::EchoReply ||
                               outcome == IcmpClient::Outcome::PortAnswered
                           ? 1
                           : 0;
    } catch (const std::exception& e) {
        MessageBox::plain(QStringLiteral("Error saat ping: ") + errorMessage(e));
    }
}
