// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/TestServer.h"

// A MariaDB server of one test's own (scripts/testdb in a temporary folder, queue service and
// desk account loaded), for what the shared server must not be put through: a hostile
// configuration, a certificate, a restart. Stopped and removed with the object.
class PrivateServer {
public:
    // `options` go to mariadbd; `tls` gives the server a certificate for 127.0.0.1 and
    // localhost signed by a CA of its own (caFile()).
    explicit PrivateServer(const QStringList& options = {}, bool tls = false);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // False when the server did not start; log() then says why.
    bool started() const { return m_port > 0; }
    const QString& log() const { return m_log; }

    int port() const { return m_port; }
    QString dir() const { return m_dir.path() + QStringLiteral("/db"); }
    QString caFile() const { return dir() + QStringLiteral("/tls/ca.pem"); }
    // Root through the socket.
    TestServer& root();

    // Stops the server as its administrator would (SIGTERM, waiting for the end) and starts
    // it again on the same data, port and options.
    bool restart();

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    QString m_log;
    std::unique_ptr<TestServer> m_root;
};
