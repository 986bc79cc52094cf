// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosWorker.h"

#include <exception>

#include "data/DbError.h"
#include "platform/errors/DeskError.h"
#include "queue/ServiceFault.h"

// Does the kiosk's work with the queue service and the printer, and answers through signals
// instead of return values. A refresh reports the tenants along with the printer's state. An issue
// checks the printer first, then asks the service for a ticket, then prints it, so no number is
// taken while the printer is known to be unable to print.
KiosWorker::KiosWorker(ServiceOnClient& service, const KiosSettings& settings,
                       const PrinterTimeouts& timeouts)
    : m_service(service),
      m_settings(settings),
      m_printer(settings.printer, settings.paper, timeouts) {}

PrinterState KiosWorker::printerState() const {
    return m_printer.enabled() ? m_printer.check().state : PrinterState::NotConfigured;
}

void KiosWorker::refresh(const QStringList& ids) {
    // Read before the service is asked, so a failure there still reports the printer's state.
    const PrinterState printer = printerState();
    try {
        const QList<ZoneTenant> tenants = m_service.tenants(ids);
        emit refreshed(true, tenants, printer, {}, {});
    } catch (const DbError& e) {
        emit refreshed(false, {}, printer, e.message(), ServiceFault::forAdministrator(e));
    } catch (const std::exception& e) {
        emit refreshed(false, {}, printer, errorMessage(e), {});
    }
}

void KiosWorker::issue(const QString& tenantId) {
    const PrinterState before = printerState();
    if (m_printer.enabled() && !canPrint(before)) {
        emit notIssued(true, before, QStringLiteral("printer: %1").arg(stateName(before)), {},
                       true);
        return;
    }
    const ServiceOnClient::Issue result = m_service.issue(tenantId);
    if (!result.ticket) {
        // The last argument is true only when the request cannot have reached the server.
        emit notIssued(false, before, result.error, result.fault, !result.mayHaveReachedServer);
        return;
    }
    const QueueTicket& t = *result.ticket;
    if (!m_printer.enabled()) {
        emit issued(t, true, PrinterState::NotConfigured, {});
        return;
    }
    TicketPrint print;
    print.ticket = t;
    print.office = m_settings.office;
    print.qrPayload = m_settings.qrPayload;
    print.closing = m_settings.closing;
    const TicketPrinter::Result printed = m_printer.print(print);
    // The ticket exists by now, so a failed print is still reported as issued, with the printer's
    // state and message.
    emit issued(t, printed.printed, printed.state, printed.message);
}
