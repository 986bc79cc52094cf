// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/ServiceOnClient.h"

#include <QDateTime>
#include <algorithm>

#include "data/DbError.h"
#include "platform/errors/DeskError.h"

namespace {

// Errors the client library raises itself (2000 to 2999) after a request was sent: the
// connection was lost or timed out, so the server may have done the work.
bool clientSide(const DbError& e) {
    return e.code() >= 2000 && e.code() < 3000;
}

}  // namespace

ServiceOnClient::ServiceOnClient(const QString& clientLibrary, const ConnectionSettings& settings)
    : m_connection(clientLibrary) {
    m_connection.client().apply(settings);
}

QueueService::Issue ServiceOnClient::issue(const QString& tenantId) {
    Issue result;
    QueueOperation operation(m_connection.client());
    try {
        // Connected first, so that a server that cannot be reached is told apart from a
        // request that went unanswered.
        operation->tryConnection();
    } catch (const std::exception& e) {
        result.error = errorMessage(e);
        return result;
    }
    try {
        const IssuedTicket issued = operation->issue(tenantId);
        const Tenant known = m_known.value(tenantId);
        result.ticket = TakenTicket{.tenantId = tenantId,
                                    .tenantName = known.name,
                                    .letter = known.letter,
                                    .number = issued.number.toInt(),
                                    .issuedAt = QDateTime::currentDateTime(),
                                    .waitingBefore = std::max(0, issued.waiting - 1)};
    } catch (const DbError& e) {
        result.error = e.message();
        result.mayHaveReachedServer = clientSide(e);
    } catch (const std::exception& e) {
        result.error = errorMessage(e);
        result.mayHaveReachedServer = true;
    }
    return result;
}

QList<Tenant> ServiceOnClient::tenants(const QStringList& ids) {
    QueueOperation operation(m_connection.client());
    QList<Tenant> tenants;
    for (const KiosTenant& t : operation->kiosTenants(ids)) {
        const Tenant tenant{.id = t.id, .name = t.name, .letter = t.letter, .waiting = t.waiting};
        m_known.insert(t.id, tenant);
        tenants.append(tenant);
    }
    return tenants;
}
