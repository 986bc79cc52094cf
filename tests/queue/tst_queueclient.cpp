// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "data/DbError.h"
#include "data/Tdm.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"
#include "support/DeskHarness.h"

namespace {

// Checks the typed queue client against a live server by comparing what it returns, field by
// field, with data the cases put there themselves. Each case builds a Seeded, whose harness stores
// the operator before the client gets its settings, and then sends its calls through a
// QueueOperation, which holds the connection open for as long as it lives. The kiosk account,
// prepared once before the cases run, is used only for issuing tickets. One row of the error case
// points the client at a closed port instead.
const QString kKioskUser = QStringLiteral("qckiosk");
const QString kKioskPassword = QStringLiteral("qc-kiosk-pw");

// The harness seeds this record and the assertions compare against the same one, so a value
// changed here stays consistent, except for the tenant label, which operatorSignsIn spells out.
Operator clientOperator() {
    Operator op;
    op.tenant = QStringLiteral("QCLIENT");
    op.tenantName = QStringLiteral("Kantor Pajak");
    op.urusan = QStringLiteral("NPWP");
    op.user = QStringLiteral("qcpetugas");
    // The capitals matter: operatorSignsIn lowers this password and expects a refusal, which an
    // all-lower-case value could not show.
    op.password = QStringLiteral("Sandi-Klien-1");
    op.fullName = QStringLiteral("Rina Wati");
    op.loket = QStringLiteral("4");
    return op;
}

// Where every case starts: the client's operator seeded on the test server, and a client
// with a connection of its own, signed in to the server with the given settings.
struct Seeded {
    explicit Seeded(const ConnectionSettings& with = TestServer::connection())
        : q(Tdm::clientLibraryPath()) {
        // Only the client gets the settings passed in. The harness seeds by its own means, so this
        // works even when those settings lead to a closed port.
        desk.seed(op);
        q.client().apply(with);
    }
    // The cases unpack these members with structured bindings, which go by declaration order, so a
    // member added or moved here changes every such line.
    DeskHarness desk;
    const Operator op = clientOperator();
    QueueConnection q;
};

}  // namespace

// The typed client on the real queue service: what each procedure answers, as typed
// values, and the server's errors with their codes.
class TestQueueClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void operatorSignsIn();
    void queueIsCheckedCalledAndListed();
    void ticketIsIssued();
    void passwordIsReadAndChanged();
    void errorsKeepCodeAndMessage_data();
    void errorsKeepCodeAndMessage();
};

// Qt Test runs this once, before the first case. The kiosk account may execute the issuing
// procedure and is given nothing else here.
void TestQueueClient::initTestCase() {
    TestServer root;
    // IF NOT EXISTS and INSERT IGNORE let this run again on a server that already has the account.
    // An existing account keeps its old password, so a new kKioskPassword takes effect only once
    // the user is dropped. The bare '%' host has no digit after it, so arg() leaves it alone.
    root.exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2';"
                             "GRANT EXECUTE ON PROCEDURE antrian.antrian_ambil TO '%1'@'%';"
                             "INSERT IGNORE INTO antrian.desk_account_tenant VALUES ('%1', '')")
                  .arg(kKioskUser, kKioskPassword));
}

void TestQueueClient::operatorSignsIn() {
    Seeded s;
    auto& [desk, op, q] = s;
    QueueOperation operation(q.client());

    const std::optional<QueueOperator> signedIn = operation->signIn(op.user, op.password);
    QVERIFY(signedIn);
    QCOMPARE(signedIn->userName, op.user);
    QCOMPARE(signedIn->fullName, op.fullName);
    QCOMPARE(signedIn->tenantId, op.tenant);
    QCOMPARE(signedIn->tenantNama, op.tenantName);
    QCOMPARE(signedIn->tenantUrusan, op.urusan);
    QCOMPARE(signedIn->loket, op.loket);
    QCOMPARE(signedIn->tenantLabel(), QStringLiteral("Kantor Pajak - NPWP"));
    // The connection stays for the rest of the operation.
    QVERIFY(q.client().connected());

    // Only the case differs, so this shows that the password is compared case-sensitively. A
    // refused login comes back as an empty optional; an exception would fail the case.
    QVERIFY(!operation->signIn(op.user, op.password.toLower()));
    QVERIFY(!operation->signIn(QString(), QString()));
}

void TestQueueClient::queueIsCheckedCalledAndListed() {
    Seeded s;
    auto& [desk, op, q] = s;
    desk.setWaiting(op.tenant, 3);
    {
        // The inner block ends this operation early, so that the connection can be checked
        // afterwards.
        QueueOperation operation(q.client());
        const std::optional<QueueState> before = operation->check(op.tenant);
        QVERIFY(before);
        QCOMPARE(before->waiting, 3);
        QCOMPARE(before->waitingText, QStringLiteral("3"));
        QCOMPARE(before->ready, QStringLiteral("1"));
        // A dash means that nothing has been called yet.
        QCOMPARE(before->lastCalled, QStringLiteral("-"));
        QVERIFY(!before->readyId.isEmpty());

        // The entry is called by its id, not by the number printed on the ticket.
        operation->call(before->readyId, op.loket);
        const QList<CalledTicket> first = operation->called(op.tenant);
        QCOMPARE(first.size(), 1);
        const CalledTicket called = first.first();
        QCOMPARE(called.id, before->readyId);
        QCOMPARE(called.number, QStringLiteral("1"));
        QVERIFY(!called.calledAt.isEmpty());

        // One call moves everything by one: waiting goes from 3 to 2, ticket 1 becomes the last
        // called and ticket 2 the ready one.
        const std::optional<QueueState> after = operation->check(op.tenant);
        QVERIFY(after);
        QCOMPARE(after->waiting, 2);
        QCOMPARE(after->lastCalled, QStringLiteral("1"));
        QCOMPARE(after->ready, QStringLiteral("2"));

        // A second call of the same ticket from its counter is a recall: listed once more.
        operation->call(before->readyId, op.loket);
        const QList<CalledTicket> list = operation->called(op.tenant);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().id, called.id);
        QCOMPARE(list.first().number, called.number);
    }
    QVERIFY(!q.client().connected());

    // This clears the called ticket as well as the waiting ones: called() listed one entry a
    // moment ago and must now be empty.
    desk.setWaiting(op.tenant, 0);
    QVERIFY(!q.client().check(op.tenant));
    QVERIFY(q.client().called(op.tenant).isEmpty());
    // The two calls above ran outside a QueueOperation, so no end of scope closes their
    // connection.
    q.client().close();
}

void TestQueueClient::ticketIsIssued() {
    // The default desk account may not run the issuing procedure, as the 1370 row of the error
    // case shows, so this case signs in as the kiosk.
    Seeded s(TestServer::connection(kKioskUser, kKioskPassword));
    auto& [desk, op, kiosk] = s;
    desk.setWaiting(op.tenant, 2);
    QueueOperation operation(kiosk.client());

    const QueueTicket first = operation->issue(op.tenant);
    const QueueTicket second = operation->issue(op.tenant);
    // The two seeded tickets hold numbers 1 and 2, so the issued ones must be 3 and 4.
    QCOMPARE(first.number, 3);
    QCOMPARE(second.number, 4);
    QCOMPARE(first.tenantId, op.tenant);
    // Two waited before the first, and the first before the second.
    QCOMPARE(first.waitingBefore, 2);
    QCOMPARE(second.waitingBefore, 3);
    QVERIFY(!first.id.isEmpty());
    QVERIFY(first.id != second.id);
    // Issuing adds a row each time, so a call sent twice would leave an extra ticket. The count
    // below checks the same on the server: two seeded plus two issued make 4.
    QVERIFY(!kiosk.client().lastCallMayHaveRepeated());
    QCOMPARE(desk.server.value(QStringLiteral("SELECT COUNT(*) FROM antrian WHERE tenant_id = "
                                              "'%1' AND ar_tanggal = CURDATE()")
                                   .arg(op.tenant)),
             QStringLiteral("4"));
}

void TestQueueClient::passwordIsReadAndChanged() {
    Seeded s;
    auto& [desk, op, q] = s;
    QueueOperation operation(q.client());

    QCOMPARE(operation->currentPassword(op.user), op.password);
    operation->changePassword(op.user, QStringLiteral("Sandi-Baru-22"));
    QCOMPARE(operation->currentPassword(op.user), QStringLiteral("Sandi-Baru-22"));
    QVERIFY(operation->signIn(op.user, QStringLiteral("Sandi-Baru-22")));
    // An unknown user gives an empty string rather than an error. QCOMPARE treats null and empty
    // strings as equal, so this does not tell them apart.
    QCOMPARE(operation->currentPassword(QStringLiteral("qc-nobody")), QString());
}

// The test body compares "what" with literal strings, and a value it does not recognise falls
// through to check(). The codes need their u suffix because the type of each value must match its
// column.
void TestQueueClient::errorsKeepCodeAndMessage_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<uint>("code");
    // The message as the server or the library gave it, up to the end of what is certain.
    QTest::addColumn<QString>("message");
    QTest::newRow("procedure's refusal")
        << "unknown entry" << 1644u << "admloket_call_new: unknown queue entry 999999999";
    // Also what an account gets for a procedure the server lacks: named, with the cure.
    QTest::newRow("procedure the account may not run")
        << "issue as a desk" << 1370u
        << "Akun basis data program ini tidak dapat menjalankan prosedur antrian_ambil: "
           "layanan antrian di server belum memilikinya (perlu ditingkatkan";
    // The text stops at the bracket because the detail after it depends on the system.
    QTest::newRow("no server on the port")
        << "closed port" << 2002u << "Can't connect to server on '127.0.0.1' (";
}

void TestQueueClient::errorsKeepCodeAndMessage() {
    QFETCH(QString, what);
    QFETCH(uint, code);
    QFETCH(QString, message);
    Seeded s(what == QLatin1String("closed port")
                 ? TestServer::connection(TestServer::deskUser(), TestServer::deskPassword(), 1)
                 : TestServer::connection());
    auto& [desk, op, q] = s;
    QueueOperation operation(q.client());
    try {
        if (what == QLatin1String("unknown entry")) {
            operation->call(QStringLiteral("999999999"), op.loket);
        } else if (what == QLatin1String("issue as a desk")) {
            operation->issue(op.tenant);
        } else {
            operation->check(op.tenant);
        }
        // QFAIL records the failure and returns, so a call that wrongly succeeds never reaches the
        // handler.
        QFAIL("the call succeeded");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), code);
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestQueueClient)
#include "tst_queueclient.moc"
