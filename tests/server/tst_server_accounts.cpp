// SPDX-License-Identifier: GPL-3.0-or-later
// The tenant listing trusts the name a client signed in with only when that name is the
// account the server authenticated. With an anonymous account on the server, a client may
// sign in under any name that has no account of its own: such sessions reach nothing. Adds an
// anonymous account, which changes what every client of the server reaches: a server of its
// own.
#include <QtTest>

#include "SqlSession.h"
#include "support/TestServer.h"

class ServerAccountsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void anonymousLoginReachesNothing_data();
    void anonymousLoginReachesNothing();

private:
    QString m_waiting;
    TestServer m_root;
};

void ServerAccountsTest::initTestCase() {
    resetTenant(m_root, "SRVA1");
    m_root.exec(
        "INSERT INTO user_account (user_name, user_password, user_level, tenant_id, user_loket) "
        "VALUES ('srva_ani', 'Ani-Sandi1', 'admin_loket', 'SRVA1', '1')");
    SqlSession root = SqlSession::root();
    QVERIFY(root.call("antrian_ambil", {"SRVA1"}).ok);
    m_waiting = m_root.value("SELECT ar_id FROM antrian WHERE tenant_id = 'SRVA1'");
    // A name listed as shared whose account was dropped later: its row stays.
    m_root.exec("INSERT IGNORE INTO desk_account_tenant VALUES ('srva_gone', '')");
}

void ServerAccountsTest::cleanupTestCase() {
    m_root.exec(
        "DROP USER IF EXISTS ''@'%', ''@'localhost';"
        "DELETE FROM desk_account_tenant WHERE db_user = 'srva_gone'");
}

void ServerAccountsTest::anonymousLoginReachesNothing_data() {
    QTest::addColumn<QString>("anonymousHost");
    QTest::addColumn<QString>("claimed");

    QTest::newRow("any host, unlisted name") << "%"
                                             << "srva_nobody";
    QTest::newRow("any host, name listed as shared") << "%"
                                                     << "srva_gone";
    QTest::newRow("loopback address") << "127.0.0.1"
                                      << "srva_gone";
}

void ServerAccountsTest::anonymousLoginReachesNothing() {
    QFETCH(QString, anonymousHost);
    QFETCH(QString, claimed);
    const QString account = "''@" + sqlLiteral(anonymousHost);
    m_root.exec(
        "DROP USER IF EXISTS ''@'%', ''@'localhost', ''@'127.0.0.1';"
        "CREATE USER " +
        account +
        " IDENTIFIED BY 'anonymous-password';"
        "GRANT EXECUTE ON " +
        TestServer::database() + ".* TO " + account);

    SqlSession anonymous = SqlSession::tcp(claimed, "anonymous-password");
    QVERIFY2(anonymous.connected(), qPrintable(anonymous.connectError()));
    QCOMPARE(anonymous.query("SELECT CURRENT_USER()").rows.value(0).value(0), "@" + anonymousHost);

    QCOMPARE(anonymous.call("login_cek", {"admin_loket", "srva_ani", "Ani-Sandi1"}).rows.size(), 0);
    // The desks' poll makes the listing's test only (a tenant's waiting count); an unlisted
    // name gets nothing there either.
    if (claimed == QLatin1String("srva_nobody")) {
        QCOMPARE(anonymous.call("admloket_notyetcalled_cek", {"SRVA1"}).rows.size(), 0);
    }
    QCOMPARE(anonymous.call("user_cek_sandi", {"srva_ani"}).rows.size(), 0);
    const SqlResult call = anonymous.call("admloket_call_new", {m_waiting, "1"});
    QVERIFY(!call.ok);
    QVERIFY2(call.message.contains("unknown queue entry"), qPrintable(call.message));
    const SqlResult take = anonymous.call("antrian_ambil", {"SRVA1"});
    QVERIFY(!take.ok);
    QVERIFY2(take.message.contains("unknown tenant"), qPrintable(take.message));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRVA1'"), QString("1"));
}

QTEST_GUILESS_MAIN(ServerAccountsTest)
#include "tst_server_accounts.moc"
