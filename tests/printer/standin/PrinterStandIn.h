// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "PrintedTicket.h"

// A network ESC/POS printer on 127.0.0.1 for tests and the demo. A thread of its own
// accepts connections, reads what they send as a printer does, keeps every ticket that
// ends with a cut, and answers DLE EOT status requests as its mode says.
class PrinterStandIn {
public:
    enum class Mode {
        Ready,
        PaperNearEnd,
        PaperOut,
        CoverOpen,
        Offline,
        Silent,          // answers no status request, prints all the same
        CloseMidTicket,  // closes the connection once closeAfter bytes of a ticket came
        RunsOut,         // ready until a ticket begins, then paper out
        StopsReading,    // answers once on each connection, then reads nothing more from it
        Floods           // sends "ready" bytes without pause, asked or not
    };

    using OnTicket = std::function<void(const PrintedTicket&)>;

    // Listens on the port, or on a free one for 0; throws std::runtime_error when it cannot.
    // onTicket, if given, is called on the stand-in's thread with each ticket as it is cut.
    explicit PrinterStandIn(uint16_t port = 0, OnTicket onTicket = {});
    ~PrinterStandIn();
    PrinterStandIn(const PrinterStandIn&) = delete;
    PrinterStandIn& operator=(const PrinterStandIn&) = delete;

    uint16_t port() const { return m_port; }
    void setMode(Mode mode) { m_mode = mode; }
    void setCloseAfter(int bytes) { m_closeAfter = bytes; }

    QList<PrintedTicket> tickets() const;
    QByteArray received() const;  // every byte of every connection, in order of arrival
    int connections() const;
    // Waits until `count` tickets were cut or the time is up; true when they were.
    bool waitForTickets(int count, int ms) const;

    // The answer to DLE EOT n in a mode; none when the mode is Silent.
    static int answer(Mode mode, int n);

private:
    struct Client;
    void run();
    // Reads what the client sent; false when its connection ends.
    bool serve(Client& client);
    // Sends the client what the socket takes now; false when its connection ends.
    static bool flood(const Client& client);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<Mode> m_mode{Mode::Ready};
    std::atomic<int> m_closeAfter{64};
    bool m_ranOut = false;  // RunsOut: a ticket has begun (the stand-in's thread only)
    OnTicket m_onTicket;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<PrintedTicket> m_tickets;
    QByteArray m_received;
    int m_connections = 0;
    std::thread m_thread;
};
