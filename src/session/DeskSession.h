// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "queue/QueueClient.h"

class Tdm;

// The state of the desk, under the names the desk gives it. Only the session writes it;
// others read it through DeskSession::state().
struct DeskState {
    // Operator identity: written by every sign-in that gets an answer, kept by logout.
    QString user_username;
    QString user_tenant;
    QString user_loket;
    // "LI" while an operator is signed in, "LO" otherwise.
    QString LoginState;

    // Queue state of the last check.
    int SisaAntrian = 0;
    QString antrianId;
    int CheckCounter = 0;

    // Connection settings, as the last ServerConnect read them.
    QString iniServerName;
    QString iniPort;
    QString iniUsername;
    QString iniPassword;
    QString iniDatabase;
    int queueInterval = 0;
    // Why the settings the last ServerConnect read cannot be used at all, empty when they can.
    QString settingsProblem;
    // Whether that is only a missing server, which the connection settings can mend.
    bool settingsNameNoServer = false;
    // 1 after the last probe got an echo reply, else 0.
    int ServerStatus = 0;
};

// What the session tells the window, as it happens. A box the window shows from here opens
// while the operation is still open, and an error thrown from here ends the operation as
// the service's own error would.
class DeskObserver {
public:
    // ServerConnect read a valid [queue] interval, in milliseconds.
    virtual void intervalRead(int interval) = 0;
    // A sign-in got an answer: the operator found, or an empty one when none was.
    virtual void operatorRead(const QueueOperator& op) = 0;
    // The sign-in could not ask the service; `why` is the error's message.
    virtual void signInFailed(const QString& why) = 0;
    // A check got an answer, written into the state already; nothing when nobody waits.
    virtual void queueChecked(const std::optional<QueueState>& queue) = 0;
    virtual void checkFailed(const QString& why) = 0;
    // A call was asked for while no ticket was ready at the last check.
    virtual void nothingToCall() = 0;
    virtual void callFailed(const QString& why) = 0;

protected:
    ~DeskObserver() = default;
};

// The desk without its window: the state, the settings, the sign-in, the check, the call
// and the recall list on the queue client. Everything runs on the GUI thread and blocks
// while the service answers, as the desk always has: its poll ticks also inside the modal
// loops of its dialogs and boxes.
//
// Every operation re-reads the settings (ServerConnect) and runs inside a QueueOperation,
// which closes the connection when it ends, on every path.
class DeskSession {
public:
    enum class SignIn {
        Failed,    // the service could not be asked (the observer has been told why)
        Refused,   // no active counter account of that name and password
        Accepted,  // the operator is known; the window marks the sign-in (SuksesLogin)
    };

    DeskSession(Tdm& dataModule, DeskObserver& observer);
    DeskSession(const DeskSession&) = delete;
    DeskSession& operator=(const DeskSession&) = delete;

    const DeskState& state() const { return m_state; }

    // Re-reads the settings (DeskSettings) into the state and points the client at the
    // service; the poll's interval goes to the observer. Reports nothing: a broken
    // configuration shows up as the failure of the operation's own call.
    void ServerConnect();
    // One operation: the settings read again, then calls on one connection, closed when the
    // returned operation ends.
    QueueOperation operation();
    // A trial connection to the service as configured, left open for the sign-in; a failure
    // is left for the sign-in to report.
    void tryConnection();
    // Points the client at this server and port and tries a connection, left open; throws
    // when the server cannot be reached.
    void tryServer(const QString& server, const QString& port);

    // login_cek with this name and password; the operator's identity is written from the
    // answer, also when none was found.
    SignIn signIn(const QString& user, const QString& password);
    // The operator is signed in ("LI").
    void markSignedIn();
    // The operator is signed out ("LO"): the queue figures and the check count start again;
    // the identity stays.
    void markSignedOut();

    // The tenant's queue: the state written, the observer told.
    void check();
    // One more check by the poll; returns the count.
    int countCheck() { return ++m_state.CheckCounter; }
    // Calls the ticket ready at the last check to the operator's counter.
    void call();
    // The tenant's tickets called today, for the recall dialog; throws the service's error.
    QList<CalledTicket> calledTickets();

    void setServerStatus(int status) { m_state.ServerStatus = status; }
    // A server and port the operator saved into the configuration.
    void connectionSaved(const QString& server, const QString& port);

private:
    QueueClient m_queue;
    DeskObserver& m_observer;
    DeskState m_state;
};
