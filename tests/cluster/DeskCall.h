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

// One desk operation the way a counter PC makes it: a new TCP connection to host and the
// cluster's port with the desk account and the desk's timeouts, one CALL whose values are
// string literals, the first result set read, the connection closed. Safe to use from many
// threads at once.
DeskReply deskCall(const QByteArray& host, const QString& procedure, const QStringList& args);
