// SPDX-License-Identifier: GPL-3.0-or-later
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "data/ServerProbe.h"
#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/IcmpClient.h"
#include "platform/widgets/MessageBox.h"
#include "support/DeskHarness.h"
#include "support/NetNamespace.h"
#include "support/TestSupport.h"

namespace {

// A MariaDB server of its own, started by scripts/testdb in the test's network namespace.
class NamespaceServer {
public:
    NamespaceServer() {
        m_started = QProcess::execute(QStringLiteral(DESK_SOURCE_DIR "/scripts/testdb"),
                                      {QStringLiteral("start"), m_dir.path()}) == 0;
        QFile file(m_dir.filePath(QStringLiteral("port")));
        if (m_started && file.open(QIODevice::ReadOnly)) {
            m_port = file.readAll().trimmed();
        }
    }
    ~NamespaceServer() {
        QProcess::execute(QStringLiteral(DESK_SOURCE_DIR "/scripts/testdb"),
                          {QStringLiteral("stop"), m_dir.path()});
    }
    NamespaceServer(const NamespaceServer&) = delete;
    NamespaceServer& operator=(const NamespaceServer&) = delete;

    bool started() const { return !m_port.isEmpty(); }
    QString port() const { return QString::fromLatin1(m_port); }

private:
    QTemporaryDir m_dir;
    bool m_started = false;
    QByteArray m_port;
};

// ProbeServer's verdict in a child process that runs as nobody:nogroup, as the installed
// desk does; -1 when the child could not drop its privileges.
int statusAsNobody(const QString& host, const QString& port) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(255);
        }
        IcmpClient client;
        int status = 7;
        ProbeServer(host, port, client, status);
        ::_exit(status);
    }
    int result = 0;
    ::waitpid(child, &result, 0);
    return WIFEXITED(result) && WEXITSTATUS(result) != 255 ? WEXITSTATUS(result) : -1;
}

}  // namespace

// The start-up probe against a real database server whose host drops echo.
class TestServerProbe : public QObject {
    Q_OBJECT

private slots:
    void serverThatDropsEcho();
    void unresolvableName();
};

void TestServerProbe::serverThatDropsEcho() {
    if (!NetNamespace::inside()) {
        // No ICMP datagram sockets for anybody: the unprivileged run has only the port.
        NetNamespace::rerun({.answerEcho = false});
        return;
    }
    const NamespaceServer server;
    QVERIFY2(server.started(), "the database server did not start in the namespace");
    BoxRecorder boxes;
    IcmpClient client;

    int status = 0;
    ProbeServer(QStringLiteral("127.0.0.1"), server.port(), client, status);
    QCOMPARE(status, 1);
    QCOMPARE(statusAsNobody(QStringLiteral("127.0.0.1"), server.port()), 1);

    // The same host with nothing on the port: unreachable, and no box.
    status = 1;
    ProbeServer(QStringLiteral("127.0.0.1"), QStringLiteral("1"), client, status);
    QCOMPARE(status, 0);
    QCOMPARE(statusAsNobody(QStringLiteral("127.0.0.1"), QStringLiteral("1")), 0);
    QCOMPARE(boxes.count(), 0);

    // The desk's start: no "cannot connect" box and no settings dialog; the trial connection
    // is open.
    DeskFolder folder;
    folder.writeConfig({{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("port"), server.port()},
                        {QStringLiteral("user"), QStringLiteral("adminloket")},
                        {QStringLiteral("password"), QStringLiteral("desk-test-password")},
                        {QStringLiteral("database"), QStringLiteral("antrian")}},
                       QStringLiteral("60000"));
    QDir::setCurrent(folder.path());
    bool dialogOpened = false;
    DeskHarness::whenDialogOpens([&](QWidget&) { dialogOpened = true; });
    Tdm dm;
    TfMain w(dm);
    w.showAtStartup();
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts()));
    QVERIFY(!dialogOpened);
    QCOMPARE(w.state().ServerStatus, 1);
    QVERIFY(dm.fd.connected());
}

// A name that cannot be resolved keeps the box and the earlier verdict.
void TestServerProbe::unresolvableName() {
    if (!NetNamespace::inside()) {
        NetNamespace::rerun({});
        return;
    }
    BoxRecorder boxes;
    IcmpClient client;
    int status = 1;
    ProbeServer(QStringLiteral("no-such-host.invalid"), QStringLiteral("3306"), client, status);
    QCOMPARE(status, 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.boxes.first().kind, MessageBox::Kind::Plain);
    QVERIFY2(boxes.boxes.first().text.startsWith(QStringLiteral("Error saat ping: ")) &&
                 boxes.boxes.first().text.contains(QStringLiteral("no-such-host.invalid")),
             qPrintable(boxes.texts()));
}

QTEST_MAIN(TestServerProbe)
#include "tst_serverprobe.moc"
