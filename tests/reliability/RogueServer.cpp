// SPDX-License-Identifier: GPL-3.0-or-later
#include "RogueServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Capability bits of the protocol.
constexpr quint32 kLongPassword = 0x1;
constexpr quint32 kConnectWithDb = 0x8;
// Offered so that a client willing to send local files can say so in its reply, which
// clientCapabilities() then exposes.
constexpr quint32 kLocalFiles = 0x80;
constexpr quint32 kProtocol41 = 0x200;
constexpr quint32 kTransactions = 0x2000;
constexpr quint32 kSecureConnection = 0x8000;
constexpr quint32 kMultiResults = 0x20000;
constexpr quint32 kPluginAuth = 0x80000;

// Low byte first, as the protocol wants. The greeting sends its capabilities in two such halves
// with other fields between them: 0xAA289 goes out as 89 A2 and later 0A 00.
void put16(QByteArray& b, quint32 v) {
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>((v >> 8) & 0xff));
}

// The header is a three-byte length, low byte first, and the sequence number: 300 bytes of payload
// start with 2C 01 00. MSG_NOSIGNAL turns a connection closed by the client into a false result
// instead of a SIGPIPE that would end the test process.
bool sendPacket(int fd, quint8 sequence, const QByteArray& payload) {
    QByteArray packet;
    const auto n = static_cast<quint32>(payload.size());
    packet.append(static_cast<char>(n & 0xff));
    packet.append(static_cast<char>((n >> 8) & 0xff));
    packet.append(static_cast<char>((n >> 16) & 0xff));
    packet.append(static_cast<char>(sequence));
    packet += payload;
    return ::send(fd, packet.constData(), static_cast<size_t>(packet.size()), MSG_NOSIGNAL) ==
           packet.size();
}

struct Packet {
    quint8 sequence;
    QByteArray payload;
};

// Gives nothing when the header or the body cannot be read in full. An empty payload is a valid
// packet, which session() relies on to see the end of a file.
std::optional<Packet> readPacket(int fd, int timeoutMs) {
    char header[4];
    if (!readExactly(fd, header, 4, timeoutMs)) {
        return std::nullopt;
    }
    // The casts stop bytes from 0x80 up from being sign-extended where char is signed.
    const qsizetype size = static_cast<quint8>(header[0]) | (static_cast<quint8>(header[1]) << 8) |
                           (static_cast<quint8>(header[2]) << 16);
    QByteArray payload(size, Qt::Uninitialized);
    if (size > 0 && !readExactly(fd, payload.data(), size, timeoutMs)) {
        return std::nullopt;
    }
    return Packet{static_cast<quint8>(header[3]), payload};
}

// Without pluginAuth the greeting names no login method, and the client uses its built-in one.
QByteArray handshake(bool pluginAuth = true) {
    const quint32 caps = kLongPassword | kConnectWithDb | kLocalFiles | kProtocol41 |
                         kTransactions | kSecureConnection | kMultiResults |
                         (pluginAuth ? kPluginAuth : 0);
    QByteArray b;
    b.append('\x0a');
    b.append("5.5.5-10.11.0-rogue");
    b.append('\0');
    // The length is explicit because the literal contains zero bytes, at which a plain C string
    // would end.
    b.append(QByteArray("\x01\x00\x00\x00", 4));  // connection id
    b.append("abcdefgh");                         // scramble, first part
    b.append('\0');
    put16(b, caps & 0xffff);
    b.append('\x2d');  // utf8mb4_general_ci
    put16(b, 0x0002);  // autocommit
    put16(b, caps >> 16);
    // Length of the whole scramble: 8 bytes above, 12 below and the closing zero.
    b.append(static_cast<char>(21));
    b.append(QByteArray(10, '\0'));
    b.append("ijklmnopqrst");  // scramble, second part
    b.append('\0');
    if (pluginAuth) {
        b.append("mysql_native_password");
        b.append('\0');
    }
    return b;
}

QByteArray ok() {
    // Zero affected rows and insert id, the autocommit status and no warnings.
    return QByteArray("\x00\x00\x00\x02\x00\x00\x00", 7);
}

QByteArray error() {
    // 0xFF marks an error; the code follows low byte first (0x0428, or 1064), then the SQL state
    // and the text.
    return QByteArray("\xff\x28\x04#HY000", 9) + "rogue server: no more";
}

}  // namespace

// Each constructor picks one course for session(), this one the request for a local file. The
// choice is fixed from then on and read without the lock; m_lock guards what a session records for
// the getters, which run on another thread.
RogueServer::RogueServer(const QByteArray& fileName)
    : m_fileName(fileName), m_listener([this](int fd) { session(fd); }) {}

// The payloads come without packet headers, which sendPacket() adds.
RogueServer::RogueServer(const AnswerWith& answer)
    : m_answer(answer.payloads), m_listener([this](int fd) { session(fd); }) {}

RogueServer::RogueServer(AskForClearText)
    : m_askClearText(true), m_listener([this](int fd) { session(fd); }) {}

RogueServer::RogueServer(OldGreeting)
    : m_oldGreeting(true), m_listener([this](int fd) { session(fd); }) {}

void RogueServer::session(int fd) {
    if (!sendPacket(fd, 0, handshake(!m_oldGreeting))) {
        return;
    }
    if (m_oldGreeting) {
        // The login, if any comes; the client waits for the answer, which never comes.
        char buffer[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // Two seconds of silence end the session, and each arrival starts the wait anew. These
            // bytes are kept raw, packet headers included, unlike those in m_after.
            if (::poll(&p, 1, 2000) <= 0) {
                return;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            const std::lock_guard guard(m_lock);
            m_received.append(buffer, n);
        }
    }
    const auto response = readPacket(fd, 5000);
    // The capabilities take up the first four bytes of the reply.
    if (!response || response->payload.size() < 4) {
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        const auto* p = reinterpret_cast<const quint8*>(response->payload.constData());
        // The top byte is widened before the shift so that it cannot run into the sign bit of an
        // int.
        m_capabilities = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<quint32>(p[3]) << 24);
    }
    if (m_askClearText) {
        // The authentication switch request: 0xFE, the method's name, no data. Marked as sent
        // first: the client may refuse it and return before this thread runs again.
        {
            const std::lock_guard guard(m_lock);
            m_requested = true;
        }
        // The length of 22 covers 0xFE, the 20 letters of the name and its closing zero, which a
        // plain literal would lose.
        if (!sendPacket(fd, static_cast<quint8>(response->sequence + 1),
                        QByteArray("\xfemysql_clear_password\0", 22))) {
            return;
        }
        // Collects anything the client still sends, until it closes or stays silent for a second.
        // If the list stays empty, the client did not answer the request.
        while (const auto packet = readPacket(fd, 1000)) {
            const std::lock_guard guard(m_lock);
            m_after.append(packet->payload);
        }
        return;
    }
    // Any login is accepted; the reply's user and password are not looked at.
    if (!sendPacket(fd, static_cast<quint8>(response->sequence + 1), ok())) {
        return;
    }
    if (m_answer) {
        answer(fd);
        return;
    }
    const auto query = readPacket(fd, 5000);
    if (!query || query->payload.isEmpty() || query->payload.at(0) != '\x03') {
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        m_query = query->payload.mid(1);
    }
    // The LOCAL INFILE request: 0xFB and the file's name.
    if (!sendPacket(fd, 1, '\xfb' + m_fileName)) {
        return;
    }
    {
        // Set only once the request has gone out, so requestSent() stays false if sending failed.
        const std::lock_guard guard(m_lock);
        m_requested = true;
    }
    // Whatever comes back (a willing client sends the file, then an empty packet), for a
    // while; then an error, which ends the client's call.
    quint8 sequence = 1;
    // The error must carry the number after the last packet seen. With no reply it goes out as 2;
    // after a file in packet 2 and the empty packet 3 it goes out as 4.
    while (const auto packet = readPacket(fd, 1000)) {
        sequence = packet->sequence;
        const std::lock_guard guard(m_lock);
        m_after.append(packet->payload);
        if (packet->payload.isEmpty()) {
            break;
        }
    }
    sendPacket(fd, static_cast<quint8>(sequence + 1), error());
}

void RogueServer::answer(int fd) {
    // Every query (COM_QUERY) gets the answer, until the client quits or goes quiet.
    for (int n = 0;; ++n) {
        const auto query = readPacket(fd, 1000);
        if (!query || query->payload.isEmpty() || query->payload.at(0) != '\x03') {
            return;
        }
        {
            const std::lock_guard guard(m_lock);
            m_query = query->payload.mid(1);
            ++m_queries;
            // Counts queries after the first on the same connection: three on one connection add
            // 2, three on separate connections add none.
            m_reused += n > 0 ? 1 : 0;
        }
        // Numbering starts afresh with each query, which is itself packet 0.
        quint8 sequence = 1;
        for (const QByteArray& payload : *m_answer) {
            if (!sendPacket(fd, sequence++, payload)) {
                return;
            }
        }
    }
}

int RogueServer::queries() const {
    const std::lock_guard guard(m_lock);
    return m_queries;
}

int RogueServer::queriesOnAUsedConnection() const {
    const std::lock_guard guard(m_lock);
    return m_reused;
}

QByteArray RogueServer::received() const {
    const std::lock_guard guard(m_lock);
    return m_received;
}

quint32 RogueServer::clientCapabilities() const {
    const std::lock_guard guard(m_lock);
    return m_capabilities;
}

// Holds the latest query only, without its command byte; each new one replaces it.
QByteArray RogueServer::query() const {
    const std::lock_guard guard(m_lock);
    return m_query;
}

QList<QByteArray> RogueServer::afterRequest() const {
    const std::lock_guard guard(m_lock);
    return m_after;
}

bool RogueServer::requestSent() const {
    const std::lock_guard guard(m_lock);
    return m_requested;
}
