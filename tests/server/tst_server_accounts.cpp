// SPDX-License-Identifier: GPL-3.0-or-later
// The tenant listing trusts the name a client signed in with only when that name is the
// account the server authenticated. With an anonymous account on the server, a client may
// sign in under any name that has no account of its own: the service then refuses every
// session that such an account could have taken, with an error that names the anonymous
// accounts and the cure, instead of answering as if no tenant were there. Adds anonymous
// accounts, which changes what every client of the server reaches: a server of its own.
#include <QtTest>

#include "SqlSession.h"
#include "support/TestServer.h"

class ServerAccountsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void anonymousAccountsAreNamedWithTheCure_data();
    void anonymousAccountsAreNamedWithTheCure();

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
        "DROP USER IF EXISTS ''@'%', ''@'localhost', ''@'127.0.0.1';"
        "DELETE FROM desk_account_tenant WHERE db_user = 'srva_gone'");
}

void ServerAccountsTest::anonymousAccountsAreNamedWithTheCure_data() {
    QTest::addColumn<QString>("anonymousHosts");  // comma-separated
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<QString>("named");

    QTest::newRow("any host, unlisted name") << "%"
                                             << "srva_nobody"
                                             << "''@'%'";
    QTest::newRow("any host, name listed as shared") << "%"
                                                     << "srva_gone"
                                                     << "''@'%'";
    QTest::newRow("loopback address") << "127.0.0.1"
                                      << "srva_gone"
                                      << "''@'127.0.0.1'";
    // As mariadb-install-db made them: localhost and the machine's name, both named.
    QTest::newRow("an old default install") << "localhost,127.0.0.1"
                                            << "srva_gone"
                                            << "''@'127.0.0.1', ''@'localhost'";
}

void ServerAccountsTest::anonymousAccountsAreNamedWithTheCure() {
    QFETCH(QString, anonymousHosts);
    QFETCH(QString, claimed);
    QFETCH(QString, named);
    m_root.exec("DROP USER IF EXISTS ''@'%', ''@'localhost', ''@'127.0.0.1'");
    const QStringList hosts = anonymousHosts.split(',');
    for (const QString& host : hosts) {
        const QString account = "''@" + sqlLiteral(host);
        m_root.exec("CREATE USER " + account +
                    " IDENTIFIED BY 'anonymous-password';"
                    "GRANT EXECUTE ON " +
                    TestServer::database() + ".* TO " + account);
    }

    SqlSession anonymous = SqlSession::tcp(claimed, "anonymous-password");
    QVERIFY2(anonymous.connected(), qPrintable(anonymous.connectError()));
    QCOMPARE(anonymous.query("SELECT CURRENT_USER()").rows.value(0).value(0),
             "@" + hosts.constLast());

    const QString refusal = "The database server has anonymous accounts (" + named +
                            "), so the queue service cannot tell which account signed in and "
                            "serves nothing. Remove them (DROP USER, as "
                            "mariadb-secure-installation does).";
    // Every procedure that signs in, lists tenants, reads an account or changes a row.
    const QList<QPair<QString, QStringList>> calls{
        {"login_cek", {"admin_loket", "srva_ani", "Ani-Sandi1"}},
        {"login_cek", {"admin_loket", "nobody", "x"}},
        {"user_cek_sandi", {"srva_ani"}},
        {"admloket_call_new", {m_waiting, "1"}},
        {"antrian_ambil", {"SRVA1"}},
        {"kios_tenant", {"SRVA1"}},
        {"layar_tunggu", {"SRVA1"}},
        {"layar_panggilan", {"NOSUCH", ""}},
        {"laporan_tenant", {"NOSUCH"}},
    };
    for (const auto& [procedure, values] : calls) {
        const SqlResult r = anonymous.call(procedure, values);
        QVERIFY2(!r.ok, qPrintable(procedure));
        QCOMPARE(r.message, refusal);
    }
    // The desks' poll makes the listing's test only (a tenant's waiting count); an unlisted
    // name gets nothing there.
    if (claimed == QLatin1String("srva_nobody")) {
        QCOMPARE(anonymous.call("admloket_notyetcalled_cek", {"SRVA1"}).rows.size(), 0);
    }
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRVA1'"), QString("1"));
    QCOMPARE(m_root.value("SELECT ar_status FROM antrian WHERE ar_id = " + m_waiting),
             QString("waiting"));
}

QTEST_GUILESS_MAIN(ServerAccountsTest)
#include "tst_server_accounts.moc"
