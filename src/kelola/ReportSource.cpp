// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportSource.h"

#include "kelola/ReportFigures.h"
#include "queue/QueueClient.h"

Report ReportSource::load(QueueClient& client, const ReportPeriod& period, const QString& tenant) {
    QueueOperation op(client);
    const QList<ReportTenant> tenants = op->reportTenants(tenant);
    // None found (an unknown tenant, or one out of reach) reads no ticket. A tenant that
    // appears between the two calls is not in the list and so not counted.
    const QList<ReportTicket> tickets =
        tenants.isEmpty() ? QList<ReportTicket>()
                          : op->reportTickets(tenant, period.from.toString(Qt::ISODate),
                                              period.to.toString(Qt::ISODate));
    return ReportFigures::compute(period, tenants, tickets);
}
