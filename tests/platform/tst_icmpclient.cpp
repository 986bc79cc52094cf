// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>
#include <grp.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

#include "IcmpResponder.h"
#include "platform/errors/DeskError.h"
#include "platform/services/IcmpClient.h"
#include "support/NetNamespace.h"

// Pings through IcmpClient against real sockets and checks the outcome or the error text, on raw
// and datagram ICMP sockets and, where a port is set, by TCP. Apart from the rows of echoReply
// that use the machine's own network, a test first passes itself to NetNamespace::rerun() with the
// setup it needs and returns; its checks run where inside() is true. Tests that choose the answers
// themselves turn off the kernel's echo replies and run an IcmpResponder in a second thread. That
// thread is joined before its results are read.
Q_DECLARE_METATYPE(IcmpClient::Outcome)
Q_DECLARE_METATYPE(IcmpResponder::Answer)

namespace {

// Where a row runs: in the machine's own network, or in a private namespace where only
// raw ICMP sockets or also ICMP datagram sockets may be opened.
enum class Where { Here, RawSockets, DatagramSockets };

// Only the datagram permission depends on the row. The remaining fields keep their defaults, and a
// test changes those it needs afterwards.
NetNamespace::Setup setupFor(Where where) {
    return NetNamespace::Setup{.datagramSockets = where == Where::DatagramSockets};
}

// Names make a failed comparison readable, and they are also what the unprivileged child sends
// back through its pipe.
const char* outcomeName(IcmpClient::Outcome outcome) {
    switch (outcome) {
        case IcmpClient::Outcome::EchoReply:
            return "EchoReply";
        case IcmpClient::Outcome::Timeout:
            return "Timeout";
        case IcmpClient::Outcome::OtherReply:
            return "OtherReply";
        case IcmpClient::Outcome::PortAnswered:
            return "PortAnswered";
    }
    return "?";
}

// Finds out by opening one, so it reports what the kernel allows this process at this moment.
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
        // Does not fail by itself: the text holds neither the host nor a system error, so the
        // caller's check for those fails and prints it.
        return QStringLiteral("no error, outcome %1").arg(QLatin1String(outcomeName(outcome)));
    } catch (const DeskError& e) {
        return e.message();
    }
}

// A TCP socket listening on 127.0.0.1: the kernel completes connections to it on its own.
class Listener {
public:
    // The address leaves the port at 0, so the kernel picks a free one and getsockname() tells
    // which. If a step fails, port() stays 0.
    Listener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_fd, 16) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~Listener() { ::close(m_fd); }
    // Two copies would close the same descriptor twice.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    uint16_t port() const { return m_port; }

private:
    int m_fd;
    uint16_t m_port = 0;
};

// A port of 127.0.0.1 on which nothing listens.
uint16_t closedPort() {
    // The port was free a moment ago and its listener closes on return, so connections to it are
    // refused. A listener the caller already holds keeps its own port, so the two differ.
    const Listener listener;
    return listener.port();
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Pings from a child process that runs as nobody:nogroup with no capability, as the
// installed desk runs; returns the outcome's name, or what went wrong.
QByteArray pingUnprivileged(const QString& host, uint16_t port) {
    // The child reports through this pipe, since after the fork it shares no variables with the
    // parent.
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    // The child ends with _exit() and so never returns into the test framework, whose remaining
    // tests and exit handlers belong to the parent.
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray result;
        // Groups go first, because without the root user id the process may no longer change them.
        // Setting the real, effective and saved ids together leaves no way back, and giving up
        // user 0 also clears the capabilities.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            result = "cannot drop privileges";
        } else if (const int raw = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP); raw >= 0) {
            // A raw socket that still opens means privilege is left, and the ping would then not
            // show what an ordinary user gets.
            result = "a raw socket is still allowed";
        } else {
            IcmpClient client;
            client.setHost(host);
            client.setPort(port);
            try {
                result = outcomeName(client.ping());
            } catch (const DeskError& e) {
                result = "error: " + e.message().toUtf8();
            }
        }
        (void)!::write(pipe[1], result.constData(), result.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    // The loop ends when the last write end is closed. That takes both the child's exit and the
    // parent's own close just above; with the parent's copy open, the read would wait for ever.
    QByteArray result;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, n);
    }
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// A name with two addresses: first 10.9.0.2, behind a link with nobody at its other end, so
// that nothing there ever answers; then 127.0.0.1. The resolver is told to keep that order.
NetNamespace::Setup twoAddresses(NetNamespace::Setup setup) {
    setup.commands << QStringLiteral("ip link add v0 type veth peer name v1")
                   << QStringLiteral("ip addr add 10.9.0.1/24 dev v0")
                   << QStringLiteral("ip link set v0 up");
    setup.files = {{QStringLiteral("/etc/hosts"),
                    "127.0.0.1 localhost\n10.9.0.2 cluster.test\n127.0.0.1 cluster.test\n"},
                   {QStringLiteral("/etc/gai.conf"), "precedence ::ffff:10.9.0.0/120 100\n"}};
    return setup;
}

QStringList addressesOf(const QString& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list each address once per type, and the comparison
    // of the list would fail.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QStringList addresses;
    // A failed lookup gives an empty list.
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
            char text[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, text,
                        sizeof text);
            addresses << QString::fromLatin1(text);
        }
        ::freeaddrinfo(found);
    }
    return addresses;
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
    void floodEndsInTime_data();
    void floodEndsInTime();
    void portWhenEchoIsDropped_data();
    void portWhenEchoIsDropped();
    void anyAddressOfTheName_data();
    void anyAddressOfTheName();
    void unprivileged_data();
    void unprivileged();
};

void IcmpClientTest::echoReply_data() {
    QTest::addColumn<QString>("host");
    // The rows with localhost add a name lookup to the same ping.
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
    // Only rows that need certain socket permissions move to a namespace; the others go straight
    // on.
    if (where != Where::Here && !NetNamespace::inside()) {
        NetNamespace::rerun(setupFor(where));
        return;
    }
    if (where != Where::Here) {
        // Checks that the namespace really allows or forbids datagram sockets, so that a row tests
        // the kind of socket it is named after.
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
        // The kernel answers loopback echoes by itself; with that off, a ping gets no reply.
        setup.answerEcho = false;
        NetNamespace::rerun(setup);
        return;
    }
    IcmpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    // The default in milliseconds, which the bounds below rely on.
    QCOMPARE(client.receiveTimeout(), 1000);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(client.ping(), IcmpClient::Outcome::Timeout);
    // It waits the whole time-out, and not much longer (a hang guard, not a speed test).
    QVERIFY2(elapsed.elapsed() >= 950, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));

    // The new time-out applies to the next ping of the same client. The bound is wide because it
    // only guards against a hang.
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
    // Each of these differs from a proper answer in one point: id, sequence, the quoted id,
    // sequence or destination, or the sender's address. None may end the wait.
    const QList<A> foreign{A::ReplyOtherId,
                           A::ReplyOtherSequence,
                           A::UnreachableOtherId,
                           A::UnreachableOtherSequence,
                           A::UnreachableOtherDestination,
                           A::ReplyFromOtherAddress};
    // Seven rows for each kind of socket. They differ in what the kernel filters: a raw socket
    // sees ICMP traffic of others too, while a datagram socket is matched by id.
    for (const Where where : {Where::RawSockets, Where::DatagramSockets}) {
        const char* socket = where == Where::RawSockets ? "raw" : "datagram";
        QTest::addRow("%s: reply", socket) << where << QList<A>{A::Reply} << O::EchoReply;
        QTest::addRow("%s: unreachable", socket)
            << where << QList<A>{A::Unreachable} << O::OtherReply;
        QTest::addRow("%s: time exceeded", socket)
            << where << QList<A>{A::TimeExceeded} << O::OtherReply;
        QTest::addRow("%s: the reply, but from another address", socket)
            << where << QList<A>{A::ReplyFromOtherAddress} << O::Timeout;
        // With nothing but unrelated answers the client has to go on to its time-out instead of
        // reporting the first packet it reads.
        QTest::addRow("%s: answers to other echoes only", socket) << where << foreign << O::Timeout;
        // The right answer comes last, so the client must still be reading after dropping six
        // others.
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
    // Opened before the ping starts, so the request waits in this socket's buffer even if the
    // thread gets going late.
    IcmpResponder responder;
    QVERIFY2(responder.isOpen(), "the responder needs a raw ICMP socket");
    bool answered = false;
    std::thread far([&] {
        // Gives up after three seconds, so the join below ends even when no request comes. The
        // plain bool is enough because it is read only after the join.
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
    // Joins ahead of the checks: a failed check returns at once, and destroying a thread that is
    // still joinable ends the program.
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
    // The message must name both the address and the system's reason. strerror() runs in this same
    // process, so the wording matches the locale.
    const QString message = pingError(client);
    QVERIFY2(message.contains(QLatin1String("127.0.0.1")), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENETUNREACH))),
             qPrintable(message));
}

void IcmpClientTest::unresolvable_data() {
    QTest::addColumn<QString>("host");
    // The .invalid domain is reserved and never resolves in the public DNS. The last row has five
    // parts, one too many for an IPv4 address.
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
    // The test asks the resolver first, to learn which error this system gives for the host and so
    // which text to expect.
    const int rc = ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (rc == 0) {
        ::freeaddrinfo(found);
        // Some resolvers answer for names that do not exist; then there is no failure to test.
        QSKIP("this machine's resolver answers for the name");
    }
    IcmpClient client;
    client.setHost(host);
    QElapsedTimer elapsed;
    elapsed.start();
    const QString message = pingError(client);
    // The quotes make even an empty host visible, as ''.
    QVERIFY2(message.contains(QStringLiteral("'%1'").arg(host)), qPrintable(message));
    QVERIFY2(message.contains(QString::fromLocal8Bit(::gai_strerror(rc))), qPrintable(message));
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
}

void IcmpClientTest::floodEndsInTime_data() {
    QTest::addColumn<Where>("where");
    QTest::newRow("raw socket") << Where::RawSockets;
    QTest::newRow("datagram socket") << Where::DatagramSockets;
}

// Replies to some other echo pour in during the whole wait: the probe still ends at its
// time-out, however busy its socket is.
void IcmpClientTest::floodEndsInTime() {
    QFETCH(Where, where);
    if (!NetNamespace::inside()) {
        auto setup = setupFor(where);
        setup.answerEcho = false;
        NetNamespace::rerun(setup);
        return;
    }
    IcmpResponder responder;
    QVERIFY2(responder.isOpen(), "the responder needs a raw ICMP socket");
    // Atomic because the flooding thread reads it while this one sets it. The other two variables
    // are read only after the join.
    std::atomic<bool> stop{false};
    bool requested = false;
    long flooded = 0;
    std::thread far([&] {
        requested = responder.waitForRequest(3000);
        if (requested) {
            flooded = responder.flood(stop);
        }
    });
    IcmpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    QElapsedTimer elapsed;
    elapsed.start();
    const auto outcome = client.ping();
    // Taken before the flood is stopped, so the time for joining the thread is not counted.
    const qint64 took = elapsed.elapsed();
    // Must come before the join, since flood() returns only once this is set.
    stop = true;
    far.join();
    QVERIFY2(requested, "no echo request reached the responder");
    QCOMPARE(outcomeName(outcome), "Timeout");
    qInfo("%ld unrelated replies during the wait of %lld ms", flooded, took);
    // A hang guard, not a speed test: the flood never stops by itself.
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
}

void IcmpClientTest::portWhenEchoIsDropped_data() {
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<IcmpClient::Outcome>("expected");
    using O = IcmpClient::Outcome;
    // An open port counts as an answer when the echo gets none; a refused connection gives
    // OtherReply rather than Timeout.
    QTest::newRow("raw socket, listening") << Where::RawSockets << true << O::PortAnswered;
    QTest::newRow("datagram socket, listening")
        << Where::DatagramSockets << true << O::PortAnswered;
    QTest::newRow("raw socket, nothing listens") << Where::RawSockets << false << O::OtherReply;
    QTest::newRow("datagram socket, nothing listens")
        << Where::DatagramSockets << false << O::OtherReply;
}

// A host that drops echo but accepts connections on the database port is reachable; one
// that drops echo and refuses the port is not.
void IcmpClientTest::portWhenEchoIsDropped() {
    QFETCH(Where, where);
    QFETCH(bool, listening);
    QFETCH(IcmpClient::Outcome, expected);
    if (!NetNamespace::inside()) {
        auto setup = setupFor(where);
        setup.answerEcho = false;
        NetNamespace::rerun(setup);
        return;
    }
    // Stays open to the end of the test, also in the rows that ping a closed port instead.
    const Listener listener;
    IcmpClient client;
    client.setHost(QStringLiteral("127.0.0.1"));
    // Setting a port gives the client a second way to reach the host besides the echo.
    client.setPort(listening ? listener.port() : closedPort());
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(outcomeName(client.ping()), outcomeName(expected));
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
}

void IcmpClientTest::anyAddressOfTheName_data() {
    QTest::addColumn<Where>("where");
    QTest::addColumn<bool>("answerEcho");
    QTest::addColumn<IcmpClient::Outcome>("expected");
    using O = IcmpClient::Outcome;
    // The port is open in these rows too, yet the expected outcome is the echo: a reply to it
    // comes before an answer from the port.
    QTest::newRow("echo, raw socket") << Where::RawSockets << true << O::EchoReply;
    QTest::newRow("echo, datagram socket") << Where::DatagramSockets << true << O::EchoReply;
    QTest::newRow("port, echo dropped") << Where::DatagramSockets << false << O::PortAnswered;
}

// Of the two addresses of the name, only the second answers.
void IcmpClientTest::anyAddressOfTheName() {
    QFETCH(Where, where);
    QFETCH(bool, answerEcho);
    QFETCH(IcmpClient::Outcome, expected);
    if (!NetNamespace::inside()) {
        auto setup = twoAddresses(setupFor(where));
        setup.answerEcho = answerEcho;
        NetNamespace::rerun(setup);
        return;
    }
    QCOMPARE(addressesOf(QStringLiteral("cluster.test")),
             QStringList({QStringLiteral("10.9.0.2"), QStringLiteral("127.0.0.1")}));
    const Listener listener;
    IcmpClient client;
    client.setHost(QStringLiteral("cluster.test"));
    client.setPort(listener.port());
    QCOMPARE(outcomeName(client.ping()), outcomeName(expected));
}

void IcmpClientTest::unprivileged_data() {
    QTest::addColumn<bool>("datagramSockets");
    QTest::addColumn<bool>("answerEcho");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QByteArray>("expected");
    // The port is closed here, so only the echo can give this result.
    QTest::newRow("datagram sockets allowed") << true << true << false << QByteArray("EchoReply");
    QTest::newRow("no ICMP socket, port open")
        << false << true << true << QByteArray("PortAnswered");
    QTest::newRow("no ICMP socket, echo dropped, port open")
        << false << false << true << QByteArray("PortAnswered");
    // The kernel would answer an echo, but without an ICMP socket none can be sent, and the
    // refused port decides.
    QTest::newRow("no ICMP socket, port closed")
        << false << true << false << QByteArray("OtherReply");
}

// The desk holds no privilege: as nobody, where ping_group_range allows datagram ICMP the
// echo goes out that way, and elsewhere the port answers for the host.
void IcmpClientTest::unprivileged() {
    QFETCH(bool, datagramSockets);
    QFETCH(bool, answerEcho);
    QFETCH(bool, listening);
    QFETCH(QByteArray, expected);
    if (!NetNamespace::inside()) {
        // Here the row sets both fields directly, since it varies the echo as well as the sockets.
        NetNamespace::rerun({.answerEcho = answerEcho, .datagramSockets = datagramSockets});
        return;
    }
    // Lives in the parent and outlasts the child's ping, because pingUnprivileged() returns only
    // after the child has ended.
    const Listener listener;
    QCOMPARE(
        pingUnprivileged(QStringLiteral("127.0.0.1"), listening ? listener.port() : closedPort()),
        expected);
}

// Nothing here draws, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(IcmpClientTest)
#include "tst_icmpclient.moc"
