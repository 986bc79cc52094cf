// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "kios/TakenTicket.h"
#include "kios/Tenant.h"

// What the kiosk asks of the queue service. The program implements it with the queue
// client; the flow calls it on its worker thread only, one call at a time.
class QueueService {
public:
    struct Issue {
        std::optional<TakenTicket> ticket;  // empty when the request failed
        QString error;                      // why, for the log
        // The request may have reached the server (sent, no answer): it is never sent again.
        bool mayHaveReachedServer = false;
    };

    virtual ~QueueService() = default;

    // Takes the next number of the tenant.
    virtual Issue issue(const QString& tenantId) = 0;
    // The tenants with these ids, in the order given; throws std::exception when the server
    // cannot be asked.
    virtual QList<Tenant> tenants(const QStringList& ids) = 0;
};
