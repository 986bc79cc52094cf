#pragma once

#include <QByteArray>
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
    };

    IcmpResponder();
    ~IcmpResponder();
    IcmpResponder(const IcmpResponder&) = delete;
    IcmpResponder& operator=(const IcmpResponder&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Waits up to ms for an echo request to 127.0.0.1 and keeps it (IP header included).
    bool waitForRequest(int ms);
    void send(Answer answer);

private:
    uint16_t requestId() const;
    uint16_t requestSequence() const;
    void sendIcmp(uint8_t type, uint8_t code, const QByteArray& body);
    // The request's IP header and the start of its ICMP part, as an ICMP error quotes them.
    QByteArray quote() const;

    int m_fd = -1;
    std::optional<QByteArray> m_request;
};
