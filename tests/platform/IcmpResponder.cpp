// SPDX-License-Identifier: GPL-3.0-or-later
#include "IcmpResponder.h"

#include <arpa/inet.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtEndian>
#include <chrono>

namespace {

// Catches an echo request on a raw ICMP socket and sends hand-built answers to it.
// waitForRequest() keeps the whole packet, and the id, sequence and payload of the answers are
// read from that copy, so it must have returned true before anything is sent. send() and flood()
// prepare a body, changed where an answer should not match; sendIcmp() adds type, code and
// checksum, and the kernel puts the IP header in front.
constexpr int kIcmpOffsetId = 4;
// Both offsets count from the start of the ICMP header. Bodies handed to sendIcmp() begin four
// bytes later, so there an echo's id is at 0 and its sequence at 2.
constexpr int kIcmpOffsetSequence = 6;

// The complement of the sum of big-endian 16-bit words. The bytes 00 00 00 00 12 34 00 01 add up
// to 0x1235, which gives 0xedca. The checksum field must be zero while summing.
uint16_t checksum(const QByteArray& data) {
    uint32_t sum = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    // An odd last byte counts as the high half of a word padded with zero.
    if (data.size() % 2 != 0) {
        sum += static_cast<uint32_t>(bytes[data.size() - 1] << 8);
    }
    // Folding can carry again: 0x1ffff becomes 0x10000 and then 1, hence a loop.
    while (sum >> 16 != 0) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

// Writes in place, so offset + 2 must not pass the end. Writing to a QByteArray copy detaches it
// and leaves the source unchanged.
void put16(QByteArray& data, qsizetype offset, uint16_t value) {
    qToBigEndian(value, data.data() + offset);
}

// The low four bits count 32-bit words: a first byte of 0x45 means 20 bytes.
int ipHeaderLength(const QByteArray& packet) {
    return (packet.at(0) & 0x0f) * 4;
}

}  // namespace

// A raw socket needs privilege. On failure the descriptor is negative and isOpen() is false.
IcmpResponder::IcmpResponder() : m_fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)) {}

IcmpResponder::~IcmpResponder() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool IcmpResponder::waitForRequest(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        pollfd waiting{m_fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast cuts fractions, so 0.4 ms left would poll with 0 and spin; the extra
        // millisecond prevents that.
        if (::poll(&waiting, 1, static_cast<int>(left.count()) + 1) <= 0) {
            continue;
        }
        QByteArray packet(1500, Qt::Uninitialized);
        const ssize_t size = ::recv(m_fd, packet.data(), packet.size(), 0);
        // Also covers a failed read, since the signed comparison keeps -1 below the header size.
        if (size < static_cast<ssize_t>(sizeof(iphdr))) {
            continue;
        }
        packet.resize(size);
        const int ipLength = ipHeaderLength(packet);
        iphdr ip;
        // Copied out because the byte buffer promises no alignment for the struct.
        std::memcpy(&ip, packet.constData(), sizeof ip);
        // The size is checked again because the header may carry options; only then may the type
        // byte be read. The socket sees other ICMP traffic as well, which this drops.
        if (size >= ipLength + ICMP_MINLEN && ip.daddr == htonl(INADDR_LOOPBACK) &&
            static_cast<uint8_t>(packet.at(ipLength)) == ICMP_ECHO) {
            m_request = packet;
            return true;
        }
    }
    return false;
}

uint16_t IcmpResponder::requestId() const {
    return qFromBigEndian<uint16_t>(m_request->constData() + ipHeaderLength(*m_request) +
                                    kIcmpOffsetId);
}

uint16_t IcmpResponder::requestSequence() const {
    return qFromBigEndian<uint16_t>(m_request->constData() + ipHeaderLength(*m_request) +
                                    kIcmpOffsetSequence);
}

QByteArray IcmpResponder::quote() const {
    // The eight bytes after the IP header reach through id and sequence, enough to tell whose echo
    // an error is about.
    return m_request->left(ipHeaderLength(*m_request) + 8);
}

void IcmpResponder::sendIcmp(uint8_t type, uint8_t code, const QByteArray& body,
                             const char* source) {
    QByteArray message(4, '\0');
    message[0] = static_cast<char>(type);
    message[1] = static_cast<char>(code);
    message += body;
    // Bytes 2 and 3 are still zero here, as the checksum needs.
    put16(message, 2, checksum(message));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = m_fd;
    // Another source address takes a second socket bound to it, so m_fd stays unbound for later
    // sends.
    if (source != nullptr) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    ::sendto(fd, message.constData(), message.size(), 0, reinterpret_cast<sockaddr*>(&to),
             sizeof to);
    if (fd != m_fd) {
        ::close(fd);
    }
}

long IcmpResponder::flood(const std::atomic<bool>& stop) {
    QByteArray body = m_request->mid(ipHeaderLength(*m_request) + kIcmpOffsetId);
    long sent = 0;
    for (uint16_t sequence = requestSequence() + 1; !stop; ++sequence) {
        // The counter wraps at 65535, so a long run comes round to the real sequence, which would
        // be a true reply and is left out.
        if (sequence == requestSequence()) {
            continue;
        }
        put16(body, 2, sequence);
        sendIcmp(ICMP_ECHOREPLY, 0, body);
        ++sent;
    }
    return sent;
}

void IcmpResponder::send(Answer answer) {
    // An echo reply: id, sequence and the request's payload.
    const QByteArray echo = m_request->mid(ipHeaderLength(*m_request) + kIcmpOffsetId);
    // An error: four unused bytes, then the quoted request.
    const QByteArray error = QByteArray(4, '\0') + quote();
    // Start of the quoted ICMP part in an error body: 24 with a plain 20-byte IP header, which
    // puts the quoted id at 28.
    const int quotedIcmp = 4 + ipHeaderLength(*m_request);
    QByteArray body;
    switch (answer) {
        case Answer::Reply:
            sendIcmp(ICMP_ECHOREPLY, 0, echo);
            return;
        case Answer::ReplyOtherId:
            body = echo;
            // Flipping fixed bits gives an id that differs from the request's whatever its value.
            put16(body, 0, requestId() ^ 0x5a5a);
            sendIcmp(ICMP_ECHOREPLY, 0, body);
            return;
        case Answer::ReplyOtherSequence:
            body = echo;
            put16(body, 2, requestSequence() + 1);
            sendIcmp(ICMP_ECHOREPLY, 0, body);
            return;
        case Answer::Unreachable:
            sendIcmp(ICMP_DEST_UNREACH, ICMP_HOST_UNREACH, error);
            return;
        case Answer::TimeExceeded:
            sendIcmp(ICMP_TIME_EXCEEDED, ICMP_EXC_TTL, error);
            return;
        case Answer::UnreachableOtherId:
            body = error;
            put16(body, quotedIcmp + kIcmpOffsetId, requestId() ^ 0x5a5a);
            sendIcmp(ICMP_DEST_UNREACH, ICMP_HOST_UNREACH, body);
            return;
        case Answer::UnreachableOtherSequence:
            body = error;
            put16(body, quotedIcmp + kIcmpOffsetSequence, requestSequence() + 1);
            sendIcmp(ICMP_DEST_UNREACH, ICMP_HOST_UNREACH, body);
            return;
        case Answer::ReplyFromOtherAddress:
            sendIcmp(ICMP_ECHOREPLY, 0, echo, "127.0.0.2");
            return;
        case Answer::UnreachableOtherDestination:
            // The same echo, as if it had been sent to 127.0.0.2.
            body = error;
            body[4 + offsetof(iphdr, daddr) + 3] = 2;
            sendIcmp(ICMP_DEST_UNREACH, ICMP_HOST_UNREACH, body);
            return;
    }
}
