// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <optional>

// Plays the far end of an echo on loopback by hand, through a raw socket: with the kernel
// told to ignore echo requests, a test decides what comes back, including ICMP errors and
// answers that belong to some other echo.
class IcmpResponder {
public:
    enum class Answer {
        Reply,
        ReplyOtherId,
        ReplyOtherSequence,
        Unreachable,
        TimeExceeded,
        UnreachableOtherId,
        UnreachableOtherSequence,
        UnreachableOtherDestination,
        ReplyFromOtherAddress,  // the right reply, but sent from 127.0.0.2
    };

    IcmpResponder();
    ~IcmpResponder();
    IcmpResponder(const IcmpResponder&) = delete;
    IcmpResponder& operator=(const IcmpResponder&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Waits up to ms for an echo request to 127.0.0.1 and keeps it (IP header included).
    bool waitForRequest(int ms);
    void send(Answer answer);
    // Sends replies to some other echo (the request's id, another sequence) as fast as it
    // can until `stop` is set; returns how many went out.
    long flood(const std::atomic<bool>& stop);

private:
    uint16_t requestId() const;
    uint16_t requestSequence() const;
    // Sends from 127.0.0.1, or from `source` (an address of this host) when given.
    void sendIcmp(uint8_t type, uint8_t code, const QByteArray& body, const char* source = nullptr);
    // The request's IP header and the start of its ICMP part, as an ICMP error quotes them.
    QByteArray quote() const;

    int m_fd = -1;
    std::optional<QByteArray> m_request;
};
