// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>
#include <memory>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "support/DeskHarness.h"
#include "support/PrivateServer.h"

// The trial connection that the showing of the main window leaves open may be dead by the
// time the operator signs in: the server was restarted, or it dropped the idle connection.
// The first sign-in still works. Against a private server, which these tests restart.
class TestFirstSignIn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInAfterTheTrialConnectionDied_data();
    void signInAfterTheTrialConnectionDied();

private:
    // One server for both rows. The operator is inserted only once, so those table rows have to
    // outlast the restart in the first data row.
    std::unique_ptr<PrivateServer> m_server;
};

void TestFirstSignIn::initTestCase() {
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(m_server->started(), qPrintable(m_server->log()));
    // The same default operator signs in at the end of each row, so what is inserted here must
    // match what Operator() holds there.
    const Operator op;
    m_server->root().exec(
        QStringLiteral("REPLACE INTO tenant (tenant_id, tenant_nama, tenant_urusan) "
                       "VALUES ('%1', '%2', '%3');"
                       "INSERT INTO user_account (user_name, user_password, user_fullname,"
                       " user_level, user_active, tenant_id, user_loket) "
                       "VALUES ('%4', '%5', '%6', '%7', 1, '%1', '%8')")
            .arg(op.tenant, op.tenantName, op.urusan, op.user, op.password, op.fullName, op.level,
                 op.loket));
}

void TestFirstSignIn::cleanupTestCase() {
    m_server.reset();
}

void TestFirstSignIn::signInAfterTheTrialConnectionDied_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("server restarted") << "restart";
    QTest::newRow("idle connection dropped by wait_timeout") << "wait_timeout";
}

void TestFirstSignIn::signInAfterTheTrialConnectionDied() {
    QFETCH(QString, how);
    const bool idle = how == QLatin1String("wait_timeout");
    if (idle) {
        // A new global timeout counts only for sessions opened later, so it is set before the desk
        // starts and opens its trial connection.
        m_server->root().exec(QStringLiteral("SET GLOBAL wait_timeout = 1"));
    }
    DeskHarness desk;
    desk.folder.writeConfig({{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("port"), QString::number(m_server->port())},
                             {QStringLiteral("user"), TestServer::deskUser()},
                             {QStringLiteral("password"), TestServer::deskPassword()},
                             {QStringLiteral("database"), TestServer::database()}},
                            QStringLiteral("60000"));
    TfMain& w = desk.start();
    QVERIFY2(desk.boxes.count() == 0, qPrintable(desk.boxes.texts()));
    // The trial connection must be open at this point, or there would be nothing to lose and the
    // row would prove nothing.
    QVERIFY(desk.dm().fd.connected());

    if (idle) {
        // Waits 2.5 s against a timeout of 1 s, so the server has dropped the idle connection. The
        // default is put back before the sign-in, whose new session then gets the normal timeout.
        QTest::qWait(2500);
        m_server->root().exec(QStringLiteral("SET GLOBAL wait_timeout = DEFAULT"));
    } else {
        // A restart ends all sessions on the server, the trial connection among them.
        QVERIFY2(m_server->restart(), qPrintable(m_server->log()));
    }

    desk.signIn(Operator());
    // No box may appear: the operator must not notice that the old connection was dead.
    QVERIFY2(desk.boxes.count() == 0, qPrintable(desk.boxes.texts()));
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    QVERIFY(!desk.dm().fd.connected());
}

QTEST_MAIN(TestFirstSignIn)
#include "tst_firstsignin.moc"
