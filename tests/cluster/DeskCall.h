// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What one desk operation got back: the first result set as text, or the error.
struct DeskReply {
    bool ok = false;
    unsigned error = 0;
    QString message;
    QList<QStringList> rows;
    // Sent again after an answer without an error code: an earlier attempt may have landed too
    // (a call is then recorded once more, as a recall).
    bool unsure = false;
};

// Which failed calls deskCall sends again: those the desk sends again, or only deadlocks (a
// kiosk, whose ticket issue must not be repeated when it may have landed).
enum class Resend { AsTheDesk, DeadlocksOnly };

// The database account a connection signs in with.
struct DeskAccount {
    QByteArray user;
    QByteArray password;
};
// The desks' EXECUTE-only account of the test servers.
DeskAccount deskAccount();

// One desk operation the way a counter PC makes it: a new TCP connection to the cluster's
// port with the desk's timeouts, one CALL whose values are string literals, the first result
// set read, the connection closed. A call whose sending failed is sent again on a new
// connection when the desk would send it again (DbQuery::sentAgainAfter), or on a deadlock only
// (Resend::DeadlocksOnly). The addresses are tried in turn while a connection attempt fails, as
// the client library does with every address of a server name. Safe to use from many threads
// at once.
DeskReply deskCall(const QList<QByteArray>& addresses, const QString& procedure,
                   const QStringList& args, const DeskAccount& account = deskAccount(),
                   Resend resend = Resend::AsTheDesk);
inline DeskReply deskCall(const QByteArray& address, const QString& procedure,
                          const QStringList& args) {
    return deskCall(QList<QByteArray>{address}, procedure, args);
}
