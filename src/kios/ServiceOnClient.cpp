// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/ServiceOnClient.h"

#include "data/DbError.h"
#include "platform/errors/DeskError.h"
#include "queue/ServiceFault.h"

namespace {

// Whether a failed request may have done its work on the server. The server's own errors
// (below 2000, or from 3000 on) answer it: nothing was done. Of the client library's (2000 to
// 2999), those of connecting (no server, refused, unknown host) come before anything is
// sent; any other, such as a connection lost while the answer was awaited, may come after the
// server did the work.
bool mayHaveReached(const DbError& e) {
    constexpr unsigned kConnectionError = 2002;  // CR_CONNECTION_ERROR
    constexpr unsigned kHostError = 2003;        // CR_CONN_HOST_ERROR
    constexpr unsigned kUnknownHost = 2005;      // CR_UNKNOWN_HOST
    const unsigned code = e.code();
    if (code < 2000 || code >= 3000) {
        return false;
    }
    return code != kConnectionError && code != kHostError && code != kUnknownHost;
}

}  // namespace

ServiceOnClient::ServiceOnClient(const QString& clientLibrary, const ConnectionSettings& settings)
    : m_connection(clientLibrary) {
    m_connection.client().apply(settings);
}

ServiceOnClient::Issue ServiceOnClient::issue(const QString& tenantId) {
    Issue result;
    QueueOperation operation(m_connection.client());
    try {
        QueueTicket ticket = operation->issue(tenantId);
        const ZoneTenant known = m_known.value(tenantId);
        ticket.tenantName = known.name;
        ticket.letter = known.letter;
        result.ticket = ticket;
    } catch (const DbError& e) {
        result.error = e.message();
        result.fault = ServiceFault::forAdministrator(e);
        result.mayHaveReachedServer = mayHaveReached(e);
    } catch (const std::exception& e) {
        // The settings refused, or the client library could not be loaded: nothing was sent.
        result.error = errorMessage(e);
    }
    return result;
}

QList<ZoneTenant> ServiceOnClient::tenants(const QStringList& ids) {
    QueueOperation operation(m_connection.client());
    const QList<ZoneTenant> tenants = operation->kiosTenants(ids);
    for (const ZoneTenant& t : tenants) {
        m_known.insert(t.id, t);
    }
    return tenants;
}
