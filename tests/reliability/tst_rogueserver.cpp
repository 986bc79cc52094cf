// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "RogueServer.h"
#include "data/DbError.h"
#include "data/DbQuery.h"
#include "data/Tdm.h"
#include "platform/errors/DeskError.h"
#include "queue/QueueConnection.h"
#include "support/TestSupport.h"

namespace {

void signInTo(DbConnection& fd, const RogueServer& rogue) {
    fd.setDriverName(QStringLiteral("MySQL"));
    fd.setParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    fd.setParam(QStringLiteral("Port"), QString::number(rogue.port()));
    fd.setParam(QStringLiteral("User_Name"), QStringLiteral("adminloket"));
    fd.setParam(QStringLiteral("Password"), QStringLiteral("desk-pw"));
    fd.setParam(QStringLiteral("Database"), QStringLiteral("antrian"));
}

}  // namespace

// Servers that answer the way no sound server does.
class TestRogueServer : public QObject {
    Q_OBJECT

private slots:
    void localInfileRequestGetsNoFile();
    void answerWithoutErrorCodeIsSentAgainThenReported_data();
    void clearTextLoginRequestGetsNoPassword();
    void oldGreetingUnderRequiredTls_data();
    void oldGreetingUnderRequiredTls();
    void answerWithoutErrorCodeIsSentAgainThenReported();
};

// A rogue or spoofed server that answers the sign-in call with a LOCAL INFILE request gets
// no file: the desk neither offers to send files when it connects nor sends the one asked
// for, and the call fails.
void TestRogueServer::localInfileRequestGetsNoFile() {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("operator-notes.txt"));
    const QByteArray content = "private operator notes 5e1c0d";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    RogueServer rogue(path.toLocal8Bit());
    QVERIFY(rogue.port() > 0);

    DeskFolder folder;
    QueueConnection q(Tdm::clientLibraryPath());
    signInTo(q.connection(), rogue);

    QVERIFY_THROWS_EXCEPTION(
        DeskError, q.client().signIn(QStringLiteral("petugas1"), QStringLiteral("Rahasia-01")));

    QVERIFY(rogue.query().contains("login_cek"));
    QVERIFY(rogue.requestSent());
    // CLIENT_LOCAL_FILES: the desk never says it would send files.
    QCOMPARE(rogue.clientCapabilities() & 0x80u, 0u);
    QVERIFY(rogue.clientCapabilities() != 0);
    for (const QByteArray& packet : rogue.afterRequest()) {
        QVERIFY2(!packet.contains(content), packet.constData());
    }
}

// A fake server that answers the login with a switch to the clear-text method (which would
// send the database password as it is) gets nothing: the desk uses only the login methods of
// the service's accounts, and the connection fails.
void TestRogueServer::clearTextLoginRequestGetsNoPassword() {
    RogueServer rogue{RogueServer::AskForClearText{}};
    QVERIFY(rogue.port() > 0);
    DeskFolder folder;
    QueueConnection q(Tdm::clientLibraryPath());
    signInTo(q.connection(), rogue);

    QVERIFY_THROWS_EXCEPTION(
        DeskError, q.client().signIn(QStringLiteral("petugas1"), QStringLiteral("Rahasia-01")));

    QVERIFY(rogue.requestSent());
    QVERIFY(rogue.query().isEmpty());
    for (const QByteArray& packet : rogue.afterRequest()) {
        QVERIFY2(!packet.contains("desk-pw"), packet.constData());
    }
}

void TestRogueServer::oldGreetingUnderRequiredTls_data() {
    QTest::addColumn<QString>("tls");
    QTest::addColumn<bool>("loginSent");
    QTest::newRow("prefer: the login goes out in clear") << "prefer" << true;
    QTest::newRow("require: nothing is sent") << "require" << false;
}

// A server (or a relay) whose greeting offers neither TLS nor pluggable login methods leaves
// the client library its built-in native login, which would send the account's name and its
// answer to the scramble in clear. Under "tls=require" without a CA or a pin the desk sends
// nothing at all and says why.
void TestRogueServer::oldGreetingUnderRequiredTls() {
    QFETCH(QString, tls);
    QFETCH(bool, loginSent);
    RogueServer rogue{RogueServer::OldGreeting{}};
    QVERIFY(rogue.port() > 0);
    DeskFolder folder;
    Tdm dm;
    signInTo(dm.fd, rogue);
    dm.fd.setParam(QStringLiteral("TLS"), tls);
    dm.zq1.setSql(QStringLiteral("SELECT 1"));
    QString refusal;
    try {
        dm.zq1.open();
        QFAIL("signed in to a server that never answered the login");
    } catch (const DeskError& e) {
        refusal = e.message();
    }
    if (loginSent) {
        QVERIFY2(rogue.received().contains("adminloket"), rogue.received().toHex().constData());
    } else {
        QCOMPARE(rogue.received().toHex(), QByteArray());
        QVERIFY2(refusal.contains(QStringLiteral("does not offer TLS")), qPrintable(refusal));
    }
}

// A cluster node that replayed a call can answer it with the row of its result set but without
// the result set's head (column count and columns), as captured from MariaDB 10.11 with Galera:
// the client library fails the call with neither an error code nor a text. A desk's call is
// sent again, each time on a new connection, and in the end the failure is reported with words
// of its own rather than an empty message. A ticket issue is never sent again: the first may
// have landed, and a visitor must not get two tickets.
void TestRogueServer::answerWithoutErrorCodeIsSentAgainThenReported_data() {
    QTest::addColumn<bool>("issue");
    QTest::addColumn<int>("queries");
    QTest::newRow("a desk's check") << false << DbQuery::kResends + 1;
    QTest::newRow("a kiosk's issue") << true << 1;
}

void TestRogueServer::answerWithoutErrorCodeIsSentAgainThenReported() {
    QFETCH(bool, issue);
    QFETCH(int, queries);
    RogueServer rogue(RogueServer::AnswerWith{{
        QByteArray("\x05"
                   "15040"
                   "\x02"
                   "48"
                   "\x13"
                   "2026-12-17 16:21:09"),              // the row
        QByteArray("\xfe\x00\x00\x2a\x00", 5),          // end of rows
        QByteArray("\x00\x0b\x00\x22\x00\x00\x00", 7),  // end of call
    }});
    QVERIFY(rogue.port() > 0);
    DeskFolder folder;
    QueueConnection q(Tdm::clientLibraryPath());
    signInTo(q.connection(), rogue);
    try {
        if (issue) {
            q.client().issue(QStringLiteral("DUKCAPIL"));
        } else {
            q.client().check(QStringLiteral("DUKCAPIL"));
        }
        QFAIL("the call succeeded");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), 0u);
        QVERIFY2(e.message().contains(QStringLiteral("no answer")), qPrintable(e.message()));
    }
    QCOMPARE(rogue.queries(), queries);
    QCOMPARE(rogue.queriesOnAUsedConnection(), 0);
    QCOMPARE(q.client().lastCallMayHaveRepeated(), !issue);
}

QTEST_GUILESS_MAIN(TestRogueServer)
#include "tst_rogueserver.moc"
