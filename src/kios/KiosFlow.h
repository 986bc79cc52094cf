// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <optional>

#include "kios/KiosSettings.h"
#include "kios/ServiceOnClient.h"
#include "printer/PrinterLink.h"
#include "printer/PrinterStatus.h"
#include "queue/QueueTypes.h"

class KiosWorker;

// The flow's times, in milliseconds.
struct KiosTiming {
    int showMs = 6000;     // a printed number stays this long
    int guardMs = 800;     // presses this soon after the buttons return are ignored
    int refreshMs = 5000;  // how often the tenants and the printer are asked when idle
};

// What the kiosk does with a press: one ticket per press, never two, and nothing issued
// while the server or the printer cannot serve. The server and the printer are used on one
// worker thread; the flow, on the GUI thread, never waits for them.
class KiosFlow : public QObject {
    Q_OBJECT
public:
    enum class State {
        Starting,        // the first answer has not come yet
        Ready,           // the buttons issue
        Busy,            // a request is in flight
        ServerDown,      // "Layanan tidak tersedia"
        PrinterBlocked,  // the printer cannot print: see printerState()
        Showing,         // a printed ticket's number, for showMs
        Unprinted        // an issued ticket whose printing failed, until acknowledged
    };
    Q_ENUM(State)

    // The service must outlive the flow.
    KiosFlow(ServiceOnClient& service, const KiosSettings& settings, KiosTiming timing = {},
             PrinterTimeouts timeouts = {});
    ~KiosFlow() override;

    // Asks for the tenants and the printer's state now, then every refreshMs.
    void start();

    // A press on a tenant's button; auto-repeated key presses are ignored.
    void press(const QString& tenantId, bool autoRepeat = false);
    // The visitor touched the number on screen: back to the buttons.
    void acknowledge();

    State state() const { return m_state; }
    PrinterState printerState() const { return m_printer; }
    const QList<ZoneTenant>& tenants() const { return m_tenants; }
    const std::optional<QueueTicket>& lastTicket() const { return m_ticket; }
    // Whether the last press is known to have issued nothing because of the server (refused,
    // or never sent); until the server answers again. A request whose answer was lost may
    // have issued a ticket, and is not counted.
    bool pressFailed() const { return m_pressFailed; }
    // Why the service cannot be used, for the administrator, when only the administrator can
    // mend it (ServiceFault); empty otherwise, and once the server answers again.
    const QString& serviceFault() const { return m_fault; }

signals:
    void stateChanged(KiosFlow::State state);
    void tenantsChanged();
    void serviceFaultChanged();
    void requestIssue(const QString& tenantId);   // to the worker
    void requestRefresh(const QStringList& ids);  // to the worker

private:
    void onRefreshed(bool serverUp, const QList<ZoneTenant>& tenants, PrinterState printer,
                     const QString& why, const QString& fault);
    void onNotIssued(bool serverUp, PrinterState printer, const QString& why, const QString& fault,
                     bool known);
    void noteServer(bool serverUp, const QString& why, const QString& fault);
    void onIssued(const QueueTicket& ticket, bool printed, PrinterState printer,
                  const QString& printMessage);
    void refresh();
    void settle(bool serverUp);
    void setState(State state);

    KiosSettings m_settings;
    KiosTiming m_timing;
    QThread m_thread;
    KiosWorker* m_worker;
    QTimer m_refreshTimer;
    QTimer m_showTimer;
    QElapsedTimer m_sinceTicket;  // since a ticket was issued or its number left the screen
    bool m_refreshing = false;
    State m_state = State::Starting;
    PrinterState m_printer = PrinterState::NotConfigured;
    QList<ZoneTenant> m_tenants;
    std::optional<QueueTicket> m_ticket;
    bool m_pressFailed = false;
    QString m_fault;
    QString m_lastFailure;  // logged once until the server answers again
};
