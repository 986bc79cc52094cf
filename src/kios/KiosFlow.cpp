// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosFlow.h"

#include <QLoggingCategory>

#include "kios/KiosWorker.h"

// Keeps the kiosk's state on the GUI thread and leaves the slow work to a worker on its own
// thread, reached by signals both ways. A press sets Busy and asks for a ticket; the answer leads
// to Showing or Unprinted, or through settle() to the state that server and printer allow. A timer
// asks for the tenants and the printer in between, and its answers also bring the kiosk out of
// Starting, ServerDown and PrinterBlocked.
Q_LOGGING_CATEGORY(lcKios, "adminloket.kios", QtWarningMsg)

KiosFlow::KiosFlow(ServiceOnClient& service, const KiosSettings& settings, KiosTiming timing,
                   PrinterTimeouts timeouts)
    : m_settings(settings),
      m_timing(timing),
      m_worker(new KiosWorker(service, settings, timeouts)) {
    // Signals between threads are queued with copies of their arguments, for which Qt must know
    // these types.
    qRegisterMetaType<QList<ZoneTenant>>();
    qRegisterMetaType<QueueTicket>();
    qRegisterMetaType<PrinterState>();
    m_worker->moveToThread(&m_thread);
    // The worker has no parent, since an object with one cannot be moved to another thread; it is
    // deleted when its thread ends.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &KiosFlow::requestIssue, m_worker, &KiosWorker::issue);
    connect(this, &KiosFlow::requestRefresh, m_worker, &KiosWorker::refresh);
    connect(m_worker, &KiosWorker::refreshed, this, &KiosFlow::onRefreshed);
    connect(m_worker, &KiosWorker::notIssued, this, &KiosFlow::onNotIssued);
    connect(m_worker, &KiosWorker::issued, this, &KiosFlow::onIssued);
    m_thread.start();

    m_refreshTimer.setInterval(m_timing.refreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &KiosFlow::refresh);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(m_timing.showMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        // The number may have been acknowledged by now, so the state is checked before it is
        // changed.
        if (m_state == State::Showing) {
            m_sinceTicket.start();
            setState(State::Ready);
        }
        refresh();
    });
}

KiosFlow::~KiosFlow() {
    m_thread.quit();
    // Waits until the worker has finished what it is doing, so that it does not use the service
    // after the flow is gone.
    m_thread.wait();
}

void KiosFlow::start() {
    refresh();
    m_refreshTimer.start();
}

void KiosFlow::refresh() {
    // One refresh in flight at a time, none while a ticket is being issued.
    if (m_refreshing || m_state == State::Busy) {
        return;
    }
    // Cleared in onRefreshed(), so every request needs its answer, also a failed one, or no
    // further refresh is sent.
    m_refreshing = true;
    emit requestRefresh(m_settings.tenantIds);
}

void KiosFlow::press(const QString& tenantId, bool autoRepeat) {
    if (autoRepeat || m_state != State::Ready) {
        return;
    }
    // The clock is invalid until the first ticket, so the first press is not held back. With 800
    // ms, a press 500 ms after the number left the screen is ignored and one after 900 ms counts.
    if (m_sinceTicket.isValid() && m_sinceTicket.elapsed() < m_timing.guardMs) {
        return;
    }
    // Set before the request goes out: a second press finds the state no longer Ready and issues
    // nothing.
    setState(State::Busy);
    emit requestIssue(tenantId);
}

void KiosFlow::acknowledge() {
    if (m_state != State::Unprinted && m_state != State::Showing) {
        return;
    }
    m_showTimer.stop();
    m_sinceTicket.start();
    setState(State::Ready);
    refresh();
}

void KiosFlow::onRefreshed(bool serverUp, const QList<ZoneTenant>& tenants, PrinterState printer,
                           const QString& why, const QString& fault) {
    m_refreshing = false;
    m_printer = printer;
    noteServer(serverUp, why, fault);
    if (serverUp) {
        // Warns when the count changes, not at each refresh: with three ids and two tenants
        // listed, the second answer finds two already in m_tenants and stays quiet.
        if (tenants.size() < m_settings.tenantIds.size() && tenants.size() != m_tenants.size()) {
            qCWarning(lcKios) << "of the tenants" << m_settings.tenantIds << "the server lists"
                              << tenants.size()
                              << "(an id it does not know, or one this kiosk may not reach)";
        }
        m_tenants = tenants;
        emit tenantsChanged();
    }
    // A number on screen stays there; the buttons behind it are brought up to date.
    if (m_state == State::Showing || m_state == State::Unprinted || m_state == State::Busy) {
        // Busy is left alone too: an answer to a refresh sent before the press could otherwise set
        // Ready and let a second press through while the first is in flight.
        return;
    }
    settle(serverUp);
}

void KiosFlow::onNotIssued(bool serverUp, PrinterState printer, const QString& why,
                           const QString& fault, bool known) {
    qCInfo(lcKios) << "no ticket issued:" << why;
    m_printer = printer;
    m_pressFailed = !serverUp && known;
    if (!serverUp) {
        noteServer(false, why, fault);
    }
    settle(serverUp);
}

void KiosFlow::noteServer(bool serverUp, const QString& why, const QString& fault) {
    if (serverUp) {
        m_pressFailed = false;
        m_lastFailure.clear();
    } else if (why != m_lastFailure) {
        qCWarning(lcKios).noquote() << "The queue service did not answer:" << why;
        m_lastFailure = why;
    }
    if (fault != m_fault) {
        m_fault = fault;
        emit serviceFaultChanged();
    }
}

void KiosFlow::onIssued(const QueueTicket& ticket, bool printed, PrinterState printer,
                        const QString& printMessage) {
    m_ticket = ticket;
    m_printer = printer;
    m_sinceTicket.start();
    for (ZoneTenant& t : m_tenants) {
        if (t.id == ticket.tenantId) {
            // Counts the new ticket at once, without waiting for a refresh: with 4 waiting before
            // it, the button shows 5.
            t.waiting = ticket.waitingBefore + 1;
        }
    }
    emit tenantsChanged();
    if (printed) {
        setState(State::Showing);
        m_showTimer.start();
    } else {
        qCWarning(lcKios) << "ticket" << ticket.numberText()
                          << "issued, not printed:" << printMessage;
        setState(State::Unprinted);
    }
}

void KiosFlow::settle(bool serverUp) {
    if (!serverUp) {
        setState(State::ServerDown);
    } else if (m_printer != PrinterState::NotConfigured && !canPrint(m_printer)) {
        setState(State::PrinterBlocked);
    } else {
        setState(State::Ready);
    }
}

void KiosFlow::setState(State state) {
    if (state == m_state) {
        return;
    }
    m_state = state;
    emit stateChanged(state);
}
