// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "support/AccountScript.h"

struct st_mysql;

// What one statement gave back: the first result set as text (NULL as a null QString) and
// how many result sets came, or the server's error.
struct SqlResult {
    bool ok = false;
    unsigned error = 0;
    QString message;
    QStringList columns;
    QList<QStringList> rows;
    int resultSets = 0;
};

// One connection to the test server, for testing the procedures themselves under any
// account, with their raw rows and errors. call() sends a server-side prepared
// "CALL name(?, ...)" with every parameter bound as a string, reads the first result set and
// drains the rest. That is not how the programs call them: they go through QueueClient
// (src/queue), which sends each value as a hex literal; tests of that path use the client.
class SqlSession {
public:
    // The desk account over TCP, as a counter PC connects.
    static SqlSession desk();
    // Any account over TCP.
    static SqlSession tcp(const QString& user, const QString& password);
    // root through the socket, for calls the desk account may not make.
    static SqlSession root();

    SqlSession(SqlSession&& other) noexcept;
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;
    SqlSession& operator=(SqlSession&&) = delete;

    bool connected() const { return m_connected; }
    QString connectError() const { return m_connectError; }

    SqlResult call(const QString& procedure, const QStringList& args);
    // Plain text query, for statements outside the procedures.
    SqlResult query(const QString& sql);

private:
    explicit SqlSession(st_mysql* mysql);

    st_mysql* m_mysql = nullptr;
    bool m_connected = false;
    QString m_connectError;
};

// Puts a tenant of the test's own in place with none of its accounts, tickets or calls.
class TestServer;
void resetTenant(TestServer& root, const QString& id, const QString& name = QString(),
                 const QString& urusan = QString());
