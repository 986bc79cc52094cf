// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/IcmpEcho.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kPayload[] = "adminloket echo 0123456789abcdef";
constexpr size_t kPayloadSize = sizeof(kPayload) - 1;
constexpr size_t kEchoSize = ICMP_MINLEN + kPayloadSize;
// Packets read per wake-up; the caller checks its deadline between batches.
constexpr int kBatch = 64;

std::atomic<uint16_t> g_sequence{0};

uint16_t checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (size % 2 != 0) {
        sum += static_cast<uint32_t>(data[size - 1] << 8);
    }
    while (sum >> 16 != 0) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return htons(static_cast<uint16_t>(~sum));
}

bool isErrorType(uint8_t type) {
    return type == ICMP_DEST_UNREACH || type == ICMP_SOURCE_QUENCH || type == ICMP_REDIRECT ||
           type == ICMP_TIME_EXCEEDED || type == ICMP_PARAMETERPROB;
}

}  // namespace

IcmpEcho::IcmpEcho(const QList<in_addr>& targets) : m_targets(targets) {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_datagram = m_fd >= 0;
    if (m_fd < 0) {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    }
    if (m_fd < 0) {
        m_openError = errno;
        return;
    }
    if (m_datagram) {
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }
    // A datagram socket replaces the id with its own.
    m_id = static_cast<uint16_t>(QRandomGenerator::global()->bounded(1, 0x10000));
    m_sequence = ++g_sequence;
}

IcmpEcho::~IcmpEcho() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int IcmpEcho::send(qsizetype target) {
    std::array<uint8_t, kEchoSize> request{};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.id = htons(m_id);
    header.un.echo.sequence = htons(m_sequence);
    std::memcpy(request.data(), &header, sizeof header);
    std::memcpy(request.data() + ICMP_MINLEN, kPayload, kPayloadSize);
    header.checksum = checksum(request.data(), request.size());
    std::memcpy(request.data(), &header, sizeof header);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = m_targets.at(target);
    const ssize_t sent = ::sendto(m_fd, request.data(), request.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent < 0 ? errno : 0;
}

std::optional<qsizetype> IcmpEcho::targetOf(in_addr_t address) const {
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        if (m_targets.at(i).s_addr == address) {
            return i;
        }
    }
    return {};
}

// An ICMP header at the start of data that belongs to our echo: our request (quoted in an
// error) or its reply, by type, id and sequence.
bool IcmpEcho::isOurs(const uint8_t* icmp, size_t size, uint8_t type) const {
    if (size < ICMP_MINLEN) {
        return false;
    }
    icmphdr header;
    std::memcpy(&header, icmp, sizeof header);
    return header.type == type && ntohs(header.un.echo.sequence) == m_sequence &&
           (m_datagram || ntohs(header.un.echo.id) == m_id);
}

// One IPv4 packet as a raw socket delivers it.
std::optional<IcmpEcho::Answer> IcmpEcho::classifyRaw(const uint8_t* data, size_t size) const {
    if (size < sizeof(iphdr)) {
        return {};
    }
    iphdr ip;
    std::memcpy(&ip, data, sizeof ip);
    const size_t ipLength = ip.ihl * 4u;
    if (ip.protocol != IPPROTO_ICMP || ipLength < sizeof ip || size < ipLength + ICMP_MINLEN) {
        return {};
    }
    const uint8_t* icmp = data + ipLength;
    const size_t icmpSize = size - ipLength;
    if (isOurs(icmp, icmpSize, ICMP_ECHOREPLY)) {
        // Only the host the echo went to answers it.
        if (const auto target = targetOf(ip.saddr)) {
            return Answer{*target, true};
        }
        return {};
    }
    if (!isErrorType(icmp[0])) {
        return {};
    }
    // An error comes from any router on the way; it quotes the IP header and the first
    // eight bytes of the packet it is about.
    const uint8_t* quoted = icmp + ICMP_MINLEN;
    const size_t quotedSize = icmpSize - ICMP_MINLEN;
    if (quotedSize < sizeof(iphdr)) {
        return {};
    }
    iphdr inner;
    std::memcpy(&inner, quoted, sizeof inner);
    const size_t innerLength = inner.ihl * 4u;
    const auto target = targetOf(inner.daddr);
    if (inner.protocol != IPPROTO_ICMP || !target || innerLength < sizeof inner ||
        quotedSize < innerLength + ICMP_MINLEN) {
        return {};
    }
    if (isOurs(quoted + innerLength, quotedSize - innerLength, ICMP_ECHO)) {
        return Answer{*target, false};
    }
    return {};
}

// A datagram socket delivers the ICMP part only, and only replies to its own id; the
// sender comes with it.
std::optional<IcmpEcho::Answer> IcmpEcho::classifyDatagram(const uint8_t* data, size_t size,
                                                           in_addr_t source) const {
    const auto target = targetOf(source);
    if (target && isOurs(data, size, ICMP_ECHOREPLY)) {
        return Answer{*target, true};
    }
    return {};
}

// An ICMP error the kernel matched to our datagram socket by id; it hands back the ICMP
// part of the request it quotes, and that request's destination as the message's address.
std::optional<IcmpEcho::Answer> IcmpEcho::readErrorQueue() const {
    std::array<uint8_t, 512> data;
    std::array<char, 512> control;
    iovec io{data.data(), data.size()};
    sockaddr_in destination{};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t size = ::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    const auto target = targetOf(destination.sin_addr.s_addr);
    if (size < 0 || !target) {
        return {};
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) {
            continue;
        }
        sock_extended_err error;
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_ICMP &&
            isOurs(data.data(), static_cast<size_t>(size), ICMP_ECHO)) {
            return Answer{*target, false};
        }
    }
    return {};
}

QList<IcmpEcho::Answer> IcmpEcho::receive(short revents) {
    QList<Answer> answers;
    if ((revents & POLLERR) != 0) {
        if (m_datagram) {
            if (const auto answer = readErrorQueue()) {
                answers.append(*answer);
            }
        }
        // A raw socket also flags some ICMP errors as a pending socket error; the packet
        // itself arrives as data. Clear the flag so that poll waits again.
        int pending = 0;
        socklen_t length = sizeof pending;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &length);
    }
    if ((revents & POLLIN) == 0) {
        return answers;
    }
    for (int i = 0; i < kBatch; ++i) {
        std::array<uint8_t, 1500> data;
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t size = ::recvfrom(m_fd, data.data(), data.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (size < 0) {
            break;
        }
        const auto answer = m_datagram ? classifyDatagram(data.data(), static_cast<size_t>(size),
                                                          source.sin_addr.s_addr)
                                       : classifyRaw(data.data(), static_cast<size_t>(size));
        if (answer) {
            answers.append(*answer);
        }
    }
    return answers;
}
