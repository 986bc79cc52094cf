// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/Timer.h"
#include "support/DeskHarness.h"
#include "support/WindowControl.h"

// ServerConnect applies every valid setting of the configuration file to the connection,
// whatever else in the file is wrong: a mistyped interval keeps the timer's interval but must
// not leave the desk pointed at another server than the one it pings.
class TestServerConnect : public QObject {
    Q_OBJECT

private slots:
    void invalidIntervalKeepsTheTimerOnly_data();
    void invalidIntervalKeepsTheTimerOnly();
    void transportSettingsReachTheConnection();
};

namespace {

QMap<QString, QString> serverKeys(const QString& port) {
    return {{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), port},
            {QStringLiteral("user"), TestServer::deskUser()},
            {QStringLiteral("password"), TestServer::deskPassword()},
            {QStringLiteral("database"), TestServer::database()}};
}

}  // namespace

void TestServerConnect::invalidIntervalKeepsTheTimerOnly_data() {
    QTest::addColumn<QString>("interval");
    QTest::newRow("unit") << "3000ms";
    QTest::newRow("empty") << "";
    QTest::newRow("thousands separator") << "3.000";
    QTest::newRow("out of range") << "2147483648";
}

void TestServerConnect::invalidIntervalKeepsTheTimerOnly() {
    QFETCH(QString, interval);
    DeskHarness desk;
    Operator op;
    op.tenant = QStringLiteral("SCONNECT");
    op.user = QStringLiteral("sconnect");
    desk.seed(op);
    // The first pass of the program, with the mistyped interval: the connection still goes
    // to the configured server, not the built-in 127.0.0.1:3030, so the sign-in works.
    desk.folder.writeConfig(serverKeys(QString::number(TestServer::port())), interval);
    TfMain& w = desk.start();
    QCOMPARE(control<Timer>(w, "tmrQueue")->interval(), 1000);
    QCOMPARE(w.state().queueInterval, 0);
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), QString::number(TestServer::port()));
    desk.signIn(op);
    QVERIFY2(w.state().LoginState == QLatin1String("LI"), qPrintable(desk.boxes.texts()));

    // A valid interval, then a mistyped one with another port: the port changes, the
    // interval stays.
    desk.folder.writeConfig(serverKeys(QString::number(TestServer::port())),
                            QStringLiteral("4000"));
    w.session().ServerConnect();
    QCOMPARE(control<Timer>(w, "tmrQueue")->interval(), 4000);
    desk.folder.writeConfig(serverKeys(QStringLiteral("1")), interval);
    w.session().ServerConnect();
    QCOMPARE(control<Timer>(w, "tmrQueue")->interval(), 4000);
    QCOMPARE(w.state().queueInterval, 4000);
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), QStringLiteral("1"));
}

void TestServerConnect::transportSettingsReachTheConnection() {
    DeskHarness desk;
    TfMain& w = desk.window();
    auto keys = serverKeys(QString::number(TestServer::port()));
    keys.insert(QStringLiteral("tls"), QStringLiteral("require"));
    keys.insert(QStringLiteral("tls_ca"), QStringLiteral("/etc/adminloket/ca.pem"));
    desk.folder.writeConfig(keys, QStringLiteral("5000"));
    w.session().ServerConnect();
    QCOMPARE(desk.dm().fd.param(QStringLiteral("TLS")), QStringLiteral("require"));
    QCOMPARE(desk.dm().fd.param(QStringLiteral("TLS_CA")),
             QStringLiteral("/etc/adminloket/ca.pem"));
    // Keys taken out again: absent means the defaults.
    desk.folder.writeConfig(serverKeys(QString::number(TestServer::port())),
                            QStringLiteral("5000"));
    w.session().ServerConnect();
    QVERIFY(!desk.dm().fd.hasParam(QStringLiteral("TLS")));
    QVERIFY(!desk.dm().fd.hasParam(QStringLiteral("TLS_CA")));
}

QTEST_MAIN(TestServerConnect)
#include "tst_serverconnect.moc"
