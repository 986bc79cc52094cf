#pragma once

#include <QString>

// One ICMP echo over IPv4: an unprivileged ICMP datagram socket where the system allows
// it, a raw socket otherwise.
class IcmpClient {
public:
    enum class Outcome { EchoReply, Timeout, OtherReply };

    // Protocol numbers of ICMP for IPv4 and IPv6.
    static constexpr int kProtocolIPv4 = 1;
    static constexpr int kProtocolIPv6 = 58;

    void setHost(const QString& host) { m_host = host; }
    const QString& host() const { return m_host; }
    void setReceiveTimeout(int ms) { m_receiveTimeout = ms; }
    int receiveTimeout() const { return m_receiveTimeout; }
    int protocol() const { return kProtocolIPv4; }

    // Sends one echo request to host() and waits up to receiveTimeout() for the answer.
    // Throws DeskError when the host cannot be resolved or the socket fails.
    Outcome ping();

private:
    QString m_host;
    int m_receiveTimeout = 1000;
};
