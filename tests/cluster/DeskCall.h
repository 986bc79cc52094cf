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
};

// The database account a connection signs in with.
struct DeskAccount {
    QByteArray user;
    QByteArray password;
};
// The desks' EXECUTE-only account of the test servers.
DeskAccount deskAccount();

// One desk operation the way a counter PC makes it: a new TCP connection to the cluster's
// port with the desk's timeouts, one CALL whose values are string literals (sent again on a
// new connection when the desk would, DbQuery::sentAgainAfter), the first result set read, the
// connection closed. The addresses are tried in turn while a connection attempt fails, as the
// client library does with every address of a server name. Safe to use from many threads at
// once.
DeskReply deskCall(const QList<QByteArray>& addresses, const QString& procedure,
                   const QStringList& args, const DeskAccount& account = deskAccount());
inline DeskReply deskCall(const QByteArray& address, const QString& procedure,
                          const QStringList& args) {
    return deskCall(QList<QByteArray>{address}, procedure, args);
}
