// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerStandIn.h"

#include <QDateTime>
#include <stdexcept>

// Refusals come back as an Issue without a ticket; nothing is thrown.
QueueService::Issue ServerStandIn::issue(const QString& tenantId) {
    // Counted before the down check, so failed attempts are included.
    ++m_issueCalls;
    if (m_down)
        return {std::nullopt, QStringLiteral("server down"), false};
    std::lock_guard lock(m_mutex);
    for (Tenant& t : m_tenants) {
        if (t.id != tenantId)
            continue;
        // A tenant's first number is 1, since a missing hash entry starts at 0. The counters are
        // kept by id and survive setTenants().
        TakenTicket ticket{.tenantId = t.id,
                           .tenantName = t.name,
                           .letter = t.letter,
                           .number = ++m_lastNumber[t.id],
                           .issuedAt = QDateTime::currentDateTime(),
                           .waitingBefore = t.waiting};
        // After the ticket is filled: with 2 waiting, it says 2 and the tenant then has 3.
        ++t.waiting;
        return {ticket, {}, false};
    }
    return {std::nullopt, QStringLiteral("no such tenant"), false};
}

// Answers in the order of `ids` and skips unknown ones. Unlike issue(), it throws when down.
QList<Tenant> ServerStandIn::tenants(const QStringList& ids) {
    if (m_down)
        throw std::runtime_error("server down");
    std::lock_guard lock(m_mutex);
    QList<Tenant> found;
    for (const QString& id : ids)
        for (const Tenant& t : m_tenants)
            if (t.id == id)
                found.append(t);
    return found;
}
