// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestCluster.h"

#include <mysql.h>

#include <QFile>
#include <QProcess>
#include <QtTest>

#include "support/TestServer.h"
#include "support/TextRows.h"

namespace {
// Drives a local database cluster for tests in two ways: the script stops and starts nodes, and
// SQL runs in a root session on one node's socket. An object owns a single session from
// constructor to destructor, while the static functions need no object. dir() is the base of it
// all: the port file and the node sockets are found under it, and the script gets it as its last
// argument. clusterSize() opens and closes a session of its own, so it can be asked about a node
// that may be down.
const QString script = QStringLiteral(DESK_SOURCE_DIR "/scripts/testcluster");

// On success the caller owns the session and must close it. On failure the handle is already
// closed and the result is null, so the two callers can differ: clusterSize() turns that into 0,
// the constructor ends the test.
st_mysql* connectRoot(int node, QByteArray* error = nullptr) {
    st_mysql* mysql = mysql_init(nullptr);
    const QByteArray sock = TestCluster::socket(node).toLocal8Bit();
    const QByteArray db = TestServer::database().toUtf8();
    // CLIENT_MULTI_STATEMENTS is what lets query() send several statements in one string.
    if (!mysql_real_connect(mysql, nullptr, "root", nullptr, db.constData(), 0, sock.constData(),
                            CLIENT_MULTI_STATEMENTS)) {
        // The text belongs to the handle, so it is copied before mysql_close() frees it.
        if (error) {
            *error = mysql_error(mysql);
        }
        mysql_close(mysql);
        return nullptr;
    }
    mysql_set_character_set(mysql, "utf8mb4");
    // Reads wait until this node has applied every write the cluster committed before them.
    mysql_query(mysql, "SET SESSION wsrep_sync_wait = 1");
    return mysql;
}
}  // namespace

QString TestCluster::dir() {
    const QByteArray env = qgetenv("DESK_TEST_CLUSTER_DIR");
    // An empty variable counts as unset, and the folder fixed at build time is used.
    return env.isEmpty() ? QStringLiteral(DESK_TEST_CLUSTER_DIR) : QString::fromLocal8Bit(env);
}

int TestCluster::port() {
    QFile f(dir() + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("the test cluster is not running (no %s)", qPrintable(f.fileName()));
    }
    return f.readAll().trimmed().toInt();
}

QString TestCluster::socket(int node) {
    return dir() + QStringLiteral("/node%1/mysqld.sock").arg(node);
}

void TestCluster::kill(int node) {
    QProcess::execute(script, {QStringLiteral("kill"), QString::number(node), dir()});
}

bool TestCluster::resume(int node) {
    // Events go on while the node rejoins, so that a desk under test keeps polling.
    QProcess process;
    process.start(script, {QStringLiteral("resume"), QString::number(node), dir()});
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 120000)) {
        // After 120000 ms (two minutes) the script is stopped and waited for, so that the QProcess
        // is not destroyed while its child still runs.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so both are checked.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int TestCluster::clusterSize(int node) {
    st_mysql* mysql = connectRoot(node);
    if (!mysql) {
        return 0;
    }
    int size = 0;
    if (mysql_query(mysql,
                    "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                    "WHERE VARIABLE_NAME = 'WSREP_CLUSTER_SIZE'") == 0) {
        if (MYSQL_RES* res = mysql_store_result(mysql)) {
            if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0]) {
                size = QByteArray(row[0]).toInt();
            }
            mysql_free_result(res);
        }
    }
    mysql_close(mysql);
    return size;
}

TestCluster::TestCluster(int node) {
    QByteArray error;
    m_mysql = connectRoot(node, &error);
    if (!m_mysql) {
        qFatal("cannot reach node %d of the test cluster: %s", node, error.constData());
    }
}

TestCluster::~TestCluster() {
    mysql_close(m_mysql);
}

QList<QStringList> TestCluster::query(const QString& sql) {
    QList<QStringList> rows;
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0) {
        qFatal("test SQL failed: %s\n%s", mysql_error(m_mysql), text.left(400).constData());
    }
    bool first = true;
    int next = 0;
    // Every result must be taken, even those that are not returned: the connection accepts no new
    // command while results are pending.
    do {
        MYSQL_RES* res = mysql_store_result(m_mysql);
        if (res) {
            const QList<QStringList> set = textRows(res);
            if (first) {
                rows = set;
            }
            // Only a statement with a result set clears this. "INSERT ...; SELECT 1" therefore
            // returns the row of the SELECT.
            first = false;
            mysql_free_result(res);
        } else if (mysql_field_count(m_mysql) != 0) {
            // No result set is normal for a statement without columns. With columns, it means that
            // the rows could not be fetched.
            qFatal("test SQL failed: %s", mysql_error(m_mysql));
        }
        next = mysql_next_result(m_mysql);
        // 0 means another result follows, -1 that there are no more, and a positive value that a
        // later statement failed.
        if (next > 0) {
            qFatal("test SQL failed: %s\n%s", mysql_error(m_mysql), text.left(400).constData());
        }
    } while (next == 0);
    return rows;
}

QString TestCluster::value(const QString& sql) {
    const auto rows = query(sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}
