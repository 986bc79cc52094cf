// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "queue/ConnectionSettings.h"

struct st_mysql;

// The private MariaDB server of the test run (scripts/testdb), reached as root through its
// socket for setting up and inspecting data. The desk itself connects over TCP with the
// EXECUTE-only desk account.
class TestServer {
public:
    static QString dir();
    static int port();
    static QString socket();
    static QString deskUser() { return QStringLiteral("adminloket"); }
    static QString deskPassword() { return QStringLiteral("desk-test-password"); }
    static QString database() { return QStringLiteral("antrian"); }
    // How a program reaches the test server over TCP: 127.0.0.1, the port, the database, and
    // the desk account unless another is given; TLS as the settings' default.
    static ConnectionSettings connection(const QString& user = deskUser(),
                                         const QString& password = deskPassword(),
                                         int serverPort = port());

    TestServer();
    // Root on another server of the test's own, through its socket.
    explicit TestServer(const QString& socketPath);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Runs one or more statements; fails the test on an error. Returns the rows of the
    // first result set, each column as text (NULL as an empty string).
    QList<QStringList> query(const QString& sql);
    QString value(const QString& sql);
    void exec(const QString& sql) { query(sql); }

    // The server process: for tests that stop, freeze or restart it.
    static qint64 pid();
    static void freeze();
    static void thaw();
    static void kill();
    static void restart();
    // Up and not frozen.
    static bool running();

private:
    void connect();

    QString m_socket;
    st_mysql* m_mysql = nullptr;
};
