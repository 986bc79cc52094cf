// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>

#include "kios/QueueService.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"

// The kiosk's queue service on the typed queue client, with a connection of its own: one
// connection per call, as the desk makes them. Used on the kiosk's worker thread alone.
class ServiceOnClient : public QueueService {
public:
    ServiceOnClient(const QString& clientLibrary, const ConnectionSettings& settings);

    // A request that failed after it was sent is reported as one that may have reached the
    // server; the client never sends it again (see QueueClient::issue).
    Issue issue(const QString& tenantId) override;
    QList<Tenant> tenants(const QStringList& ids) override;

private:
    QueueConnection m_connection;
    // The names and letters of the tenants the server listed last, for the tickets.
    QHash<QString, Tenant> m_known;
};
