// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <netinet/in.h>

#include <cstdint>

// A TCP connection attempt to one address and port, without blocking: a host that accepts
// the connection on the database port is there, whether or not it answers echo. The
// connection is closed as soon as it is made; nothing is sent over it.
class PortProbe {
public:
    enum class State { Pending, Connected, Failed };

    PortProbe(in_addr address, uint16_t port);
    ~PortProbe();
    PortProbe(const PortProbe&) = delete;
    PortProbe& operator=(const PortProbe&) = delete;

    State state() const { return m_state; }
    // The errno of a failure.
    int error() const { return m_error; }
    // True when the attempt failed before anything was sent (no route, no socket).
    bool failedAtOnce() const { return m_failedAtOnce; }
    // The socket to wait on for POLLOUT while Pending.
    int fd() const { return m_fd; }

    // Takes the outcome after poll reported the socket.
    void update();

private:
    void finish(State state, int error);

    int m_fd = -1;
    State m_state = State::Pending;
    int m_error = 0;
    bool m_failedAtOnce = false;
};
