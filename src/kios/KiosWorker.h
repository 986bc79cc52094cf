// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "kios/KiosSettings.h"
#include "kios/ServiceOnClient.h"
#include "printer/PrinterStatus.h"
#include "printer/TicketPrinter.h"
#include "queue/QueueTypes.h"

// The kiosk's blocking work: the server and the printer. It lives on the flow's worker
// thread; its slots are invoked queued and answer with signals.
class KiosWorker : public QObject {
    Q_OBJECT
public:
    KiosWorker(ServiceOnClient& service, const KiosSettings& settings,
               const PrinterTimeouts& timeouts);

public slots:
    // Asks the server for the tenants and the printer for its state.
    void refresh(const QStringList& ids);
    // Asks the printer, takes one number and prints it.
    void issue(const QString& tenantId);

signals:
    // When the server could not be asked, `why` says why and `fault` is the administrator's
    // message of a failure only the administrator can mend (ServiceFault), empty otherwise.
    void refreshed(bool serverUp, const QList<ZoneTenant>& tenants, PrinterState printer,
                   const QString& why, const QString& fault);
    // Nothing was issued: the printer cannot print, or the server refused or did not answer.
    // `known` when the request surely did not reach the server, or the server refused it.
    void notIssued(bool serverUp, PrinterState printer, const QString& why, const QString& fault,
                   bool known);
    void issued(const QueueTicket& ticket, bool printed, PrinterState printer,
                const QString& printMessage);

private:
    PrinterState printerState() const;

    ServiceOnClient& m_service;
    KiosSettings m_settings;
    TicketPrinter m_printer;
};
