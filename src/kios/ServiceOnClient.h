// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"
#include "queue/QueueTypes.h"

// What the kiosk asks of the queue service, on the typed queue client with a connection of
// its own: one connection per call, as the desk makes them. The flow calls it on its worker
// thread only, one call at a time.
class ServiceOnClient {
public:
    struct Issue {
        std::optional<QueueTicket> ticket;  // empty when the request failed
        QString error;                      // why, for the log
        QString fault;                      // for the administrator (ServiceFault)
        // The request may have reached the server (sent, no answer): it is never sent again.
        bool mayHaveReachedServer = false;
    };

    ServiceOnClient(const QString& clientLibrary, const ConnectionSettings& settings);

    // Takes the next number of the tenant. A request that failed after it was sent is
    // reported as one that may have reached the server; the client never sends it again (see
    // QueueClient::issue).
    Issue issue(const QString& tenantId);
    // The tenants with these ids, in the order given; throws std::exception when the server
    // cannot be asked.
    QList<ZoneTenant> tenants(const QStringList& ids);

private:
    QueueConnection m_connection;
    // The names and letters of the tenants the server listed last, for the tickets.
    QHash<QString, ZoneTenant> m_known;
};
