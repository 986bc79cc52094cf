// SPDX-License-Identifier: GPL-3.0-or-later
// Database accounts listed with tenants: through a bound account every desk procedure reaches
// only its tenants' queues and counter accounts, an account listed as shared (the desk
// account) reaches every tenant, and an account listed with nothing reaches none.
#include <QtTest>

#include "SqlSession.h"
#include "support/TestServer.h"

namespace {

const QString kBoundUser = QStringLiteral("srvb_desk");
const QString kBoundPassword = QStringLiteral("bound-desk-password");

QString accountSets(const QString& user, const QString& password) {
    return QStringLiteral(
               "SET @desk_user = %1, @desk_host = '%', @desk_password = %2, "
               "@desk_database = %3")
        .arg(sqlLiteral(user), sqlLiteral(password), sqlLiteral(TestServer::database()));
}

// What the other tenant holds: its tickets, calls and passwords, to see that nothing moved.
QString tenantState(TestServer& root, const QString& tenant) {
    return root.value(
        QStringLiteral("SELECT CONCAT_WS('|',"
                       " (SELECT GROUP_CONCAT(ar_status, ar_loket ORDER BY ar_id) FROM antrian"
                       "   WHERE tenant_id = '%1'),"
                       " (SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = '%1'),"
                       " (SELECT GROUP_CONCAT(user_password ORDER BY user_id) FROM user_account"
                       "   WHERE tenant_id = '%1'))")
            .arg(tenant));
}

}  // namespace

class ServerTenantsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void boundAccountReachesOnlyItsTenant_data();
    void boundAccountReachesOnlyItsTenant();
    void accountScriptBindsKeepsAndReleases();
    void accountScriptRefusesUnknownTenant();
    void accountScriptListsSeveralTenants();
    void unlistedAccountReachesNothing();
    void refusalTakesNoLockOfTheOtherTenant_data();
    void refusalTakesNoLockOfTheOtherTenant();
    void hallAccountNeedsAZone_data();
    void hallAccountNeedsAZone();
    void zoneListsAreReadOneWay_data();
    void zoneListsAreReadOneWay();
    void longZoneListsAreRefusedUntouched_data();
    void longZoneListsAreRefusedUntouched();

private:
    // ar_id of the first waiting ticket of each tenant, set by init().
    QString m_waiting1, m_waiting2;
    TestServer m_root;
};

void ServerTenantsTest::initTestCase() {
    resetTenant(m_root, "SRVB1");
    resetTenant(m_root, "SRVB2");
    resetTenant(m_root, "SRVB3");
    // A kiosk's and a display's account for the zone SRVB1, SRVB2.
    for (const QString& role : {QStringLiteral("kios"), QStringLiteral("layar")}) {
        const ClientRun zone = runAccountScript(accountSets("srvb_" + role, "zone-" + role) +
                                                ", @desk_role = " + sqlLiteral(role) +
                                                ", @desk_tenant = 'SRVB1,SRVB2'");
        QVERIFY2(zone.exitCode == 0, qPrintable(zone.output));
    }
    // Bound with the id in another case: the binding stores the tenant's own spelling.
    const ClientRun run =
        runAccountScript(accountSets(kBoundUser, kBoundPassword) + ", @desk_tenant = 'srvb1'");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(m_root.value("SELECT tenant_id FROM desk_account_tenant WHERE db_user = " +
                          sqlLiteral(kBoundUser)),
             QString("SRVB1"));
}

void ServerTenantsTest::init() {
    for (const QString& t :
         {QStringLiteral("SRVB1"), QStringLiteral("SRVB2"), QStringLiteral("SRVB3")}) {
        resetTenant(m_root, t);
        SqlSession root = SqlSession::root();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(root.call("antrian_ambil", {t}).ok);
        }
    }
    m_root.exec(
        "INSERT INTO user_account (user_name, user_password, user_level, tenant_id, user_loket) "
        "VALUES ('srvb_ani', 'Ani-Sandi1', 'admin_loket', 'SRVB1', '1'),"
        " ('srvb_eko', 'Eko-Sandi2', 'admin_loket', 'SRVB2', '1'),"
        " ('srvb_tia', 'Tia-Sandi3', 'admin_loket', 'SRVB3', '1');"
        "UPDATE antrian SET ar_status = 'called', ar_loket = '1', called_at = NOW(6) "
        "WHERE tenant_id IN ('SRVB1', 'SRVB2') AND ar_nomorurut = 1");
    m_waiting1 =
        m_root.value("SELECT ar_id FROM antrian WHERE tenant_id = 'SRVB1' AND ar_nomorurut = 2");
    m_waiting2 =
        m_root.value("SELECT ar_id FROM antrian WHERE tenant_id = 'SRVB2' AND ar_nomorurut = 2");
}

void ServerTenantsTest::cleanupTestCase() {
    for (const QString& user :
         {kBoundUser, QStringLiteral("srvb_zone"), QStringLiteral("srvb_bare"),
          QStringLiteral("srvb_kios"), QStringLiteral("srvb_layar"), QStringLiteral("srvb_hall")}) {
        m_root.exec("DROP USER IF EXISTS " + sqlLiteral(user) +
                    "@'%'; DELETE FROM desk_account_tenant WHERE db_user = " + sqlLiteral(user));
    }
}

void ServerTenantsTest::boundAccountReachesOnlyItsTenant_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("own");    // arguments aimed at the bound tenant SRVB1
    QTest::addColumn<QStringList>("other");  // the same aimed at SRVB2
    QTest::addColumn<int>("rows");           // rows of a good answer
    QTest::addColumn<QString>("refusal");    // error of the other tenant; empty: no row

    // "@waiting" stands for the first waiting ticket of the tenant aimed at.
    QTest::newRow("login") << "login_cek" << QStringList{"admin_loket", "srvb_ani", "Ani-Sandi1"}
                           << QStringList{"admin_loket", "srvb_eko", "Eko-Sandi2"} << 1
                           << QString();
    QTest::newRow("check") << "admloket_notyetcalled_cek" << QStringList{"SRVB1"}
                           << QStringList{"SRVB2"} << 1 << QString();
    QTest::newRow("check, tenant in other case")
        << "admloket_notyetcalled_cek" << QStringList{"srvb1"} << QStringList{"srvb2"} << 1
        << QString();
    QTest::newRow("called list") << "antrian_called" << QStringList{"SRVB1"} << QStringList{"SRVB2"}
                                 << 1 << QString();
    QTest::newRow("call") << "admloket_call_new" << QStringList{"@waiting", "1"}
                          << QStringList{"@waiting", "1"} << 1 << "unknown queue entry";
    QTest::newRow("password read")
        << "user_cek_sandi" << QStringList{"srvb_ani"} << QStringList{"srvb_eko"} << 1 << QString();
    QTest::newRow("password change")
        << "user_ubah_sandi" << QStringList{"srvb_ani", "Ani-Sandi3"}
        << QStringList{"srvb_eko", "Dicuri-Sandi9"} << 0 << "unknown account";
}

void ServerTenantsTest::boundAccountReachesOnlyItsTenant() {
    QFETCH(QString, procedure);
    QFETCH(QStringList, own);
    QFETCH(QStringList, other);
    QFETCH(int, rows);
    QFETCH(QString, refusal);
    own.replaceInStrings("@waiting", m_waiting1);
    other.replaceInStrings("@waiting", m_waiting2);

    SqlSession bound = SqlSession::tcp(kBoundUser, kBoundPassword);
    QVERIFY2(bound.connected(), qPrintable(bound.connectError()));
    const SqlResult mine = bound.call(procedure, own);
    QVERIFY2(mine.ok, qPrintable(mine.message));
    QCOMPARE(mine.rows.size(), rows);

    const QString before = tenantState(m_root, "SRVB2");
    const SqlResult theirs = bound.call(procedure, other);
    if (refusal.isEmpty()) {
        QVERIFY2(theirs.ok, qPrintable(theirs.message));
        QCOMPARE(theirs.rows.size(), 0);
    } else {
        QVERIFY(!theirs.ok);
        QCOMPARE(theirs.error, 1644u);
        QVERIFY2(theirs.message.contains(refusal), qPrintable(theirs.message));
    }
    QCOMPARE(tenantState(m_root, "SRVB2"), before);

    // The shared desk account still reaches the other tenant.
    SqlSession shared = SqlSession::desk();
    const SqlResult sharedAnswer = shared.call(procedure, other);
    QVERIFY2(sharedAnswer.ok, qPrintable(sharedAnswer.message));
    QCOMPARE(sharedAnswer.rows.size(), rows);
}

void ServerTenantsTest::accountScriptBindsKeepsAndReleases() {
    const auto reachesOther = [] {
        SqlSession s = SqlSession::tcp(kBoundUser, kBoundPassword);
        return s.call("login_cek", {"admin_loket", "srvb_eko", "Eko-Sandi2"}).rows.size() == 1;
    };
    QVERIFY(!reachesOther());

    // A re-run that does not name a tenant (as after every load of the procedures) keeps
    // the binding.
    ClientRun run = runAccountScript(accountSets(kBoundUser, kBoundPassword));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!reachesOther());

    // An empty tenant makes it a shared account; naming the tenant binds it again.
    run = runAccountScript(accountSets(kBoundUser, kBoundPassword) + ", @desk_tenant = ''");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(reachesOther());
    run = runAccountScript(accountSets(kBoundUser, kBoundPassword) + ", @desk_tenant = 'SRVB1'");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!reachesOther());
}

void ServerTenantsTest::accountScriptRefusesUnknownTenant() {
    const QString user = QStringLiteral("srvb_typo");
    m_root.exec("DROP USER IF EXISTS " + sqlLiteral(user) + "@'%'");
    ClientRun run =
        runAccountScript(accountSets(user, "typo-password") + ", @desk_tenant = 'SRVB-TYPO'");
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains("@desk_tenant"), qPrintable(run.output));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.user WHERE User = " + sqlLiteral(user)),
             QString("0"));

    // Over a bound account a typing error leaves the binding as it was.
    run = runAccountScript(accountSets(kBoundUser, kBoundPassword) + ", @desk_tenant = 'SRVB-X'");
    QVERIFY(run.exitCode != 0);
    QCOMPARE(m_root.value("SELECT tenant_id FROM desk_account_tenant WHERE db_user = " +
                          sqlLiteral(kBoundUser)),
             QString("SRVB1"));
}

namespace {

// Which of the three tenants' operators the account signs in.
QString reached(const QString& user, const QString& password) {
    SqlSession s = SqlSession::tcp(user, password);
    QStringList names;
    for (const auto& [op, pw] :
         {std::pair{"srvb_ani", "Ani-Sandi1"}, std::pair{"srvb_eko", "Eko-Sandi2"},
          std::pair{"srvb_tia", "Tia-Sandi3"}}) {
        if (s.call("login_cek", {"admin_loket", op, pw}).rows.size() == 1) {
            names << QString::fromLatin1(op);
        }
    }
    return names.join(',');
}

}  // namespace

void ServerTenantsTest::accountScriptListsSeveralTenants() {
    const QString user = QStringLiteral("srvb_zone");
    ClientRun run =
        runAccountScript(accountSets(user, "zone-password") + ", @desk_tenant = ' srvb1 ,SRVB3'");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(reached(user, "zone-password"), QString("srvb_ani,srvb_tia"));

    // One unknown id of the list changes nothing.
    run = runAccountScript(accountSets(user, "zone-password") + ", @desk_tenant = 'SRVB2,SRVB-X'");
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains("SRVB-X"), qPrintable(run.output));
    QCOMPARE(reached(user, "zone-password"), QString("srvb_ani,srvb_tia"));

    // A list replaces the one before.
    run = runAccountScript(accountSets(user, "zone-password") + ", @desk_tenant = 'SRVB2'");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(reached(user, "zone-password"), QString("srvb_eko"));
}

void ServerTenantsTest::unlistedAccountReachesNothing() {
    // An account given the rights by hand, or left unlisted by an earlier version that
    // treated unlisted accounts as shared.
    const QString user = QStringLiteral("srvb_bare");
    m_root.exec("DROP USER IF EXISTS " + sqlLiteral(user) + "@'%';" +
                "DELETE FROM desk_account_tenant WHERE db_user = " + sqlLiteral(user) + ";" +
                "CREATE USER " + sqlLiteral(user) + "@'%' IDENTIFIED BY 'bare-password';" +
                "GRANT EXECUTE ON " + TestServer::database() + ".* TO " + sqlLiteral(user) +
                "@'%'");
    QCOMPARE(reached(user, "bare-password"), QString());
    SqlSession bare = SqlSession::tcp(user, "bare-password");
    QCOMPARE(bare.call("admloket_notyetcalled_cek", {"SRVB1"}).rows.size(), 0);
    const SqlResult take = bare.call("antrian_ambil", {"SRVB1"});
    QVERIFY(!take.ok);
    QVERIFY2(take.message.contains("unknown tenant"), qPrintable(take.message));

    // Re-running the account script without a tenant, as after an upgrade, lists it as
    // shared: the office keeps working.
    const ClientRun run = runAccountScript(accountSets(user, "bare-password"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(reached(user, "bare-password"), QString("srvb_ani,srvb_eko,srvb_tia"));
}

void ServerTenantsTest::refusalTakesNoLockOfTheOtherTenant_data() {
    QTest::addColumn<QString>("lock");       // what another session holds of tenant SRVB2
    QTest::addColumn<QString>("procedure");  // the bound account's attempt on it
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("call") << "SELECT * FROM antrian WHERE ar_id = @waiting FOR UPDATE"
                          << "admloket_call_new" << QStringList{"@waiting", "1"}
                          << "unknown queue entry";
    QTest::newRow("password change")
        << "SELECT * FROM user_account WHERE user_name = 'srvb_eko' FOR UPDATE"
        << "user_ubah_sandi" << QStringList{"srvb_eko", "Dicuri-Sandi9"} << "unknown account";
    QTest::newRow("ticket") << "SELECT * FROM tenant WHERE tenant_id = 'SRVB2' FOR UPDATE"
                            << "antrian_ambil" << QStringList{"SRVB2"} << "unknown tenant";
}

void ServerTenantsTest::refusalTakesNoLockOfTheOtherTenant() {
    QFETCH(QString, lock);
    QFETCH(QString, procedure);
    QFETCH(QStringList, args);
    QFETCH(QString, refusal);
    lock.replace("@waiting", m_waiting2);
    args.replaceInStrings("@waiting", m_waiting2);
    m_root.exec("GRANT EXECUTE ON PROCEDURE " + TestServer::database() + ".antrian_ambil TO " +
                sqlLiteral(kBoundUser) + "@'%'");

    SqlSession holder = SqlSession::root();
    QVERIFY(holder.query("START TRANSACTION").ok);
    QVERIFY(holder.query(lock).ok);

    // A lookup that locked the row first would wait for the holder and end in a lock wait
    // timeout (1205) instead of the refusal.
    SqlSession bound = SqlSession::tcp(kBoundUser, kBoundPassword);
    const SqlResult theirs = bound.call(procedure, args);
    QVERIFY(holder.query("ROLLBACK").ok);
    m_root.exec("REVOKE EXECUTE ON PROCEDURE " + TestServer::database() + ".antrian_ambil FROM " +
                sqlLiteral(kBoundUser) + "@'%'");
    QVERIFY(!theirs.ok);
    QCOMPARE(theirs.error, 1644u);
    QVERIFY2(theirs.message.contains(refusal), qPrintable(theirs.message));
}

// A display's or kiosk's account made without @desk_tenant is refused and nothing is made; ''
// shares it on purpose; a re-run without it keeps the zone the account has.
void ServerTenantsTest::hallAccountNeedsAZone_data() {
    QTest::addColumn<QString>("role");
    QTest::newRow("kiosk") << "kios";
    QTest::newRow("display") << "layar";
}

void ServerTenantsTest::hallAccountNeedsAZone() {
    QFETCH(QString, role);
    const QString user = QStringLiteral("srvb_hall");
    const QString sets = accountSets(user, "hall-password") + ", @desk_role = " + sqlLiteral(role);
    auto listing = [&] {
        return m_root.value(
            "SELECT CONCAT(COUNT(*), ':', COALESCE(GROUP_CONCAT(tenant_id "
            "ORDER BY tenant_id), '')) FROM desk_account_tenant WHERE db_user = " +
            sqlLiteral(user));
    };
    m_root.exec("DROP USER IF EXISTS " + sqlLiteral(user) +
                "@'%'; DELETE FROM desk_account_tenant WHERE db_user = " + sqlLiteral(user));

    const ClientRun bare = runAccountScript(sets + ", @desk_tenant = NULL");
    QVERIFY(bare.exitCode != 0);
    QVERIFY2(bare.output.contains("account needs @desk_tenant"), qPrintable(bare.output));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.user WHERE User = " + sqlLiteral(user)),
             QString("0"));
    QCOMPARE(listing(), QString("0:"));

    const ClientRun zoned = runAccountScript(sets + ", @desk_tenant = 'SRVB2'");
    QVERIFY2(zoned.exitCode == 0, qPrintable(zoned.output));
    const ClientRun rerun = runAccountScript(sets + ", @desk_tenant = NULL");
    QVERIFY2(rerun.exitCode == 0, qPrintable(rerun.output));
    QCOMPARE(listing(), QString("1:SRVB2"));

    const ClientRun shared = runAccountScript(sets + ", @desk_tenant = ''");
    QVERIFY2(shared.exitCode == 0, qPrintable(shared.output));
    QCOMPARE(listing(), QString("1:"));
}

// kios_tenant and layar_tunggu read a zone's list by one rule: blanks around an id ignored,
// empty ids and tenants out of reach left out, the listed order kept.
void ServerTenantsTest::zoneListsAreReadOneWay_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("tenants");
    QTest::newRow("plain") << "SRVB1,SRVB2" << QStringList{"SRVB1", "SRVB2"};
    QTest::newRow("blanks, tabs and line ends around ids") << " SRVB2 ,\tSRVB1\r\n"
                                                           << QStringList{"SRVB2", "SRVB1"};
    QTest::newRow("empty ids, an unreachable tenant")
        << "SRVB1,,SRVB3, ,SRVB2," << QStringList{"SRVB1", "SRVB2"};
    QTest::newRow("a blank inside an id is part of it") << "SRV B1,SRVB2" << QStringList{"SRVB2"};
    QTest::newRow("2000 characters")
        << "SRVB1," + QString(1994, QLatin1Char(' ')) << QStringList{"SRVB1"};
}

void ServerTenantsTest::zoneListsAreReadOneWay() {
    QFETCH(QString, list);
    QFETCH(QStringList, tenants);
    for (const QString& role : {QStringLiteral("kios"), QStringLiteral("layar")}) {
        SqlSession hall = SqlSession::tcp("srvb_" + role, "zone-" + role);
        QVERIFY2(hall.connected(), qPrintable(hall.connectError()));
        const SqlResult r =
            hall.call(role == QLatin1String("kios") ? "kios_tenant" : "layar_tunggu", {list});
        QVERIFY2(r.ok, qPrintable(r.message));
        QStringList listed;
        for (const QStringList& row : r.rows) {
            listed << row.at(0);
        }
        QCOMPARE(listed, tenants);
    }
}

// A list over 2000 characters is refused before anything is done with it: a few megabytes
// that a regular expression would have worked through for hours are answered at once.
void ServerTenantsTest::longZoneListsAreRefusedUntouched_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("list");
    const QString justOver = "SRVB1," + QString(1995, QLatin1Char(' '));
    const QString megabytes = QStringLiteral(" , ").repeated(1000000);
    QTest::newRow("kiosk, 2001") << "kios"
                                 << "kios_tenant" << justOver;
    QTest::newRow("kiosk, 3 MB") << "kios"
                                 << "kios_tenant" << megabytes;
    QTest::newRow("display waiting, 3 MB") << "layar"
                                           << "layar_tunggu" << megabytes;
    QTest::newRow("display calls, 2001") << "layar"
                                         << "layar_panggilan" << justOver;
}

void ServerTenantsTest::longZoneListsAreRefusedUntouched() {
    QFETCH(QString, role);
    QFETCH(QString, procedure);
    QFETCH(QString, list);
    SqlSession hall = SqlSession::tcp("srvb_" + role, "zone-" + role);
    QVERIFY2(hall.connected(), qPrintable(hall.connectError()));
    QStringList args{list};
    if (procedure == QLatin1String("layar_panggilan")) {
        args << QString();
    }
    const SqlResult r = hall.call(procedure, args);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, procedure + ": the tenant list must be at most 2000 characters");
}

QTEST_GUILESS_MAIN(ServerTenantsTest)
#include "tst_server_tenants.moc"
