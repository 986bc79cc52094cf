// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <atomic>
#include <mutex>

#include "kios/QueueService.h"

// A stand-in of the queue server for the kiosk's tests: it issues numbers from memory, one
// counter per tenant, and can be taken down. Called on the kiosk's worker thread.
class ServerStandIn : public QueueService {
public:
    explicit ServerStandIn(QList<Tenant> tenants) : m_tenants(std::move(tenants)) {}

    Issue issue(const QString& tenantId) override;
    QList<Tenant> tenants(const QStringList& ids) override;

    void setDown(bool down) { m_down = down; }
    // The tenants it knows from now on.
    void setTenants(QList<Tenant> tenants) {
        std::lock_guard lock(m_mutex);
        m_tenants = std::move(tenants);
    }
    int issueCalls() const { return m_issueCalls; }

private:
    std::mutex m_mutex;
    QList<Tenant> m_tenants;
    QHash<QString, int> m_lastNumber;
    std::atomic<bool> m_down{false};
    std::atomic<int> m_issueCalls{0};
};
