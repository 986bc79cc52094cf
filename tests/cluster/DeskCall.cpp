// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeskCall.h"

#include <errmsg.h>

#include "data/DbError.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"
#include "support/TestCluster.h"
#include "support/TestServer.h"

// Runs one queue client operation against a list of addresses and turns its outcome, rows or
// exception, into a DeskReply. The factories at the end only build operations; nothing reaches a
// server until deskCall() runs one with a client of its own. They capture their arguments by
// value, so an operation may outlive the strings it was made from.
DeskAccount deskAccount() {
    return {TestServer::deskUser().toUtf8(), TestServer::deskPassword().toUtf8()};
}

DeskReply deskCall(const QList<QByteArray>& addresses, const DeskOperation& operation,
                   const DeskAccount& account) {
    // The system's client library, as the installed desk loads it.
    QueueConnection q(QStringLiteral("libmariadb.so.3"));
    ConnectionSettings settings = TestServer::connection(
        QString::fromUtf8(account.user), QString::fromUtf8(account.password), TestCluster::port());
    settings.tls = QStringLiteral("off");
    DeskReply reply;
    for (const QByteArray& address : addresses) {
        settings.server = QString::fromLatin1(address);
        q.client().apply(settings);
        // Lives for one attempt: it is destroyed before the next address is applied.
        QueueOperation op(q.client());
        try {
            reply.rows = operation(q.client());
            reply.ok = true;
            // An earlier address may have left its error and message in the reply.
            reply.error = 0;
            reply.message.clear();
            reply.unsure = q.client().lastCallMayHaveRepeated();
            return reply;
        } catch (const DbError& e) {
            reply.error = e.code();
            reply.message = e.message();
            reply.unsure = q.client().lastCallMayHaveRepeated();
        } catch (const DeskError& e) {
            // No database code comes with this error, so `ok` alone tells it from success. It ends
            // the attempts whatever addresses are left.
            reply.error = 0;
            reply.message = e.message();
            return reply;
        }
        // Only a failure to connect moves on to the next address. After any other error the
        // operation may have reached a server, and running it again elsewhere could do it twice.
        if (q.client().connected() ||
            (reply.error != CR_CONNECTION_ERROR && reply.error != CR_CONN_HOST_ERROR)) {
            return reply;
        }
    }
    // No address could be connected to: the reply holds the last one's error. An empty list ends
    // here too, with `ok` false and no message.
    return reply;
}

DeskOperation checkOf(const QString& tenant) {
    return [tenant](QueueClient& client) {
        QList<QStringList> rows;
        // No state is still a success: `ok` is true and the rows are empty.
        if (const std::optional<QueueState> state = client.check(tenant)) {
            rows << QStringList{state->waitingText, state->readyId};
        }
        return rows;
    };
}

DeskOperation callOf(const QString& ticketId, const QString& loket) {
    return [ticketId, loket](QueueClient& client) {
        client.call(ticketId, loket);
        return QList<QStringList>{};
    };
}

DeskOperation calledOf(const QString& tenant) {
    return [tenant](QueueClient& client) {
        QList<QStringList> rows;
        for (const CalledTicket& ticket : client.called(tenant)) {
            rows << QStringList{ticket.id, ticket.number};
        }
        return rows;
    };
}

DeskOperation issueOf(const QString& tenant) {
    return [tenant](QueueClient& client) {
        const QueueTicket ticket = client.issue(tenant);
        return QList<QStringList>{{ticket.id, QString::number(ticket.number)}};
    };
}
