// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <netinet/in.h>

#include <QList>
#include <cstdint>
#include <optional>

// One echo request to each of a few IPv4 addresses over one ICMP socket, and the answers
// that belong to it: an echo reply from the address it was sent to with our id and
// sequence, or an ICMP error that quotes our request to that address. Everything else that
// reaches the socket (other programs' echoes, replies from other hosts) is passed over.
//
// The socket is an unprivileged ICMP datagram socket where net.ipv4.ping_group_range lets
// the process open one, otherwise a raw socket where the process already may; with
// neither, isOpen() is false.
class IcmpEcho {
public:
    struct Answer {
        qsizetype target;  // index into the addresses given
        bool echoReply;    // false: an ICMP error about our request
    };

    explicit IcmpEcho(const QList<in_addr>& targets);
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Why no socket could be opened (an errno value), when !isOpen().
    int openError() const { return m_openError; }

    // Sends the request to one target; 0 or the errno of the failure.
    int send(qsizetype target);

    // Reads what the socket holds now, at most a bounded number of packets so that the
    // caller looks at its clock between batches, and returns the answers among them.
    QList<Answer> receive(short revents);

private:
    std::optional<qsizetype> targetOf(in_addr_t address) const;
    bool isOurs(const uint8_t* icmp, size_t size, uint8_t type) const;
    std::optional<Answer> classifyRaw(const uint8_t* data, size_t size) const;
    std::optional<Answer> classifyDatagram(const uint8_t* data, size_t size,
                                           in_addr_t source) const;
    std::optional<Answer> readErrorQueue() const;

    QList<in_addr> m_targets;
    int m_fd = -1;
    int m_openError = 0;
    bool m_datagram = false;  // the kernel picks the id of a datagram socket and filters by it
    uint16_t m_id = 0;
    uint16_t m_sequence = 0;
};
