// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/PortProbe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

// Starts a non-blocking connect and keeps its outcome. The constructor may settle the attempt at
// once; otherwise the caller polls fd() for POLLOUT and then calls update(). Except when no socket
// could be made, finish() records the result and closes the socket.
PortProbe::PortProbe(in_addr address, uint16_t port)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    if (m_fd < 0) {
        m_state = State::Failed;
        m_error = errno;
        m_failedAtOnce = true;
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = address;
    to.sin_port = htons(port);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        finish(State::Connected, 0);
    } else if (errno != EINPROGRESS) {
        // A refusal is an answer of the host; anything else stayed on this machine.
        m_failedAtOnce = errno != ECONNREFUSED;
        finish(State::Failed, errno);
    }
}

PortProbe::~PortProbe() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void PortProbe::update() {
    if (m_state != State::Pending) {
        return;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Before the connection settles SO_ERROR also reads 0, which would count as connected, so poll
    // must come first.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    finish(error == 0 ? State::Connected : State::Failed, error);
}

void PortProbe::finish(State state, int error) {
    m_state = state;
    m_error = error;
    ::close(m_fd);
    // Keeps the destructor from closing the descriptor again.
    m_fd = -1;
}
