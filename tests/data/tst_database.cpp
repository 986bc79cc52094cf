// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/DbQuery.h"
#include "data/Tdm.h"
#include "platform/errors/DeskError.h"
#include "support/TestServer.h"
#include "support/TestSupport.h"

// The database layer against the real server: parameters, results, errors, the client
// library and the connection's parameters.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the tests. A slot ending in _data fills the table for
    // the test of the same name, which then runs once per row.
    void initTestCase();
    void hostileValuesReachTheProcedure_data();
    void hostileValuesReachTheProcedure();
    void parametersByName();
    void rowsAndNavigation();
    void emptyResult();
    void furtherResultSetsAreDrained();
    void openWantsAResultSet();
    void deadlockedCallIsSentAgain_data();
    void deadlockedCallIsSentAgain();
    void fieldErrors();
    void missingOrUnusableLibrary();
    void wrongAccountCarriesTheServerMessage();
    void parameterChangesCloseTheConnection();
    void invalidPort();

private:
    // Sets parameters only; the connection opens with the first query or fd.open(). The name hides
    // QObject::connect inside this class.
    void connect(Tdm& dm);
    // The routines the test made: a value that became SQL could not add one unseen.
    QString m_routines;
};

namespace {
// The account is written out again in the CREATE USER statement of initTestCase; the two must stay
// the same.
const QString kUser = QStringLiteral("dbtester");
const QString kPassword = QStringLiteral("db-tester-pw");
const QString kRoutineCount = QStringLiteral(
    "SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = 'dbtest'");
}  // namespace

// OR REPLACE and IF NOT EXISTS let the setup run again on a server that already has these objects.
// Replacing the attempts table also sets its counters back; otherwise a second run would start
// from the old counts.
void TestDatabase::initTestCase() {
    TestServer server;
    // With losses = 1, the first call of lose stores n = 1 and fails because 1 <= 1; the second
    // makes n = 2 and returns 2. The comparison with @lose_key uses <=> because the variable is
    // NULL on a new session: <=> then gives 0, where = would give NULL for a NOT NULL column.
    server.exec(
        "CREATE DATABASE IF NOT EXISTS dbtest;"
        "CREATE OR REPLACE PROCEDURE dbtest.echo_param(p LONGTEXT) "
        "SELECT p AS value, CHAR_LENGTH(p) AS len, NULL AS nothing;"
        "CREATE OR REPLACE PROCEDURE dbtest.pair(a VARCHAR(50), b VARCHAR(50)) "
        "SELECT a AS a, b AS b;"
        "CREATE OR REPLACE PROCEDURE dbtest.three_rows() "
        "SELECT 1 AS n, 'one' AS word UNION ALL SELECT 2, 'two' UNION ALL SELECT 3, 'three';"
        "CREATE OR REPLACE PROCEDURE dbtest.no_rows() SELECT 5 AS n, 'x' AS word FROM DUAL WHERE 1 "
        "= 0;"
        "CREATE OR REPLACE PROCEDURE dbtest.two_sets() BEGIN SELECT 'first' AS which; "
        "SELECT 'second' AS which; END;"
        "CREATE OR REPLACE PROCEDURE dbtest.nothing() BEGIN DO 1; END;"
        // Fails its first `losses` calls of key k with error `code`, as a server does when
        // another writer wins; each call is counted (committed before the error), and so is
        // each call of k on a session that made the call before (reused).
        "CREATE OR REPLACE TABLE dbtest.attempts (k VARCHAR(40) PRIMARY KEY, n INT NOT NULL,"
        "  reused INT NOT NULL);"
        "CREATE OR REPLACE PROCEDURE dbtest.lose(k VARCHAR(40), losses INT, code INT) BEGIN "
        "  INSERT INTO dbtest.attempts VALUES (k, 1, 0)"
        "    ON DUPLICATE KEY UPDATE n = n + 1, reused = reused + (@lose_key <=> k);"
        "  SET @lose_key = k;"
        "  IF (SELECT a.n FROM dbtest.attempts a WHERE a.k = k) <= losses THEN"
        "    IF code = 1213 THEN SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213,"
        "      MESSAGE_TEXT = 'Deadlock found when trying to get lock; try restarting transaction';"
        "    ELSE SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 1644, MESSAGE_TEXT = 'refused';"
        "    END IF;"
        "  END IF;"
        "  SELECT a.n AS attempts FROM dbtest.attempts a WHERE a.k = k;"
        "END;"
        "CREATE USER IF NOT EXISTS 'dbtester'@'%' IDENTIFIED BY 'db-tester-pw';"
        "GRANT EXECUTE ON dbtest.* TO 'dbtester'@'%'");
    // Taken after the last CREATE, so that the later counts are compared with the finished set of
    // routines.
    m_routines = server.value(kRoutineCount);
}

void TestDatabase::connect(Tdm& dm) {
    dm.fd.setParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    dm.fd.setParam(QStringLiteral("Port"), QString::number(TestServer::port()));
    dm.fd.setParam(QStringLiteral("User_Name"), kUser);
    dm.fd.setParam(QStringLiteral("Password"), kPassword);
    dm.fd.setParam(QStringLiteral("Database"), QStringLiteral("dbtest"));
}

// Nine values in two quoting modes give 18 rows. The backslash value ends in a backslash, which
// would swallow the closing quote if it went out unescaped, and the colon value holds text that
// looks like parameters but must stay data.
void TestDatabase::hostileValuesReachTheProcedure_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("noBackslashEscapes");
    const QList<std::pair<const char*, QString>> values{
        {"quotes", QStringLiteral("it's \"quoted\" `too`")},
        {"statement", QStringLiteral("'; DROP TABLE x; --")},
        {"backslashes", QStringLiteral("\\\\' \\0 \\n \\")},
        {"colon names", QStringLiteral(":vTenant :x ?")},
        {"10000 characters", QString(10000, QLatin1Char('z'))},
        {"multi-byte UTF-8", QStringLiteral("Antrian \u00e9\u00e8 \u6f22\u5b57 \U0001F600")},
        {"control characters", QStringLiteral("a\tb\r\nc\x01")},
        {"NUL character", QStringLiteral("before") + QChar(0) + QStringLiteral("after'")},
        {"empty", QStringLiteral("")},
    };
    // A server that takes backslashes literally quotes differently; the value must arrive
    // unchanged either way.
    for (const bool literalBackslashes : {false, true}) {
        // The mode is part of the tag, as in "quotes, NO_BACKSLASH_ESCAPES", so that a failure
        // shows which of the two it was.
        for (const auto& [name, value] : values) {
            QTest::addRow("%s%s", name, literalBackslashes ? ", NO_BACKSLASH_ESCAPES" : "")
                << value << literalBackslashes;
        }
    }
}

// Sends the value through a procedure that returns it with its length. U+1F600 takes two UTF-16
// units in a QString but is one code point, hence toUcs4() for the expected length.
void TestDatabase::hostileValuesReachTheProcedure() {
    QFETCH(QString, value);
    QFETCH(bool, noBackslashEscapes);
    // Declared before the Tdm and so destroyed after it: the client library's path lies in this
    // folder.
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    if (noBackslashEscapes) {
        // The mode belongs to the session, so it holds only while this connection stays open. The
        // SELECT proves that it took effect; without that check the row could pass in the default
        // mode.
        dm.zq1.setSql(
            QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
        dm.zq1.execute();
        dm.zq1.setSql(QStringLiteral("SELECT @@sql_mode LIKE '%NO_BACKSLASH_ESCAPES%' AS literal"));
        dm.zq1.open();
        QCOMPARE(dm.zq1.fieldInt(QStringLiteral("literal")), 1);
    }
    dm.zq1.setSql(QStringLiteral("Call `echo_param`(:p)"));
    dm.zq1.bind(QStringLiteral("p"), value);
    dm.zq1.open();
    QCOMPARE(dm.zq1.recordCount(), 1);
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("value")), value);
    // Lengths as the server counts characters: one per code point.
    QCOMPARE(dm.zq1.fieldInt(QStringLiteral("len")), static_cast<int>(value.toUcs4().size()));
    // NULL reads as empty text. QCOMPARE treats a null and an empty QString as equal, so this does
    // not tell the two apart.
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("nothing")), QString());
    // The connection is still usable for the next call.
    dm.zq1.close();
    // Two different values show that each one lands in its own place and that nothing of the
    // previous value is left over.
    dm.zq1.setSql(QStringLiteral("call pair(:a, :b)"));
    dm.zq1.bind(QStringLiteral("a"), QStringLiteral("1"));
    dm.zq1.bind(QStringLiteral("b"), QStringLiteral("2"));
    dm.zq1.open();
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("b")), QStringLiteral("2"));
    // The recount runs through the test's own server access, independent of the connection under
    // test.
    TestServer server;
    QCOMPARE(server.value(kRoutineCount), m_routines);
}

// Covers how the SQL text is searched for parameters and how bind() finds them.
void TestDatabase::parametersByName() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    // The same name twice takes one value; a name inside quotes is no parameter; names are
    // matched without regard to case.
    dm.zq1.setSql(QStringLiteral("Call pair(:same, :SAME)"));
    // Both spellings become one entry, listed as first written.
    QCOMPARE(dm.zq1.paramNames(), QStringList{QStringLiteral("same")});
    dm.zq1.bind(QStringLiteral("Same"), QStringLiteral("v"));
    dm.zq1.open();
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("a")), QStringLiteral("v"));
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("b")), QStringLiteral("v"));
    dm.zq1.setSql(QStringLiteral("Call pair(':literal', :b)"));
    QCOMPARE(dm.zq1.paramNames(), QStringList{QStringLiteral("b")});
    dm.zq1.bind(QStringLiteral("b"), QStringLiteral("x"));
    dm.zq1.open();
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("a")), QStringLiteral(":literal"));
    // QFAIL returns from the test instead of throwing, so the catch block sees only the error
    // raised by bind().
    try {
        dm.zq1.bind(QStringLiteral("missing"), QStringLiteral("x"));
        QFAIL("an unknown parameter was bound");
    } catch (const DeskError& e) {
        QVERIFY(e.message().contains(QStringLiteral("missing")));
    }
}

void TestDatabase::rowsAndNavigation() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    dm.zq1.setSql(QStringLiteral("call three_rows()"));
    dm.zq1.open();
    QCOMPARE(dm.zq1.recordCount(), 3);
    QStringList words;
    QList<int> numbers;
    // Record numbers start at 1, as the values of n do, so the two must agree in every row. Asking
    // for "N" while the column is n also shows that field names ignore case.
    for (dm.zq1.first(); !dm.zq1.eof(); dm.zq1.next()) {
        QCOMPARE(dm.zq1.recNo(), dm.zq1.fieldInt(QStringLiteral("N")));
        words << dm.zq1.fieldText(QStringLiteral("word"));
    }
    QCOMPARE(words, (QStringList{"one", "two", "three"}));
    // Passes while the connection is open: connected() is true, its negation is false, and false
    // == false holds.
    QVERIFY(!dm.fd.connected() == false);
    // Closing the connection must also close the query that was opened on it.
    dm.fd.close();
    QVERIFY(!dm.zq1.active());
}

// An open result without rows is at its end at once, and its fields read as "" and 0. A closed
// query differs: there, reading a field throws, as fieldErrors checks.
void TestDatabase::emptyResult() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    dm.zq1.setSql(QStringLiteral("call no_rows()"));
    dm.zq1.open();
    QCOMPARE(dm.zq1.recordCount(), 0);
    QVERIFY(dm.zq1.eof());
    QCOMPARE(dm.zq1.fieldText(QStringLiteral("word")), QString());
    QCOMPARE(dm.zq1.fieldInt(QStringLiteral("n")), 0);
}

void TestDatabase::furtherResultSetsAreDrained() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    // A CALL can send several result sets, and the client must read them all before the connection
    // takes another command. The second and third rounds would fail if "second" were left unread.
    for (int i = 0; i < 3; ++i) {
        dm.zq1.close();
        dm.zq1.setSql(QStringLiteral("call two_sets()"));
        dm.zq1.open();
        QCOMPARE(dm.zq1.recordCount(), 1);
        QCOMPARE(dm.zq1.fieldText(QStringLiteral("which")), QStringLiteral("first"));
    }
    QVERIFY(dm.fd.connected());
}

void TestDatabase::openWantsAResultSet() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    dm.zq1.setSql(QStringLiteral("call nothing()"));
    // execute() accepts a statement that returns no rows and leaves the query inactive, while
    // open() on the same statement throws.
    dm.zq1.execute();
    QVERIFY(!dm.zq1.active());
    QVERIFY_THROWS_EXCEPTION(DeskError, dm.zq1.open());
    // A server error comes with the server's message.
    dm.zq1.setSql(QStringLiteral("call no_such_procedure(:x)"));
    dm.zq1.bind(QStringLiteral("x"), QStringLiteral("1"));
    try {
        dm.zq1.open();
        QFAIL("no error");
    } catch (const DeskError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("no_such_procedure")),
                 qPrintable(e.message()));
    }
}

void TestDatabase::deadlockedCallIsSentAgain_data() {
    QTest::addColumn<int>("losses");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("attempts");   // calls the server saw
    QTest::addColumn<QString>("error");  // empty: the call succeeded
    // The table follows the constant. With kResends at 3, say, "lost every retry but the last"
    // fails calls 1 to 3 and wins the 4th, while "lost every time" fails the 4th as well and no
    // 5th may be sent.
    const int retries = DbQuery::kResends;
    QTest::newRow("won at once") << 0 << 1213 << 1 << QString();
    QTest::newRow("lost once") << 1 << 1213 << 2 << QString();
    QTest::newRow("lost every retry but the last") << retries << 1213 << retries + 1 << QString();
    QTest::newRow("lost every time")
        << retries + 1 << 1213 << retries + 1 << QStringLiteral("Deadlock found");
    // Any other error is the answer and is never repeated.
    QTest::newRow("refused") << 1 << 1644 << 1 << QStringLiteral("refused");
}

// Checks the outcome at the client first, then what the server counted, since a failed call
// returns no row with its number of attempts.
void TestDatabase::deadlockedCallIsSentAgain() {
    QFETCH(int, losses);
    QFETCH(int, code);
    QFETCH(int, attempts);
    QFETCH(QString, error);
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    // The row's tag is the key, so each row has its own counter. It must fit VARCHAR(40) and hold
    // no quote, as it is put straight into the SQL below.
    const QString key = QString::fromUtf8(QTest::currentDataTag());
    dm.zq1.setSql(QStringLiteral("call lose(:k, :losses, :code)"));
    dm.zq1.bind(QStringLiteral("k"), key);
    dm.zq1.bind(QStringLiteral("losses"), QString::number(losses));
    dm.zq1.bind(QStringLiteral("code"), QString::number(code));
    try {
        dm.zq1.open();
        QVERIFY2(error.isEmpty(), "the call succeeded");
        QCOMPARE(dm.zq1.fieldInt(QStringLiteral("attempts")), attempts);
    } catch (const DeskError& e) {
        // Reached with an empty expected error, this fails and prints the message, so an
        // unexpected error is not swallowed.
        QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
    }
    TestServer server;
    // @lose_key lives as long as its session. A resend on the same session would find its own key
    // there and raise reused to 1; on a new session it stays 0.
    QCOMPARE(server.value(QStringLiteral("SELECT n FROM dbtest.attempts WHERE k = '%1'").arg(key)),
             QString::number(attempts));
    // Each attempt on a connection of its own: a cluster node can leave the session that
    // lost unable to run anything.
    QCOMPARE(
        server.value(QStringLiteral("SELECT reused FROM dbtest.attempts WHERE k = '%1'").arg(key)),
        QString("0"));
}

// Three ways to fail: a column the result lacks, text such as 'one' read as a number, and any
// field once the query is closed.
void TestDatabase::fieldErrors() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    dm.zq1.setSql(QStringLiteral("call three_rows()"));
    dm.zq1.open();
    QVERIFY_THROWS_EXCEPTION(DeskError, dm.zq1.fieldText(QStringLiteral("sisa_antrian")));
    QVERIFY_THROWS_EXCEPTION(DeskError, dm.zq1.fieldInt(QStringLiteral("word")));
    dm.zq1.close();
    QVERIFY_THROWS_EXCEPTION(DeskError, dm.zq1.fieldText(QStringLiteral("word")));
}

void TestDatabase::missingOrUnusableLibrary() {
    DeskFolder folder;
    // Removed before the Tdm is built, so that it has never seen a usable library here.
    QFile::remove(folder.file(QStringLiteral("lib/libmariadb.so.3")));
    Tdm dm;
    connect(dm);
    const QString path = folder.file(QStringLiteral("lib/libmariadb.so.3"));
    QCOMPARE(dm.link1.vendorLib(), path);
    dm.zq1.setSql(QStringLiteral("call three_rows()"));
    // The null array stands for the first round, in which the file stays missing; the second
    // writes a file that cannot be loaded. The test is isNull() because it means "write nothing",
    // not "write an empty file".
    for (const QByteArray& content : {QByteArray(), QByteArray("not a library")}) {
        if (!content.isNull()) {
            // The inner block closes the file, which flushes the text to disk before open() tries
            // to load it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            dm.zq1.open();
            QFAIL("no error without a usable client library");
        } catch (const DeskError& e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY(!dm.fd.connected());
    }
}

void TestDatabase::wrongAccountCarriesTheServerMessage() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    // Set after connect(), which would otherwise put the right password back.
    dm.fd.setParam(QStringLiteral("Password"), QStringLiteral("wrong"));
    dm.zq1.setSql(QStringLiteral("call three_rows()"));
    try {
        dm.zq1.open();
        QFAIL("no error for a wrong password");
    } catch (const DeskError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Access denied for user 'dbtester'")),
                 qPrintable(e.message()));
    }
    QVERIFY(!dm.fd.connected());
}

void TestDatabase::parameterChangesCloseTheConnection() {
    DeskFolder folder;
    Tdm dm;
    // Read before connect() sets its own values: these are what a new Tdm starts with.
    QCOMPARE(dm.fd.param(QStringLiteral("Port")), QStringLiteral("3030"));
    QCOMPARE(dm.fd.driverName(), QStringLiteral("MySQL"));
    connect(dm);
    dm.fd.open();
    QVERIFY(dm.fd.connected());
    // The same values again: still open.
    connect(dm);
    QVERIFY(dm.fd.connected());
    // An empty value removes the parameter, and as that is a change, the open connection is
    // closed.
    dm.fd.setParam(QStringLiteral("Database"), QString());
    QVERIFY(!dm.fd.connected());
    QVERIFY(!dm.fd.hasParam(QStringLiteral("Database")));
    // The connection is already closed here; closing it again, even twice, must do no harm.
    dm.fd.close();
    dm.fd.close();
    // Opening the query opens the connection with the current parameters.
    connect(dm);
    dm.zq1.setSql(QStringLiteral("call three_rows()"));
    dm.zq1.open();
    QVERIFY(dm.fd.connected());
}

// One port is not a number, one is above 65535 and one is negative. setParam() stands outside the
// try block, so it has to accept the text; the error is expected from open() and must quote the
// port.
void TestDatabase::invalidPort() {
    DeskFolder folder;
    Tdm dm;
    connect(dm);
    for (const QString& port :
         {QStringLiteral("33a6"), QStringLiteral("70000"), QStringLiteral("-1")}) {
        dm.fd.setParam(QStringLiteral("Port"), port);
        try {
            dm.fd.open();
            QFAIL("no error for an invalid port");
        } catch (const DeskError& e) {
            QVERIFY2(e.message().contains(port), qPrintable(e.message()));
        }
    }
}

// Runs the tests on a QCoreApplication, without a GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
