// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DeskSession.h"

#include "data/Tdm.h"
#include "platform/errors/DeskError.h"
#include "session/DeskSettings.h"

// The client works on the data module's own connection and query, held by reference, so the data
// module and the observer must outlive the session.
DeskSession::DeskSession(Tdm& dataModule, DeskObserver& observer)
    : m_queue(dataModule.fd, dataModule.zq1), m_observer(observer) {}

void DeskSession::ServerConnect() {
    try {
        DeskSettings settings = DeskSettings::read();
        const ConnectionSettings& connection = settings.connection;
        // Filled before settings.apply is looked at, so a problem or a missing server shows in the
        // state even when nothing is applied.
        m_state.iniServerName = connection.server;
        m_state.iniUsername = connection.user;
        m_state.iniPassword = connection.password;
        m_state.iniDatabase = connection.database;
        m_state.iniPort = connection.port;
        m_state.settingsProblem = connection.problem;
        m_state.settingsNameNoServer = connection.serverMissing;
        // Every valid setting is applied: a mistyped interval must not leave the connection
        // pointed at the server of an earlier pass, or at the built-in host; it only keeps
        // the poll's interval.
        if (settings.apply) {
            m_queue.apply(connection);
            // Only after apply(): `connection` refers to these same settings, and wiping first
            // would hand the client a wiped password.
            settings.connection.wipePassword();
            if (settings.interval) {
                m_state.queueInterval = *settings.interval;
                m_observer.intervalRead(m_state.queueInterval);
            }
        }
    } catch (const std::exception&) {
        // A broken configuration shows up as the failure of the operation's own call.
    }
}

QueueOperation DeskSession::operation() {
    ServerConnect();
    // Built directly in the caller's object, since the type cannot be copied; the connection
    // closes when the caller's scope ends, not here.
    return QueueOperation(m_queue);
}

void DeskSession::tryConnection() {
    try {
        m_queue.tryConnection();
    } catch (const std::exception&) {
        // The operator learns of it when the sign-in fails.
    }
}

// Leaves the state alone. The next operation applies the configured settings again when they are
// valid, so a server that was not saved serves the trial only.
void DeskSession::tryServer(const QString& server, const QString& port) {
    m_queue.pointAt(server, port);
    m_queue.tryConnection();
}

void DeskSession::connectionSaved(const QString& server, const QString& port) {
    m_state.iniServerName = server;
    m_state.iniPort = port;
}

DeskSession::SignIn DeskSession::signIn(const QString& user, const QString& password) {
    bool found = false;
    {
        const QueueOperation queue = operation();
        try {
            const std::optional<QueueOperator> answer = queue->signIn(user, password);
            found = answer.has_value();
            // Without a row every column reads as empty, and so does the operator.
            const QueueOperator op = answer.value_or(QueueOperator{});
            // Told before the state is written: if the observer throws, the earlier identity stays
            // and the sign-in ends as Failed.
            m_observer.operatorRead(op);
            m_state.user_username = op.userName;
            m_state.user_tenant = op.tenantId;
            m_state.user_loket = op.loket;
        } catch (const std::exception& e) {
            m_observer.signInFailed(errorMessage(e));
            return SignIn::Failed;
        }
    }
    return found ? SignIn::Accepted : SignIn::Refused;
}

void DeskSession::markSignedIn() {
    m_state.LoginState = QStringLiteral("LI");
}

void DeskSession::markSignedOut() {
    m_state.LoginState = QStringLiteral("LO");
    // antrianId keeps its value; the zero here is what stops call() from sending it.
    m_state.SisaAntrian = 0;
    m_state.CheckCounter = 0;
}

void DeskSession::check() {
    const QueueOperation queue = operation();
    try {
        const std::optional<QueueState> answer = queue->check(m_state.user_tenant);
        if (answer) {
            m_state.SisaAntrian = answer->waiting;
            m_state.antrianId = answer->readyId;
        } else {
            m_state.SisaAntrian = 0;
            m_state.antrianId.clear();
        }
        // The state is written first, so the observer finds the new figures there. When the
        // service's check fails, the earlier figures remain and call() works from them.
        m_observer.queueChecked(answer);
    } catch (const std::exception& e) {
        m_observer.checkFailed(errorMessage(e));
    }
}

void DeskSession::call() {
    // Tested before operation(), so no settings are read and no connection opens. A call leaves
    // the figures unchanged: with 3 waiting, a second call before the next check sends the same
    // ticket again, as a recall.
    if (m_state.SisaAntrian == 0) {
        m_observer.nothingToCall();
        return;
    }
    const QueueOperation queue = operation();
    try {
        queue->call(m_state.antrianId, m_state.user_loket);
    } catch (const std::exception& e) {
        m_observer.callFailed(errorMessage(e));
    }
}

QList<CalledTicket> DeskSession::calledTickets() {
    const QueueOperation queue = operation();
    return queue->called(m_state.user_tenant);
}
