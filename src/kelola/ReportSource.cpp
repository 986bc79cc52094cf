// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportSource.h"

#include "kelola/ReportFigures.h"
#include "queue/QueueClient.h"

Report ReportSource::load(QueueClient& client, const ReportPeriod& period, const QString& tenant) {
    QueueOperation op(client);
    const QList<ReportTenant> tenants = op->reportTenants(tenant);
    QStringList ids;
    for (const ReportTenant& t : tenants) {
        ids << t.id;
    }
    // Asked for by the tenants found, so that no ticket of another tenant is read; none found
    // reads none.
    const QList<ReportTicket> tickets =
        ids.isEmpty()
            ? QList<ReportTicket>()
            : op->reportTickets(ids.join(QLatin1Char(',')), period.from.toString(Qt::ISODate),
                                period.to.toString(Qt::ISODate));
    return ReportFigures::compute(period, tenants, tickets);
}
