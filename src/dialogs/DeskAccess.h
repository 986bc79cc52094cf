// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "queue/QueueClient.h"

// What a dialog may ask of the desk that opened it, and nothing more: operations on the
// queue service with the desk's settings, the signed-in operator, the outcome of the server
// probe, the sign-out and the connection settings.
class DeskAccess {
public:
    // One operation on the queue service: the configuration read again and the client
    // pointed at the service (reporting nothing), then calls on one connection, closed when
    // the returned operation ends.
    virtual QueueOperation operation() = 0;
    // Points the client at this server and port and tries a connection, which stays open;
    // throws when the server cannot be reached.
    virtual void tryServer(const QString& server, const QString& port) = 0;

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
