// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QueueClient;

// What a dialog may ask of the desk that opened it, and nothing more: the queue client with
// the desk's connection discipline, the signed-in operator, the outcome of the server probe,
// the sign-out and the connection settings.
class DeskAccess {
public:
    // Re-reads the configuration and points the client at the service; reports nothing.
    virtual void ServerConnect() = 0;
    // Ends a database operation: the connection is closed.
    virtual void ServerClose() = 0;
    virtual QueueClient& queue() = 0;

    // The signed-in operator's login name and counter number.
    virtual QString operatorName() const = 0;
    virtual QString operatorCounter() const = 0;
    // Signs the operator out, as the logout button does.
    virtual void signOut() = 0;

    // The outcome of the latest reachability probe: 1 after an echo reply, else 0.
    virtual int serverStatus() const = 0;
    virtual void setServerStatus(int status) = 0;
    // A server and port the operator saved into the configuration.
    virtual void connectionSaved(const QString& server, const QString& port) = 0;

protected:
    ~DeskAccess() = default;
};
