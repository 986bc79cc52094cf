// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestServer.h"

#include <errmsg.h>
#include <mysql.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QtTest>

#include "support/TextRows.h"

// Gives tests a root session on a private database server, and control over the server's process.
// The session goes through the socket, while the process functions find their target through the
// pid file in dir() and act on it with signals. The two sides meet in query(): a test may kill and
// restart the server while it holds an object, and the next query notices the lost connection and
// opens a new one. Liveness is read from /proc, so this works on Linux only.
QString TestServer::dir() {
    const QByteArray env = qgetenv("DESK_TEST_DB_DIR");
    return env.isEmpty() ? QStringLiteral(DESK_TEST_DB_DIR) : QString::fromLocal8Bit(env);
}

int TestServer::port() {
    QFile f(dir() + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("the test database server is not running (no %s)", qPrintable(f.fileName()));
    }
    return f.readAll().trimmed().toInt();
}

// Only fills in the settings; nothing is connected here.
ConnectionSettings TestServer::connection(const QString& user, const QString& password,
                                          int serverPort) {
    ConnectionSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = QString::number(serverPort);
    s.user = user;
    s.password = password;
    s.database = database();
    return s;
}

QString TestServer::socket() {
    return dir() + QStringLiteral("/mysqld.sock");
}

TestServer::TestServer() : m_socket(socket()) {
    connect();
}

TestServer::TestServer(const QString& socketPath) : m_socket(socketPath) {
    connect();
}

// Serves the constructors and the reconnect in query(). The old handle is closed first, and
// m_socket is kept so that the new session reaches the same server.
void TestServer::connect() {
    if (m_mysql) {
        mysql_close(m_mysql);
    }
    m_mysql = mysql_init(nullptr);
    const QByteArray sock = m_socket.toLocal8Bit();
    const QByteArray db = database().toUtf8();
    if (!mysql_real_connect(m_mysql, nullptr, "root", nullptr, db.constData(), 0, sock.constData(),
                            CLIENT_MULTI_STATEMENTS)) {
        qFatal("cannot reach the test database server: %s", mysql_error(m_mysql));
    }
    mysql_set_character_set(m_mysql, "utf8mb4");
}

TestServer::~TestServer() {
    mysql_close(m_mysql);
}

QList<QStringList> TestServer::query(const QString& sql) {
    QList<QStringList> rows;
    const QByteArray text = sql.toUtf8();
    const QByteArray shown = text.left(400);
    // These two codes mean that the connection is lost, not that the SQL is wrong, so only they
    // lead to a second try.
    if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0 &&
        (mysql_errno(m_mysql) == CR_SERVER_GONE_ERROR || mysql_errno(m_mysql) == CR_SERVER_LOST)) {
        // The server was restarted since: connect again once.
        connect();
        // The whole text is sent again in a new session. Session variables, temporary tables and
        // an open transaction of the old session are gone by then.
        if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0) {
            qFatal("test SQL failed: %s\n%s", mysql_error(m_mysql), shown.constData());
        }
    } else if (mysql_errno(m_mysql) != 0) {
        // Any other error ends the test. After a successful call the error number is 0, so this
        // branch is skipped.
        qFatal("test SQL failed: %s\n%s", mysql_error(m_mysql), shown.constData());
    }
    bool first = true;
    do {
        MYSQL_RES* res = mysql_store_result(m_mysql);
        if (res) {
            if (first) {
                // Only the first set is converted, but later ones are still stored and freed,
                // because the connection must be drained before its next command.
                rows = textRows(res);
                first = false;
            }
            mysql_free_result(res);
        } else if (mysql_field_count(m_mysql) != 0) {
            qFatal("test SQL failed: %s", mysql_error(m_mysql));
        }
        const int next = mysql_next_result(m_mysql);
        if (next > 0) {
            qFatal("test SQL failed: %s\n%s", mysql_error(m_mysql), shown.constData());
        }
        // -1: no more results. Failures, which are positive, have ended the test above.
        if (next != 0) {
            break;
        }
    } while (true);
    return rows;
}

QString TestServer::value(const QString& sql) {
    const auto rows = query(sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

qint64 TestServer::pid() {
    QFile f(dir() + QStringLiteral("/mysqld.pid"));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return f.readAll().trimmed().toLongLong();
}

void TestServer::freeze() {
    ::kill(static_cast<pid_t>(pid()), SIGSTOP);
}

void TestServer::thaw() {
    ::kill(static_cast<pid_t>(pid()), SIGCONT);
}

namespace {
// The process state letter of /proc/PID/stat; 0 when there is no such process.
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A pid of 0 is what pid() gives without a pid file, and it counts as no process.
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    // The line reads like "12 (name) S 1 ...". The name may itself hold spaces or a ')', so the
    // last ')' is the one that ends it, and the state letter stands two characters further on.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 ? text.at(close + 2) : 0;
}

// A killed server that nobody has reaped yet is a zombie: it counts as gone.
bool alive(qint64 pid) {
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}
}  // namespace

bool TestServer::running() {
    const qint64 p = pid();
    // 'T' is the state that SIGSTOP in freeze() leaves the process in, until thaw() continues it.
    return alive(p) && processState(p) != 'T';
}

void TestServer::kill() {
    // Read once, so that the signal and the wait below concern the same process.
    const qint64 p = pid();
    ::kill(static_cast<pid_t>(p), SIGKILL);
    // Waits 200 times 25 ms at most, about 5 seconds, and handles events meanwhile. It then
    // returns even if the process is still there.
    for (int i = 0; i < 200 && alive(p); ++i) {
        QTest::qWait(25);
    }
}

// Blocks until the script has ended, without running the event loop. Objects made earlier stay
// usable, as query() connects again.
void TestServer::restart() {
    // Starts the server again on the same folder and port.
    QProcess::execute(QStringLiteral(DESK_SOURCE_DIR "/scripts/testdb"),
                      {QStringLiteral("resume"), dir()});
}
