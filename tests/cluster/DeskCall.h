// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QueueClient;

// What one desk or kiosk operation got back: the columns the test looks at, as text, or the
// error with its code.
struct DeskReply {
    bool ok = false;
    unsigned error = 0;
    QString message;
    QList<QStringList> rows;
    // Sent again after an answer without an error code: an earlier attempt may have landed too
    // (a call is then recorded once more, as a recall).
    bool unsure = false;
};

// The database account a connection signs in with.
struct DeskAccount {
    QByteArray user;
    QByteArray password;
};
// The desks' EXECUTE-only account of the test servers.
DeskAccount deskAccount();

// One operation the way a counter PC or a kiosk makes it: through the queue client, on a new
// TCP connection to the cluster's port, closed at its end, with the client's resend rules
// (a kiosk's issue only after a deadlock). `operation` makes its calls and returns the rows
// the test looks at. The addresses are tried in turn while a connection attempt fails, as
// the client library does with every address of a server name. Safe to use from many threads
// at once.
using DeskOperation = std::function<QList<QStringList>(QueueClient&)>;
DeskReply deskCall(const QList<QByteArray>& addresses, const DeskOperation& operation,
                   const DeskAccount& account = deskAccount());

// The operations the cluster's desks and kiosks make, as rows.
// The check: one row (sisa_antrian, ar_id) while visitors wait, none otherwise.
DeskOperation checkOf(const QString& tenant);
// A call of the ticket to the counter: no rows; only whether it failed counts.
DeskOperation callOf(const QString& ticketId, const QString& loket);
// The called list: a row (ar_id, ar_nomorurut) for each ticket.
DeskOperation calledOf(const QString& tenant);
// A kiosk's issue: one row (ar_id, ar_nomorurut).
DeskOperation issueOf(const QString& tenant);
