#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

#include "IcmpResponder.h"
#include "platform/errors/DeskError.h"
#include "platform/services/IcmpClient.h"
#include "support/NetNamespace.h"

Q_DECLARE_METATYPE(IcmpClient::Outcome)
Q_DECLARE_METATYPE(IcmpResponder::Answer)

namespace {

// Where a row runs: in the machine's own network, or in a private namespace where only
// raw ICMP sockets or also ICMP datagram sockets may be opened.
enum class Where { Here, RawSockets, DatagramSockets };

NetNamespace::Setup setupFor(Where where) {
    return NetNamespace::Setup{.datagramSockets = where == Where::DatagramSockets};
}

const char* outcomeName(IcmpClient::Outcome outcome) {
    switch (outcome) {
        case IcmpClient::Outcome::EchoReply:
            return "EchoReply";
        case IcmpClient::Outcome::Timeout:
            return "Timeout";
        case IcmpClient::Outcome::OtherReply:
            return "OtherReply";
    }
    return "?";
}

bool datagramSocketsAllowed() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

// Pings and returns the error text; fails the test when no DeskError comes.
QString pingError(IcmpClient& client) {
    try {
        const auto outcome = client.ping();
        return QStringLiteral("no error, outcome %1").arg(QLatin1String(outcomeName(outcome)));
    } catch (const DeskError& e) {
        return e.message();
    }
}

}  // namespace

Q_DECLARE_METATYPE(Where)

class IcmpClientTest : public QObject {
    Q_OBJECT
private slots:
    void echoReply_data();
    void echoReply();
    void timeout_data();
    void timeout();
    void answers_data();
    void answers();
    void sendFails_data();
    void sendFails();
    void unresolvable_data();
    void unresolvable();
};

void IcmpClientTest::echoReply_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<Where>("where");
    QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << Where::Here;
    QTest::newRow("localhost") << QStringLiteral("localhost") << Where::Here;
    QTest::newRow("127.0.0.1, raw socket") << QStringLiteral("127.0.0.1") << Where::RawSockets;
    QTest::newRow("localhost, raw socket") << QStringLiteral("localhost") << Where::RawSockets;
    QTest::newRow("127.0.0.1, datagram socket")
        << QStringLiteral("127.0.0.1") << Where::DatagramSockets;
    QTest::newRow("localhost, datagram socket")
        << QStringLiteral("localhost") << Where::DatagramSockets;
}

void IcmpClientTest::echoReply() {
    QFETCH(QString, host);
    QFETCH(Where, where);
    if (where != Where::Here && !NetNamespace::inside()) {
        NetNamespace::rerun(setupFor(where));
        return;
    }
    if (where != Where::Here) {
        QCOMPARE(datagramSocketsAllowed(), where == Where::DatagramSockets);
    }
    IcmpClient client;
    client.setHost(host);
    QCOMPARE(client.ping(), IcmpClient::Outcome::EchoReply);
    // A second echo on the same client is a new request, answered on its own.
    QCOMPARE(client.ping(), IcmpClient::Outcome::EchoReply);
}

void IcmpClientTest::timeout_data() {
    QTest::addColumn<Where>("where");
    QTest::newRow("raw socket") << Where::RawSockets;
    QTest::newRow("datagram socket") << Where::DatagramSockets;
}

void IcmpClientTest::timeout() {
    QFETCH(Where, where);
    if (!NetNamespace::inside()) {
        auto setup = setupFor(where);
        setup.answerEcho = false;
        NetNamespace::rerun(setup);
        return;
    }
    IcmpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    QCOMPARE(client.receiveTimeout(), 1000);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(client.ping(), IcmpClient::Outcome::Timeout);
    // It waits the whole time-out, and not much longer (a hang guard, not a speed test).
    QVERIFY2(elapsed.elapsed() >= 950, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));

    client.setReceiveTimeout(200);
    elapsed.restart();
    QCOMPARE(client.ping(), IcmpClient::Outcome::Timeout);
    QVERIFY2(elapsed.elapsed() < 4000, qPrintable(QString::number(elapsed.elapsed())));
}

void IcmpClientTest::answers_data() {
    using A = IcmpResponder::Answer;
    using O = IcmpClient::Outcome;
    QTest::addColumn<Where>("where");
    QTest::addColumn<QList<A>>("answers");
    QTest::addColumn<O>("expected");
    const QList<A> foreign{A::ReplyOtherId, A::ReplyOtherSequence, A::UnreachableOtherId,
                           A::UnreachableOtherSequence, A::UnreachableOtherDestination};
    for (const Where where : {Where::RawSockets, Where::DatagramSockets}) {
        const char* socket = where == Where::RawSockets ? "raw" : "datagram";
        QTest::addRow("%s: reply", socket) << where << QList<A>{A::Reply} << O::EchoReply;
        QTest::addRow("%s: unreachable", socket)
            << where << QList<A>{A::Unreachable} << O::OtherReply;
        QTest::addRow("%s: time exceeded", socket)
            << where << QList<A>{A::TimeExceeded} << O::OtherReply;
        QTest::addRow("%s: answers to other echoes only", socket) << where << foreign << O::Timeout;
        QTest::addRow("%s: other echoes, then the reply", socket)
            << where << foreign + QList<A>{A::Reply} << O::EchoReply;
        QTest::addRow("%s: other echoes, then unreachable", socket)
            << where << foreign + QList<A>{A::Unreachable} << O::OtherReply;
    }
}

void IcmpClientTest::answers() {
    QFETCH(Where, where);
    QFETCH(QList<IcmpResponder::Answer>, answers);
    QFETCH(IcmpClient::Outcome, expected);
    if (!NetNamespace::inside()) {
        auto setup = setupFor(where);
        setup.answerEcho = false;
        NetNamespace::rerun(setup);
        return;
    }
    IcmpResponder responder;
    QVERIFY2(responder.isOpen(), "the responder needs a raw ICMP socket");
    bool answered = false;
    std::thread far([&] {
        answered = responder.waitForRequest(3000);
        if (answered) {
            for (const auto answer : answers) {
                responder.send(answer);
            }
        }
    });
    IcmpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    const auto outcome = client.ping();
    far.join();
    QVERIFY2(answered, "no echo request reached the responder");
    QCOMPARE(outcomeName(outcome), outcomeName(expected));
}

void IcmpClientTest::sendFails_data() {
    QTest::addColumn<Where>("where");
    QTest::newRow("raw socket") << Where::RawSockets;
    QTest::newRow("datagram socket") << Where::DatagramSockets;
}

void IcmpClientTest::sendFails() {
    QFETCH(Where, where);
    if (!NetNamespace::inside()) {
        auto setup = setupFor(where);
        setup.loopbackUp = false;
        NetNamespace::rerun(setup);
        return;
    }
    IcmpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    const QString message = pingError(client);
    QVERIFY2(message.contains(QLatin1String("127.0.0.1")), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENETUNREACH))),
             qPrintable(message));
}

void IcmpClientTest::unresolvable_data() {
    QTest::addColumn<QString>("host");
    QTest::newRow("reserved name") << QStringLiteral("no-such-host.invalid");
    QTest::newRow("empty") << QString();
    QTest::newRow("malformed address") << QStringLiteral("127.0.0.1.5");
}

void IcmpClientTest::unresolvable() {
    QFETCH(QString, host);
    // Inside a namespace with nothing but loopback the lookup cannot leave the machine.
    if (!NetNamespace::inside()) {
        NetNamespace::rerun({});
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (rc == 0) {
        ::freeaddrinfo(found);
        QSKIP("this machine's resolver answers for the name");
    }
    IcmpClient client;
    client.setHost(host);
    QElapsedTimer elapsed;
    elapsed.start();
    const QString message = pingError(client);
    QVERIFY2(message.contains(QStringLiteral("'%1'").arg(host)), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(::gai_strerror(rc))), qPrintable(message));
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
}

QTEST_GUILESS_MAIN(IcmpClientTest)
#include "tst_icmpclient.moc"
