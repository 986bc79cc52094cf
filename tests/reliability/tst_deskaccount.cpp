// SPDX-License-Identifier: GPL-3.0-or-later
#include <mysql.h>

#include <QtTest>

#include "support/TestServer.h"

// The desk account beyond its table rights (tests/server covers those and the list of its
// routine rights): whatever a stolen desk password is tried with, the server refuses it, and
// what the account can see is the six procedures' database alone.
class TestDeskAccount : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refused_data();
    void refused();
    void seesOnlyItsDatabase();
    void cannotReadFilesOrOtherSessions();

private:
    // Runs one statement as the desk account; the server's error number, 0 on success.
    unsigned run(const QByteArray& sql);
    // Returns the first column of each row as text. A failed statement gives the single entry
    // "(error)", which matches no list the tests expect, so a failure cannot pass for an empty
    // result.
    QStringList column(const QByteArray& sql);

    // One connection shared by all tests here: initTestCase() opens it, run() and column() send on
    // it one statement at a time, and cleanupTestCase() closes it. The last error is kept in this
    // handle too, so mysql_error() must be read before the next statement.
    MYSQL* m_desk = nullptr;
};

// Signs in once with the desk's own credentials. When the check at the end fails, Qt Test runs
// none of the test functions, so they can rely on an open connection.
void TestDeskAccount::initTestCase() {
    m_desk = mysql_init(nullptr);
    // The option call takes the address of an unsigned int. It pins the sign-in to TCP, whatever
    // protocol the client library would pick by default.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m_desk, MYSQL_OPT_PROTOCOL, &protocol);
    // These byte arrays are kept in named variables because the connect call below gets bare
    // pointers into them, which must stay valid until it returns.
    const QByteArray user = TestServer::deskUser().toUtf8();
    const QByteArray password = TestServer::deskPassword().toUtf8();
    const QByteArray database = TestServer::database().toUtf8();
    QVERIFY2(mysql_real_connect(m_desk, "127.0.0.1", user.constData(), password.constData(),
                                database.constData(), TestServer::port(), nullptr, 0),
             mysql_error(m_desk));
}

void TestDeskAccount::cleanupTestCase() {
    mysql_close(m_desk);
}

unsigned TestDeskAccount::run(const QByteArray& sql) {
    if (mysql_real_query(m_desk, sql.constData(), sql.size()) != 0) {
        return mysql_errno(m_desk);
    }
    // A result set has to be fetched and freed before the connection takes another statement, or
    // the next one fails as out of sync. Statements that give no rows return null here.
    if (MYSQL_RES* res = mysql_store_result(m_desk)) {
        mysql_free_result(res);
    }
    return 0;
}

QStringList TestDeskAccount::column(const QByteArray& sql) {
    QStringList values;
    if (mysql_real_query(m_desk, sql.constData(), sql.size()) != 0) {
        qWarning("%s: %s", sql.constData(), mysql_error(m_desk));
        return {QStringLiteral("(error)")};
    }
    MYSQL_RES* res = mysql_store_result(m_desk);
    // Without a result set the loop ends at once and the list stays empty.
    while (MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr) {
        // The client library hands over SQL NULL as a null pointer. It becomes the word NULL,
        // which the LOAD_FILE check compares with.
        values << (row[0] ? QString::fromUtf8(row[0]) : QStringLiteral("NULL"));
    }
    if (res) {
        mysql_free_result(res);
    }
    return values;
}

// Each row pairs a statement with the exact error number expected. The number shows that the
// refusal is about rights: a typing error or a missing table would also fail, but with another
// number.
void TestDeskAccount::refused_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<uint>("error");
    // The number follows the level at which the server finds the right missing: a database, a
    // table, a single routine or the server as a whole.
    constexpr uint kDbDenied = 1044;       // ER_DBACCESS_DENIED_ERROR
    constexpr uint kAccessDenied = 1045;   // ER_ACCESS_DENIED_ERROR
    constexpr uint kTableDenied = 1142;    // ER_TABLEACCESS_DENIED_ERROR
    constexpr uint kNeedPrivilege = 1227;  // ER_SPECIFIC_ACCESS_DENIED_ERROR
    constexpr uint kRoutineDenied = 1370;  // ER_PROCACCESS_DENIED_ERROR
    // Changing the schema or the procedures.
    QTest::newRow("create table") << QByteArray("CREATE TABLE antrian.x (a INT)") << kTableDenied;
    QTest::newRow("drop table") << QByteArray("DROP TABLE antrian.antrian") << kTableDenied;
    QTest::newRow("alter table") << QByteArray("ALTER TABLE antrian.user_account ADD x INT")
                                 << kTableDenied;
    QTest::newRow("truncate") << QByteArray("TRUNCATE antrian.antrian_panggil") << kTableDenied;
    QTest::newRow("create view") << QByteArray("CREATE VIEW antrian.v AS SELECT 1 AS a")
                                 << kTableDenied;
    QTest::newRow("create trigger")
        << QByteArray(
               "CREATE TRIGGER antrian.t BEFORE INSERT ON antrian.antrian "
               "FOR EACH ROW SET NEW.ar_loket = 'x'")
        << kTableDenied;
    QTest::newRow("create procedure")
        << QByteArray("CREATE PROCEDURE antrian.p() SELECT 1") << kDbDenied;
    QTest::newRow("create function")
        << QByteArray("CREATE FUNCTION antrian.f() RETURNS INT RETURN 1") << kDbDenied;
    QTest::newRow("replace a desk procedure")
        << QByteArray("CREATE OR REPLACE PROCEDURE antrian.login_cek() SELECT 1") << kDbDenied;
    // Dropping or altering an existing procedure is refused for that routine (1370), while
    // creating or replacing one is refused for the database (1044).
    QTest::newRow("drop a desk procedure")
        << QByteArray("DROP PROCEDURE antrian.login_cek") << kRoutineDenied;
    QTest::newRow("alter a desk procedure")
        << QByteArray("ALTER PROCEDURE antrian.user_cek_sandi SQL SECURITY INVOKER")
        << kRoutineDenied;
    QTest::newRow("create event")
        << QByteArray("CREATE EVENT antrian.e ON SCHEDULE EVERY 1 DAY DO SELECT 1") << kDbDenied;
    QTest::newRow("create database") << QByteArray("CREATE DATABASE elsewhere") << kDbDenied;
    // The statements are sent for real to the server the other rows use. One that was accepted
    // would take effect and could make the rows after it fail as well.
    QTest::newRow("drop database") << QByteArray("DROP DATABASE antrian") << kDbDenied;
    QTest::newRow("temporary table")
        << QByteArray("CREATE TEMPORARY TABLE antrian.t (a INT)") << kDbDenied;
    QTest::newRow("lock tables") << QByteArray("LOCK TABLES antrian.antrian WRITE") << kDbDenied;
    // Rights and accounts.
    QTest::newRow("grant a procedure on")
        << QByteArray("GRANT EXECUTE ON PROCEDURE antrian.login_cek TO 'adminloket'@'%'")
        << kRoutineDenied;
    QTest::newRow("grant tables") << QByteArray("GRANT SELECT ON antrian.* TO 'adminloket'@'%'")
                                  << kDbDenied;
    QTest::newRow("create user") << QByteArray("CREATE USER 'intruder'@'%' IDENTIFIED BY 'x'")
                                 << kNeedPrivilege;
    QTest::newRow("another account's password")
        << QByteArray("SET PASSWORD FOR 'root'@'localhost' = PASSWORD('x')") << kDbDenied;
    QTest::newRow("account table") << QByteArray("SELECT * FROM mysql.user") << kTableDenied;
    QTest::newRow("routine rights table")
        << QByteArray("SELECT * FROM mysql.procs_priv") << kTableDenied;
    // The server itself.
    QTest::newRow("global variable")
        << QByteArray("SET GLOBAL max_connections = 1") << kNeedPrivilege;
    QTest::newRow("shutdown") << QByteArray("SHUTDOWN") << kNeedPrivilege;
    // Both file statements need the global FILE right, yet the numbers differ: 1227 for writing
    // with INTO OUTFILE, 1045 for LOAD DATA INFILE.
    QTest::newRow("write a file") << QByteArray("SELECT 1 INTO OUTFILE '/tmp/adminloket-intruder'")
                                  << kNeedPrivilege;
    QTest::newRow("load a file") << QByteArray(
                                        "LOAD DATA INFILE '/etc/passwd' INTO TABLE antrian.antrian")
                                 << kAccessDenied;
    QTest::newRow("the ticket procedure")
        << QByteArray("CALL antrian.antrian_ambil('DESK1')") << kRoutineDenied;
}

void TestDeskAccount::refused() {
    QFETCH(QByteArray, sql);
    QFETCH(uint, error);
    const unsigned got = run(sql);
    // Checked apart from the number, so that a statement the server accepted is reported as such
    // and not as "error 0".
    QVERIFY2(got != 0, "the statement ran");
    QVERIFY2(
        got == error,
        qPrintable(
            QStringLiteral("error %1: %2").arg(got).arg(QString::fromUtf8(mysql_error(m_desk)))));
}

void TestDeskAccount::seesOnlyItsDatabase() {
    // The lists are compared with their order. information_schema is visible to every account, so
    // it stands beside the one real database.
    QCOMPARE(column("SHOW DATABASES"),
             (QStringList{QStringLiteral("antrian"), QStringLiteral("information_schema")}));
    // Of everything in the database, only its own procedures are visible.
    QCOMPARE(column("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                    "'antrian'"),
             QStringList{QStringLiteral("0")});
    // ORDER BY makes the order predictable, and the whole list is compared: a seventh visible
    // routine fails the test just as a missing one does.
    QCOMPARE(column("SELECT routine_name FROM information_schema.routines ORDER BY 1"),
             (QStringList{"admloket_call_new", "admloket_notyetcalled_cek", "antrian_called",
                          "login_cek", "user_cek_sandi", "user_ubah_sandi"}));
    // USAGE is how the server lists an account that has no global right, so that row is left out
    // and the count of the others must be 0.
    QCOMPARE(column("SELECT COUNT(*) FROM information_schema.user_privileges WHERE "
                    "privilege_type <> 'USAGE'"),
             QStringList{QStringLiteral("0")});
}

void TestDeskAccount::cannotReadFilesOrOtherSessions() {
    // Without the FILE right LOAD_FILE() gives NULL and raises no error, so the value is checked
    // here and not an error number.
    QCOMPARE(column("SELECT LOAD_FILE('/etc/passwd')"), QStringList{QStringLiteral("NULL")});
    // Only its own session in the process list; another one cannot be killed.
    TestServer root;
    // The root session is known to be alive while the desk account counts foreign sessions, so a
    // count of 0 means that it is hidden, not that there is none. Its id is also the target of the
    // KILL below.
    const QString rootId = root.value(QStringLiteral("SELECT CONNECTION_ID()"));
    QCOMPARE(column("SELECT COUNT(*) FROM information_schema.processlist WHERE id <> "
                    "CONNECTION_ID()"),
             QStringList{QStringLiteral("0")});
    QCOMPARE(run("KILL " + rootId.toLatin1()), 1095u);  // ER_KILL_DENIED_ERROR
    // The root session still answers, so the refused KILL did not end it.
    QCOMPARE(root.value(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestDeskAccount)
#include "tst_deskaccount.moc"
