// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosWorker.h"

#include <exception>

KiosWorker::KiosWorker(ServiceOnClient& service, const KiosSettings& settings,
                       const PrinterTimeouts& timeouts)
    : m_service(service),
      m_settings(settings),
      m_printer(settings.printer, settings.paper, timeouts) {}

PrinterState KiosWorker::printerState() const {
    return m_printer.enabled() ? m_printer.check().state : PrinterState::NotConfigured;
}

void KiosWorker::refresh(const QStringList& ids) {
    const PrinterState printer = printerState();
    try {
        const QList<Tenant> tenants = m_service.tenants(ids);
        emit refreshed(true, tenants, printer);
    } catch (const std::exception&) {
        emit refreshed(false, {}, printer);
    }
}

void KiosWorker::issue(const QString& tenantId) {
    const PrinterState before = printerState();
    if (m_printer.enabled() && !canPrint(before)) {
        emit notIssued(true, before, QStringLiteral("printer: %1").arg(stateName(before)));
        return;
    }
    const ServiceOnClient::Issue result = m_service.issue(tenantId);
    if (!result.ticket) {
        emit notIssued(false, before, result.error);
        return;
    }
    const TakenTicket& t = *result.ticket;
    if (!m_printer.enabled()) {
        emit issued(t, true, PrinterState::NotConfigured, {});
        return;
    }
    Ticket ticket;
    ticket.office = m_settings.office;
    ticket.tenant = t.tenantName;
    ticket.number = t.printedLabel();
    ticket.issuedAt = t.issuedAt;
    ticket.waitingBefore = t.waitingBefore;
    ticket.qrPayload = m_settings.qrPayload;
    ticket.closing = m_settings.closing;
    const TicketPrinter::Result printed = m_printer.print(ticket);
    emit issued(t, printed.printed, printed.state, printed.message);
}
