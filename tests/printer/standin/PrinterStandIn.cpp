// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrinterStandIn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <stdexcept>
#include <vector>

#include "EscPosDecoder.h"

// Plays a network printer with one thread that polls a wake-up pipe, the listening socket and the
// clients. Bytes read from a client go through its own decoder, which yields status requests to
// answer and finished tickets to store. The mode, which may change at any time, decides on the
// answers and on how a connection misbehaves. Tickets, received bytes and the connection count are
// shared with the callers and guarded by m_mutex. The constructor starts the thread last, and the
// destructor stops it before closing what it uses.
struct PrinterStandIn::Client {
    int fd;
    EscPosDecoder decoder;
    bool deaf = false;  // StopsReading: it answered once and reads no more
};

PrinterStandIn::PrinterStandIn(uint16_t port, OnTicket onTicket) : m_onTicket(std::move(onTicket)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // The checks run in order and stop at the first failure. getsockname puts the port really
    // bound into `address`, which matters when port 0 asked for a free one.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // The reason is copied before close(), which may change errno. The destructor does not run
        // after a throw, so the socket is closed here.
        const std::string why = std::strerror(errno);
        if (m_listen >= 0) {
            ::close(m_listen);
        }
        throw std::runtime_error("printer stand-in: cannot listen on 127.0.0.1 port " +
                                 std::to_string(port) + ": " + why);
    }
    m_port = ntohs(address.sin_port);
    // The socket already listens at this point, so a client may connect as soon as the constructor
    // returns.
    m_thread = std::thread([this] { run(); });
}

PrinterStandIn::~PrinterStandIn() {
    const char stop = 0;
    // One byte in the pipe ends the poll, which has no timeout. The thread must be joined before
    // its descriptors are closed.
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::close(m_listen);
}

int PrinterStandIn::answer(Mode mode, int n) {
    // Bits 1 and 4 are always set in a status byte.
    constexpr int base = 0x12;
    switch (mode) {
        case Mode::Silent:
            // Negative, so that it cannot be mistaken for a status byte; serve() sends nothing for
            // it.
            return -1;
        case Mode::PaperOut:  // off line, stopped by paper end, roll at its end
            // For n = 4 this gives 0x12 | 0x6C = 0x7E, and for n = 3 the plain 0x12.
            return base | (n == 1 ? 0x08 : n == 2 ? 0x20 : n == 4 ? 0x6C : 0);
        case Mode::CoverOpen:  // off line, cover open
            return base | (n == 1 ? 0x08 : n == 2 ? 0x04 : 0);
        case Mode::Offline:  // off line, an error that recovers by itself
            return base | (n == 1 ? 0x08 : n == 2 ? 0x40 : n == 3 ? 0x40 : 0);
        case Mode::PaperNearEnd:
            return base | (n == 4 ? 0x0C : 0);
        case Mode::Ready:
        case Mode::CloseMidTicket:
        case Mode::RunsOut:
        case Mode::StopsReading:
        case Mode::Floods:
            break;
    }
    return base;
}

void PrinterStandIn::run() {
    std::list<Client> clients;
    for (;;) {
        // Rebuilt on each turn: the pipe, the listener, then the clients in list order. The loop
        // below relies on that order.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        const bool flooding = m_mode == Mode::Floods;
        for (const Client& c : clients) {
            // Even with no events asked for, poll reports errors and hang-ups, so a deaf client
            // can still be dropped.
            const short events = c.deaf ? 0 : flooding ? POLLIN | POLLOUT : POLLIN;
            fds.push_back({c.fd, events, 0});
        }
        // After an interrupted poll the revents are still 0, so the rest of the turn does nothing.
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents) {
            break;
        }
        // The clients polled, before a new one joins the list.
        auto polled = fds.begin() + 2;
        // `polled` advances with each client, kept or erased, so that both stay on the same
        // connection.
        for (auto c = clients.begin(); c != clients.end(); ++polled) {
            const short seen = polled->revents;
            const bool ends = (c->deaf && seen != 0) || ((seen & POLLOUT) && !flood(*c)) ||
                              ((seen & ~POLLOUT) && !c->deaf && !serve(*c));
            if (ends) {
                ::close(c->fd);
                c = clients.erase(c);
            } else {
                ++c;
            }
        }
        // New clients join after the loop, since they have no entry in this turn's `fds`.
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.push_back(Client{fd, {}});
                std::lock_guard lock(m_mutex);
                ++m_connections;
            }
        }
    }
    for (const Client& c : clients) {
        ::close(c.fd);
    }
}

bool PrinterStandIn::serve(Client& client) {
    char buffer[4096];
    const ssize_t n = ::read(client.fd, buffer, sizeof buffer);
    // Zero means that the peer has closed; an interrupted read keeps the connection.
    if (n <= 0) {
        return n < 0 && errno == EINTR;
    }
    const Mode mode = m_mode;
    // Going byte by byte answers a request by the state at its place in the stream, even when one
    // read brings much more.
    for (ssize_t i = 0; i < n; ++i) {
        {
            std::lock_guard lock(m_mutex);
            m_received.append(buffer[i]);
        }
        const int request = client.decoder.feed(buffer[i]);
        // Once set it stays set, also for later connections. In RunsOut, DLE EOT 4 before any
        // ticket byte gets 0x12, and after ESC @ it gets 0x7E.
        m_ranOut = m_ranOut || (mode == Mode::RunsOut && client.decoder.ticketBytes() > 0);
        const int reply = request ? answer(m_ranOut ? Mode::PaperOut : mode, request) : -1;
        if (reply >= 0) {
            const char byte = static_cast<char>(reply);
            // MSG_NOSIGNAL keeps a client that has gone from ending the process with SIGPIPE.
            [[maybe_unused]] const ssize_t sent = ::send(client.fd, &byte, 1, MSG_NOSIGNAL);
            if (mode == Mode::StopsReading) {
                // What came after the request stays unread in the socket, as in a printer
                // whose buffer is full.
                client.deaf = true;
                return true;
            }
        }
        for (const PrintedTicket& ticket : client.decoder.takeTickets()) {
            // Called without the lock, so the callback may use tickets(), which does not hold this
            // ticket yet. Once waitForTickets() counts a ticket, its callback has returned.
            if (m_onTicket) {
                m_onTicket(ticket);
            }
            std::lock_guard lock(m_mutex);
            m_tickets.append(ticket);
            m_changed.notify_all();
        }
        // The count is 0 again after a cut, so a ticket shorter than the limit is still kept.
        if (mode == Mode::CloseMidTicket && client.decoder.ticketBytes() >= m_closeAfter) {
            return false;
        }
    }
    return true;
}

bool PrinterStandIn::flood(const Client& client) {
    // Status bytes saying "ready", so that only their number tells them from answers.
    static const std::vector<char> ready(65536, static_cast<char>(answer(Mode::Ready, 1)));
    // MSG_DONTWAIT keeps a client that does not read from blocking the thread that serves the
    // others. A full socket is no error; the next POLLOUT goes on.
    const ssize_t n = ::send(client.fd, ready.data(), ready.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

QList<PrintedTicket> PrinterStandIn::tickets() const {
    std::lock_guard lock(m_mutex);
    return m_tickets;
}

QByteArray PrinterStandIn::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

int PrinterStandIn::connections() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

// The count covers the tickets since construction, not since the call, so tickets that are already
// there satisfy it at once.
bool PrinterStandIn::waitForTickets(int count, int ms) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                              [&] { return m_tickets.size() >= count; });
}
