#include "data/ServerProbe.h"

#include "platform/errors/DeskError.h"
#include "platform/services/IcmpClient.h"
#include "platform/widgets/MessageBox.h"

void ProbeServer(const QString& host, IcmpClient& client, int& serverStatus) {
    client.setHost(host);
    try {
        client.setReceiveTimeout(1000);
        serverStatus = client.ping() == IcmpClient::Outcome::EchoReply ? 1 : 0;
    } catch (const std::exception& e) {
        MessageBox::plain(QStringLiteral("Error saat ping: ") + errorMessage(e));
    }
}
