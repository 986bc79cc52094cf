#include "platform/services/IcmpClient.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/errors/DeskError.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPayload[] = "adminloket echo 0123456789abcdef";
constexpr size_t kPayloadSize = sizeof(kPayload) - 1;
constexpr size_t kEchoSize = ICMP_MINLEN + kPayloadSize;

std::atomic<uint16_t> g_sequence{0};

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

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

in_addr resolve(const QString& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    hints.ai_protocol = IPPROTO_ICMP;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (rc != 0) {
        throw DeskError(QStringLiteral("Cannot resolve the host '%1': %2")
                            .arg(host, QString::fromLocal8Bit(::gai_strerror(rc))));
    }
    const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

// The echo this call sends; what comes back is matched against it.
struct Echo {
    in_addr target;
    uint16_t id;
    uint16_t sequence;
    bool datagram;  // an ICMP datagram socket: the kernel picks the id and filters by it
};

// An ICMP header at the start of data that belongs to our echo: our request (quoted in an
// error) or its reply, by type, id and sequence.
bool isOurs(const Echo& echo, const uint8_t* data, size_t size, uint8_t type) {
    if (size < ICMP_MINLEN) {
        return false;
    }
    icmphdr header;
    std::memcpy(&header, data, sizeof header);
    return header.type == type && ntohs(header.un.echo.sequence) == echo.sequence &&
           (echo.datagram || ntohs(header.un.echo.id) == echo.id);
}

bool isErrorType(uint8_t type) {
    return type == ICMP_DEST_UNREACH || type == ICMP_SOURCE_QUENCH || type == ICMP_REDIRECT ||
           type == ICMP_TIME_EXCEEDED || type == ICMP_PARAMETERPROB;
}

// One IPv4 packet as a raw socket delivers it, with its ICMP part. Returns how it answers
// our echo, or nothing when it is not about our echo at all.
std::optional<IcmpClient::Outcome> classifyRaw(const Echo& echo, const uint8_t* data, size_t size) {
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
    if (isOurs(echo, icmp, icmpSize, ICMP_ECHOREPLY)) {
        return IcmpClient::Outcome::EchoReply;
    }
    if (!isErrorType(icmp[0])) {
        return {};
    }
    // An error quotes the IP header and the first eight bytes of the packet it is about.
    const uint8_t* quoted = icmp + ICMP_MINLEN;
    const size_t quotedSize = icmpSize - ICMP_MINLEN;
    if (quotedSize < sizeof(iphdr)) {
        return {};
    }
    iphdr inner;
    std::memcpy(&inner, quoted, sizeof inner);
    const size_t innerLength = inner.ihl * 4u;
    if (inner.protocol != IPPROTO_ICMP || inner.daddr != echo.target.s_addr ||
        innerLength < sizeof inner || quotedSize < innerLength + ICMP_MINLEN) {
        return {};
    }
    if (isOurs(echo, quoted + innerLength, quotedSize - innerLength, ICMP_ECHO)) {
        return IcmpClient::Outcome::OtherReply;
    }
    return {};
}

// An ICMP error the kernel matched to our datagram socket by id; it hands back the ICMP
// part of the request it quotes, and that request's destination as the message's address.
std::optional<IcmpClient::Outcome> readErrorQueue(const Echo& echo, int fd) {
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
    const ssize_t size = ::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size < 0 || destination.sin_addr.s_addr != echo.target.s_addr) {
        return {};
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) {
            continue;
        }
        sock_extended_err error;
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_ICMP &&
            isOurs(echo, data.data(), static_cast<size_t>(size), ICMP_ECHO)) {
            return IcmpClient::Outcome::OtherReply;
        }
    }
    return {};
}

std::optional<IcmpClient::Outcome> readAnswer(const Echo& echo, int fd) {
    std::array<uint8_t, 1500> data;
    const ssize_t size = ::recv(fd, data.data(), data.size(), MSG_DONTWAIT);
    if (size < 0) {
        return {};
    }
    if (!echo.datagram) {
        return classifyRaw(echo, data.data(), static_cast<size_t>(size));
    }
    // A datagram socket delivers the ICMP part only, and only replies to its own id.
    if (isOurs(echo, data.data(), static_cast<size_t>(size), ICMP_ECHOREPLY)) {
        return IcmpClient::Outcome::EchoReply;
    }
    return {};
}

int openSocket(bool& datagram) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    datagram = fd >= 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    }
    if (fd < 0) {
        throw DeskError(QStringLiteral("Cannot open an ICMP socket: %1").arg(systemError(errno)));
    }
    return fd;
}

std::array<uint8_t, kEchoSize> echoRequest(const Echo& echo) {
    std::array<uint8_t, kEchoSize> request{};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.id = htons(echo.id);
    header.un.echo.sequence = htons(echo.sequence);
    std::memcpy(request.data(), &header, sizeof header);
    std::memcpy(request.data() + ICMP_MINLEN, kPayload, kPayloadSize);
    header.checksum = checksum(request.data(), request.size());
    std::memcpy(request.data(), &header, sizeof header);
    return request;
}

// Waits until the deadline for an answer to our echo, passing over everything else.
IcmpClient::Outcome waitForAnswer(const Echo& echo, int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::max<long long>(0, left)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            throw DeskError(
                QStringLiteral("Cannot wait for the echo reply: %1").arg(systemError(errno)));
        }
        if (ready == 0) {
            return IcmpClient::Outcome::Timeout;
        }
        if ((waiting.revents & POLLERR) != 0) {
            if (echo.datagram) {
                if (const auto outcome = readErrorQueue(echo, fd)) {
                    return *outcome;
                }
            }
            // A raw socket also flags some ICMP errors as a pending socket error; the packet
            // itself arrives as data. Clear the flag so that poll waits again.
            int pending = 0;
            socklen_t length = sizeof pending;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length);
        }
        if ((waiting.revents & POLLIN) != 0) {
            if (const auto outcome = readAnswer(echo, fd)) {
                return *outcome;
            }
        }
    }
}

}  // namespace

IcmpClient::Outcome IcmpClient::ping() {
    Echo echo{};
    echo.target = resolve(m_host);
    Socket socket(openSocket(echo.datagram));
    if (echo.datagram) {
        const int on = 1;
        ::setsockopt(socket.fd(), IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }
    // A datagram socket replaces the id with its own.
    echo.id = static_cast<uint16_t>(QRandomGenerator::global()->bounded(1, 0x10000));
    echo.sequence = ++g_sequence;

    const auto request = echoRequest(echo);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = echo.target;
    if (::sendto(socket.fd(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        throw DeskError(QStringLiteral("Cannot send the echo request to '%1': %2")
                            .arg(m_host, systemError(errno)));
    }
    return waitForAnswer(echo, socket.fd(),
                         Clock::now() + std::chrono::milliseconds(std::max(0, m_receiveTimeout)));
}
