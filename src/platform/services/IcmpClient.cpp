// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/IcmpClient.h"

#include <netdb.h>
#include <poll.h>

#include <QList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/errors/DeskError.h"
#include "platform/services/IcmpEcho.h"
#include "platform/services/PortProbe.h"

namespace {

using Clock = std::chrono::steady_clock;

// Probes a host by echo and by TCP connection until one address answers or time runs out. Each
// ping() builds a fresh Probe, whose constructor resolves the name and opens the echo socket;
// run() then sends the echoes and loops over starting due connections, checking whether anything
// is still open, and waiting in poll(). The targets, pending echoes and port probes share one
// index per address. A positive answer ends the loop at once, while errors are only remembered for
// the final outcome.
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every IPv4 address of the host, in the resolver's order, each once.
QList<in_addr> resolve(const QString& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo() may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (rc != 0) {
        throw DeskError(QStringLiteral("Cannot resolve the host '%1': %2")
                            .arg(host, QString::fromLocal8Bit(::gai_strerror(rc))));
    }
    QList<in_addr> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const in_addr address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        const bool known = std::any_of(addresses.begin(), addresses.end(),
                                       [&](in_addr b) { return b.s_addr == address.s_addr; });
        if (!known) {
            addresses.append(address);
        }
    }
    ::freeaddrinfo(found);
    return addresses;
}

// One probe: the echoes, then the connections, and the answers as they come.
class Probe {
public:
    // The clock starts after resolve() returns, so a slow name lookup does not use up the timeout.
    // Members are initialised in declaration order, so m_targets and m_start must stay declared
    // ahead of the members computed from them.
    Probe(const QString& host, uint16_t port, std::chrono::milliseconds timeout)
        : m_host(host),
          m_port(port),
          m_targets(resolve(host)),
          m_start(Clock::now()),
          m_deadline(m_start + timeout),
          m_echo(m_targets),
          m_echoPending(m_targets.size(), false),
          m_ports(m_targets.size()) {
        // The echo has the first quarter of the time to itself, so that a host that
        // answers it is not also asked for a connection.
        m_portsFrom = m_echo.isOpen() ? m_start + timeout / 4 : m_start;
    }

    IcmpClient::Outcome run() {
        sendEchoes();
        for (;;) {
            const auto now = Clock::now();
            // Checked before anything else in the round, so a timeout of 0 sends the echoes but
            // neither waits nor tries a port.
            if (now >= m_deadline) {
                break;
            }
            if (startPorts(now)) {
                return IcmpClient::Outcome::PortAnswered;
            }
            // Comes after startPorts(), which may have just settled the last open address; the
            // probe then ends without sitting out the timeout.
            if (nothingPending()) {
                break;
            }
            if (waitAndRead(now)) {
                return m_outcome;
            }
        }
        if (!m_anythingSent) {
            throw DeskError(m_firstError);
        }
        // One error or refusal is enough for OtherReply, even when other addresses stayed silent.
        return m_errorAnswered ? IcmpClient::Outcome::OtherReply : IcmpClient::Outcome::Timeout;
    }

private:
    // The first error is kept, so a failure of the echo is reported ahead of a later connection
    // failure.
    void noteError(const QString& error) {
        if (m_firstError.isEmpty()) {
            m_firstError = error;
        }
    }

    void sendEchoes() {
        if (!m_echo.isOpen()) {
            noteError(QStringLiteral("Cannot open an ICMP socket: %1")
                          .arg(systemError(m_echo.openError())));
            return;
        }
        for (qsizetype i = 0; i < m_targets.size(); ++i) {
            const int error = m_echo.send(i);
            // An echo that could not be sent is not pending, which lets startPorts() try that
            // address without waiting for m_portsFrom.
            m_echoPending[i] = error == 0;
            m_anythingSent |= error == 0;
            if (error != 0) {
                noteError(QStringLiteral("Cannot send the echo request to '%1': %2")
                              .arg(m_host, systemError(error)));
            }
        }
    }

    // A connection is tried once the echo's quarter is over, or at once for an address
    // whose echo came to nothing. True when one is made at once.
    bool startPorts(Clock::time_point now) {
        if (m_port == 0) {
            return false;
        }
        for (qsizetype i = 0; i < m_targets.size(); ++i) {
            if (m_ports[i] || (now < m_portsFrom && m_echoPending[i])) {
                continue;
            }
            // The slot is filled even when the attempt fails at once; a non-null slot marks the
            // address as tried, so each gets one connection attempt.
            m_ports[i] = std::make_unique<PortProbe>(m_targets.at(i), m_port);
            const PortProbe& port = *m_ports[i];
            if (port.failedAtOnce()) {
                noteError(QStringLiteral("Cannot connect to '%1' port %2: %3")
                              .arg(m_host)
                              .arg(m_port)
                              .arg(systemError(port.error())));
                continue;
            }
            m_anythingSent = true;
            if (port.state() == PortProbe::State::Connected) {
                return true;
            }
            // A connection may already have failed without any wait; that counts as an answer, as
            // an ICMP error does.
            m_errorAnswered |= port.state() == PortProbe::State::Failed;
        }
        return false;
    }

    // A null slot is an address not tried yet. It keeps run() going after the echoes are settled
    // and shortens the wait in waitAndRead().
    bool portsToStart() const {
        return m_port != 0 && std::any_of(m_ports.begin(), m_ports.end(),
                                          [](const auto& p) { return p == nullptr; });
    }

    bool nothingPending() const {
        const bool echoes =
            std::any_of(m_echoPending.begin(), m_echoPending.end(), [](bool b) { return b; });
        const bool ports = std::any_of(m_ports.begin(), m_ports.end(), [](const auto& p) {
            return p && p->state() == PortProbe::State::Pending;
        });
        return !echoes && !ports && !portsToStart();
    }

    // One wait, until something arrives, the connections are due or the deadline. True
    // when the probe has its answer.
    bool waitAndRead(Clock::time_point now) {
        // The echo socket, when open, takes entry 0 and the pending connections follow; portOf
        // maps each of those back to its target index.
        std::vector<pollfd> waiting;
        if (m_echo.isOpen()) {
            waiting.push_back({m_echo.fd(), POLLIN, 0});
        }
        std::vector<qsizetype> portOf;
        for (qsizetype i = 0; i < m_targets.size(); ++i) {
            if (m_ports[i] && m_ports[i]->state() == PortProbe::State::Pending) {
                // A non-blocking connect reports its end, good or bad, as writability.
                waiting.push_back({m_ports[i]->fd(), POLLOUT, 0});
                portOf.push_back(i);
            }
        }
        // With a timeout of 1000 ms and a port set, the first wait ends by 250 ms so that the
        // connections can start; later waits may run to 1000 ms.
        const auto until = portsToStart() ? std::min(m_deadline, m_portsFrom) : m_deadline;
        // Rounded up, because 0.4 ms cut to 0 would make poll() return at once and the loop spin
        // until the time had passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        const int ready =
            ::poll(waiting.data(), waiting.size(), static_cast<int>(std::max<long long>(0, left)));
        if (ready < 0 && errno != EINTR) {
            throw DeskError(
                QStringLiteral("Cannot wait for the echo reply: %1").arg(systemError(errno)));
        }
        // A timeout or an interrupting signal is no answer; run() looks at the clock again and
        // decides.
        if (ready <= 0) {
            return false;
        }
        const size_t firstPort = m_echo.isOpen() ? 1 : 0;
        // Echo answers are read before the connections, so an echo reply wins when both are ready
        // in the same wake-up.
        if (m_echo.isOpen() && waiting[0].revents != 0) {
            for (const IcmpEcho::Answer& answer : m_echo.receive(waiting[0].revents)) {
                if (answer.echoReply) {
                    m_outcome = IcmpClient::Outcome::EchoReply;
                    return true;
                }
                // An ICMP error settles only this address's echo. The next round may try its port
                // at once, and the other addresses can still answer.
                m_echoPending[answer.target] = false;
                m_errorAnswered = true;
            }
        }
        for (size_t k = 0; k < portOf.size(); ++k) {
            if (waiting[firstPort + k].revents == 0) {
                continue;
            }
            PortProbe& port = *m_ports[portOf[k]];
            port.update();
            if (port.state() == PortProbe::State::Connected) {
                m_outcome = IcmpClient::Outcome::PortAnswered;
                return true;
            }
            m_errorAnswered = true;
        }
        return false;
    }

    QString m_host;
    uint16_t m_port;
    QList<in_addr> m_targets;
    Clock::time_point m_start;
    Clock::time_point m_deadline;
    Clock::time_point m_portsFrom;
    IcmpEcho m_echo;
    std::vector<bool> m_echoPending;
    std::vector<std::unique_ptr<PortProbe>> m_ports;
    // Decides between an outcome and a throw: while it is false, run() ends in a DeskError with
    // m_firstError.
    bool m_anythingSent = false;
    bool m_errorAnswered = false;
    QString m_firstError;
    // Set by waitAndRead() just before it returns true, and read by run() only then.
    IcmpClient::Outcome m_outcome = IcmpClient::Outcome::Timeout;
};

}  // namespace

IcmpClient::Outcome IcmpClient::ping() {
    // A negative timeout is treated as 0.
    Probe probe(m_host, m_port, std::chrono::milliseconds(std::max(0, m_receiveTimeout)));
    return probe.run();
}
