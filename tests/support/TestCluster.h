// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct st_mysql;

// The private three-node Galera cluster of the test run (scripts/testcluster). Node n
// (1 to 3) listens on 127.0.0.n, every node on the same port; root reaches a node through its
// socket for setting up and inspecting data. Desks connect over TCP with the desk account of
// TestServer.
class TestCluster {
public:
    static constexpr int nodeCount = 3;

    static QString dir();
    static int port();
    static QString address(int node) { return QStringLiteral("127.0.0.%1").arg(node); }
    static QString socket(int node);

    // Kills node n as a crash would; returns once the process is gone.
    static void kill(int node);
    // Starts node n again; true once it has caught up with the others and serves clients.
    // Runs the event loop meanwhile.
    static bool resume(int node);
    // The number of nodes in the cluster's primary component, as node n sees it (0 when
    // node n does not answer).
    static int clusterSize(int node);

    // A root session on node n. Fails the test when the node does not answer. Its reads see
    // every write the cluster committed before them, wherever it was made.
    explicit TestCluster(int node);
    ~TestCluster();
    TestCluster(const TestCluster&) = delete;
    TestCluster& operator=(const TestCluster&) = delete;

    // Runs one or more statements; fails the test on an error. Returns the rows of the
    // first result set, each column as text (NULL as an empty string).
    QList<QStringList> query(const QString& sql);
    QString value(const QString& sql);
    void exec(const QString& sql) { query(sql); }

private:
    st_mysql* m_mysql = nullptr;
};
