// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// The reachability probe of the database server: one ICMP echo over IPv4 to every address
// of the host, and when no echo reply comes, a TCP connection to the database port of each,
// all within the receive timeout. Many servers drop echo; one that accepts a connection on
// its database port is there all the same. A name that resolves to several addresses (a
// cluster's name) is reachable when any of them is.
//
// The echo goes out over an unprivileged ICMP datagram socket where the system allows it,
// a raw socket where the process already may; with neither, only the port is tried.
class IcmpClient {
public:
    enum class Outcome {
        EchoReply,     // an address answered the echo
        PortAnswered,  // no echo reply, but an address accepted the connection
        Timeout,       // nothing answered in time
        OtherReply,    // only ICMP errors (say, destination unreachable) and refusals
    };

    // Protocol numbers of ICMP for IPv4 and IPv6.
    static constexpr int kProtocolIPv4 = 1;
    static constexpr int kProtocolIPv6 = 58;

    void setHost(const QString& host) { m_host = host; }
    const QString& host() const { return m_host; }
    void setReceiveTimeout(int ms) { m_receiveTimeout = ms; }
    int receiveTimeout() const { return m_receiveTimeout; }
    // The TCP port tried when no echo reply comes; 0 tries none.
    void setPort(uint16_t port) { m_port = port; }
    uint16_t port() const { return m_port; }
    int protocol() const { return kProtocolIPv4; }

    // Probes host() and waits up to receiveTimeout() for an answer. Throws DeskError when
    // the host cannot be resolved, or when nothing at all could be sent to it.
    Outcome ping();

private:
    QString m_host;
    int m_receiveTimeout = 1000;
    uint16_t m_port = 0;
};
