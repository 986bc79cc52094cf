// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PrivateServer.h"

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

// Drives a database server of its own through this script: start in the constructor, stop in the
// destructor, resume in restart(). What the object knows of the server it reads from files in
// dir(), the port and the process id.
const QString kScript = QStringLiteral(DESK_SOURCE_DIR "/scripts/testdb");

QByteArray run(const QStringList& args, bool* ok) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kScript, args);
    *ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAll();
}

// A missing file reads as empty, which toInt() makes 0: no port, or no process.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// A stopped server that nobody has reaped yet is a zombie: it counts as gone.
bool alive(pid_t pid) {
    // The state letter follows the name in parentheses: in "812 (mariadbd) S" the bracket is at 13
    // and S at 15. The last bracket counts, as a name may contain one.
    const QByteArray stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z';
}

}  // namespace

PrivateServer::PrivateServer(const QStringList& options, bool tls) {
    QStringList args{QStringLiteral("start"), dir()};
    if (tls) {
        args << QStringLiteral("--tls");
    }
    args << options;
    bool ok = false;
    m_log = QString::fromLocal8Bit(run(args, &ok));
    if (ok) {
        m_port = fileText(dir() + QStringLiteral("/port")).toInt();
    }
}

PrivateServer::~PrivateServer() {
    // Root's connection object goes before its server does.
    m_root.reset();
    bool ok = false;
    run({QStringLiteral("stop"), dir()}, &ok);
}

TestServer& PrivateServer::root() {
    if (!m_root) {
        m_root = std::make_unique<TestServer>(dir() + QStringLiteral("/mysqld.sock"));
    }
    return *m_root;
}

bool PrivateServer::restart() {
    const pid_t pid = fileText(dir() + QStringLiteral("/mysqld.pid")).toInt();
    // A pid of 0 would make kill signal this process's own group.
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) {
        return false;
    }
    // Waits at most 600 times 50 ms, 30 seconds.
    for (int i = 0; i < 600 && alive(pid); ++i) {
        QThread::msleep(50);
    }
    bool ok = false;
    m_log = QString::fromLocal8Bit(run({QStringLiteral("resume"), dir()}, &ok));
    return ok;
}
