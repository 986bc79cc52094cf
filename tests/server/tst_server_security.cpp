// SPDX-License-Identifier: GPL-3.0-or-later
// What the desk account may do, hostile strings through the procedures, and the script that
// creates the desk account.
#include <QtTest>

#include "SqlSession.h"
#include "support/TestServer.h"

namespace {

// Checks on a running database server what the desk account can and cannot do. Root, through
// m_root, prepares tenants and reads grants and tables, while separate sessions make the attempts.
// Some tests expect exact refusals, one sends awkward strings through procedure arguments and
// reads back what was stored, and others run the account script and look at the account it made or
// refused to make. A failed check leaves its function at once, so tests prepare their data at the
// start and do not rely on clean-up at the end.
const QStringList kTables = {"tenant",          "user_account", "antrian",
                             "antrian_panggil", "antrian_hari", "desk_account_tenant"};
// The refusal tests compare the error number and not just the failure, so a statement that fails
// for a syntax error or an unknown column does not pass as a denied right.
constexpr unsigned kTableDenied = 1142;
constexpr unsigned kRoutineDenied = 1370;

}  // namespace

class ServerSecurityTest : public QObject {
    Q_OBJECT

private slots:
    void deskAccountIsRefusedTables_data();
    void deskAccountIsRefusedTables();
    void deskAccountHoldsOnlyTheDeskProcedures();
    void hostileStringsReachProceduresAsData_data();
    void hostileStringsReachProceduresAsData();
    void accountScriptQuotesItsValuesAndResetsRights();
    void accountScriptRefusesMissingValues();
    void nullIdsGetTheProceduresOwnWords_data();
    void nullIdsGetTheProceduresOwnWords();

private:
    TestServer m_root;
};

void ServerSecurityTest::deskAccountIsRefusedTables_data() {
    QTest::addColumn<QString>("sql");
    for (const QString& t : kTables) {
        const QByteArray name = t.toUtf8();
        QTest::newRow(name + " select") << QStringLiteral("SELECT * FROM %1").arg(t);
        QTest::newRow(name + " update") << QStringLiteral("UPDATE %1 SET tenant_id = 'X'").arg(t);
        QTest::newRow(name + " insert") << QStringLiteral("INSERT INTO %1 () VALUES ()").arg(t);
        QTest::newRow(name + " delete") << QStringLiteral("DELETE FROM %1").arg(t);
    }
}

void ServerSecurityTest::deskAccountIsRefusedTables() {
    QFETCH(QString, sql);
    SqlSession desk = SqlSession::desk();
    QVERIFY2(desk.connected(), qPrintable(desk.connectError()));
    const SqlResult r = desk.query(sql);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, kTableDenied);
}

void ServerSecurityTest::deskAccountHoldsOnlyTheDeskProcedures() {
    resetTenant(m_root, "SRVS1");
    SqlSession desk = SqlSession::desk();

    const SqlResult ticket = desk.call("antrian_ambil", {"SRVS1"});
    QVERIFY(!ticket.ok);
    QCOMPARE(ticket.error, kRoutineDenied);
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRVS1'"), QString("0"));

    // Shared by the grant queries below. Only %1 is a place marker for arg(); the lone '%' stays
    // in the text as the account's host.
    const QString account =
        QStringLiteral("User = %1 AND Host = '%'").arg(sqlLiteral(TestServer::deskUser()));
    // The whole list is compared, so a grant too many fails as surely as one missing. A procedure
    // newly granted to the desk must be added here in name order, and the count of 6 in the
    // account script test raised with it.
    QCOMPARE(m_root.query("SELECT Routine_name, Routine_type, Proc_priv FROM mysql.procs_priv "
                          "WHERE " +
                          account + " ORDER BY Routine_name"),
             (QList<QStringList>{{"admloket_call_new", "PROCEDURE", "Execute"},
                                 {"admloket_notyetcalled_cek", "PROCEDURE", "Execute"},
                                 {"antrian_called", "PROCEDURE", "Execute"},
                                 {"login_cek", "PROCEDURE", "Execute"},
                                 {"user_cek_sandi", "PROCEDURE", "Execute"},
                                 {"user_ubah_sandi", "PROCEDURE", "Execute"}}));
    // Rights can also sit at table, column, database or global level, where they would open more
    // than the six procedures. Each level has its own system table, so each is asked separately.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.tables_priv WHERE " + account), QString("0"));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.columns_priv WHERE " + account),
             QString("0"));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.db WHERE " + account), QString("0"));
    QCOMPARE(
        m_root.value("SELECT JSON_VALUE(Priv, '$.access') FROM mysql.global_priv WHERE " + account),
        QString("0"));
    // Every desk procedure runs with the definer's rights on behalf of the desk.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM information_schema.routines WHERE "
                          "routine_schema = DATABASE() AND security_type <> 'DEFINER'"),
             QString("0"));
}

void ServerSecurityTest::hostileStringsReachProceduresAsData_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien";
    QTest::newRow("statement") << "'; DROP TABLE antrian; --";
    QTest::newRow("escaped quote") << "\\'; DROP TABLE user_account; -- \\";
    QTest::newRow("double quotes") << "\" OR \"1\"=\"1";
    QTest::newRow("backslashes") << "C:\\loket\\";
    // Would match every row if a procedure compared with LIKE instead of equality.
    QTest::newRow("wildcards") << "%";
    QTest::newRow("multi-byte") << "Siti \u00d1\u00fa\u00f1ez \u65e5\u672c\u8a9e \U0001F600";
    // The length is given because the NUL would otherwise end the C string, leaving just "a".
    QTest::newRow("NUL byte") << QString::fromUtf8("a\0b", 3);
    QTest::newRow("10000 characters") << QString(10000, 'x');
}

void ServerSecurityTest::hostileStringsReachProceduresAsData() {
    QFETCH(QString, value);
    resetTenant(m_root, "SRVH1");
    m_root.exec(
        "INSERT INTO user_account (user_name, user_password, user_level, tenant_id, "
        "user_loket) VALUES ('srvh_user', 'Awal-Sandi1', 'admin_loket', 'SRVH1', '1');"
        "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) "
        "VALUES ('SRVH1', CURDATE(), 1)");
    const QString ticket = m_root.value("SELECT ar_id FROM antrian WHERE tenant_id = 'SRVH1'");
    SqlSession desk = SqlSession::desk();

    // As a name, a tenant or a password it matches nothing.
    for (const auto& [procedure, args] :
         QList<QPair<QString, QStringList>>{{"login_cek", {"admin_loket", value, value}},
                                            {"login_cek", {"admin_loket", "srvh_user", value}},
                                            {"login_cek", {value, "srvh_user", "Awal-Sandi1"}},
                                            {"admloket_notyetcalled_cek", {value}},
                                            {"antrian_called", {value}},
                                            {"user_cek_sandi", {value}}}) {
        // The value stands in for different arguments, next to otherwise correct ones where a
        // login is tried. An empty answer without an error shows that it was compared as plain
        // text: broken SQL would give an error, and a condition made true would give rows.
        const SqlResult r = desk.call(procedure, args);
        QVERIFY2(r.ok, qPrintable(procedure + ": " + r.message));
        QCOMPARE(r.rows.size(), 0);
    }
    const SqlResult call = desk.call("admloket_call_new", {value, "1"});
    QVERIFY(!call.ok);
    QVERIFY2(call.message.contains("unknown queue entry"), qPrintable(call.message));

    // As a password it is stored and compared exactly.
    const SqlResult change = desk.call("user_ubah_sandi", {"srvh_user", value});
    // Only the row of 10000 characters takes the other branch. size() counts UTF-16 units, which
    // is close enough because no value lies near the limit.
    if (value.size() <= 255) {
        QVERIFY2(change.ok, qPrintable(change.message));
        QCOMPARE(desk.call("user_cek_sandi", {"srvh_user"}).rows, QList<QStringList>{{value}});
        QCOMPARE(desk.call("login_cek", {"admin_loket", "srvh_user", value}).rows.size(), 1);
    } else {
        QVERIFY(!change.ok);
        // A refused change must leave the old password in place, not a cut-off new one.
        QCOMPARE(desk.call("user_cek_sandi", {"srvh_user"}).rows,
                 QList<QStringList>{{"Awal-Sandi1"}});
    }

    // As a counter name it is stored as given, or refused when longer than a counter name.
    const SqlResult counter = desk.call("admloket_call_new", {ticket, value});
    // O'Brien (7), the backslashes (9), the wildcard (1) and the NUL value (3) are stored; the
    // double quotes row, at 11, is just too long.
    if (value.size() <= 10) {
        QVERIFY2(counter.ok, qPrintable(counter.message));
        QCOMPARE(m_root.value("SELECT ar_loket FROM antrian WHERE ar_id = " + ticket),
                 value.trimmed());
    } else {
        QVERIFY(!counter.ok);
        QVERIFY2(counter.message.contains("counter number"), qPrintable(counter.message));
    }

    // A DROP TABLE that got through would show here: the four tables must still exist, and the
    // account row must have survived.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM information_schema.tables WHERE "
                          "table_schema = DATABASE() AND table_name IN "
                          "('tenant', 'user_account', 'antrian', 'antrian_panggil')"),
             QString("4"));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM user_account WHERE tenant_id = 'SRVH1'"),
             QString("1"));
}

void ServerSecurityTest::accountScriptQuotesItsValuesAndResetsRights() {
    const QString user = QStringLiteral("srv'q\"`; DROP DATABASE antrian; --");
    const QString host = QStringLiteral("127.0.0.1");
    const QString first = QStringLiteral("pa'ss\\\"; DROP USER root; --");
    const QString second = QStringLiteral("zweites-Passw\u00f6rt");
    const QString account = sqlLiteral(user) + '@' + sqlLiteral(host);
    // Removes what an earlier failed run may have left, as the drop at the end is skipped when a
    // check fails.
    m_root.exec("DROP USER IF EXISTS " + account);
    // The three-argument arg() fills all markers in one pass, so a percent sign inside a value is
    // not taken for another marker.
    const QString sets =
        QStringLiteral("SET @desk_user = %1, @desk_host = %2, @desk_database = %3")
            .arg(sqlLiteral(user), sqlLiteral(host), sqlLiteral(TestServer::database()));

    ClientRun run = runAccountScript(sets + ", @desk_password = " + sqlLiteral(first));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    {
        SqlSession s = SqlSession::tcp(user, first);
        QVERIFY2(s.connected(), qPrintable(s.connectError()));
        QVERIFY(s.call("admloket_notyetcalled_cek", {"SRVS-NONE"}).ok);
        QCOMPARE(s.query("SELECT * FROM antrian").error, kTableDenied);
    }

    // Run again over an account that has gained a table right and changes its password.
    m_root.exec("GRANT SELECT ON antrian.* TO " + account);
    run = runAccountScript(sets + ", @desk_password = " + sqlLiteral(second));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    {
        SqlSession old = SqlSession::tcp(user, first);
        // The old password must stop working, so the second run has to change the existing account
        // and not just skip it.
        QVERIFY(!old.connected());
        SqlSession s = SqlSession::tcp(user, second);
        QVERIFY2(s.connected(), qPrintable(s.connectError()));
        // The table right granted above has to be gone: the script resets rights instead of adding
        // to them.
        QCOMPARE(s.query("SELECT * FROM antrian").error, kTableDenied);
        QVERIFY(s.call("user_cek_sandi", {"srv-none"}).ok);
    }
    // Six is the number of procedures the desk account holds, so the reset left no extra and lost
    // none.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.procs_priv WHERE User = " + sqlLiteral(user)),
             QString("6"));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM information_schema.schemata "
                          "WHERE schema_name = 'antrian'"),
             QString("1"));
    m_root.exec("DROP USER " + account);
}

void ServerSecurityTest::accountScriptRefusesMissingValues() {
    const ClientRun run = runAccountScript(
        "SET @desk_user = 'srv_missing', @desk_host = '%', "
        "@desk_password = NULL, @desk_database = 'antrian'");
    // Only the password is NULL, so the failure and the variable named in the output can be traced
    // to it.
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.output.contains("@desk_password"), qPrintable(run.output));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM mysql.user WHERE User = 'srv_missing'"),
             QString("0"));
}

// A NULL where a writer expects an id is refused in the procedure's own words, not with
// the server's complaint about a NULL message.
void ServerSecurityTest::nullIdsGetTheProceduresOwnWords_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("ticket") << "CALL antrian_ambil(NULL)"
                            << "antrian_ambil: no tenant given";
    QTest::newRow("call") << "CALL admloket_call_new(NULL, '1')"
                          << "admloket_call_new: no queue entry given";
}

void ServerSecurityTest::nullIdsGetTheProceduresOwnWords() {
    QFETCH(QString, sql);
    QFETCH(QString, message);
    // Root makes the calls because the desk account may not run antrian_ambil and would get a
    // denied right instead of the message.
    SqlSession root = SqlSession::root();
    const SqlResult r = root.query(sql);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, 1644u);
    QCOMPARE(r.message, message);
}

QTEST_GUILESS_MAIN(ServerSecurityTest)
#include "tst_server_security.moc"
