// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Listens on a loopback port and serves connections on a thread of its own. The constructor binds
// and starts serve(), which polls, accepts and runs the handler on that same thread, so a handler
// that doesn't return holds up later connections and the destructor's join. readExactly is the
// blocking read such handlers can use.
LoopbackListener::LoopbackListener(Handler handler) : m_handler(std::move(handler)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at 0, so the kernel picks a free one and getsockname reads it back.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(m_listener, 4) == 0 &&
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { serve(); });
}

LoopbackListener::~LoopbackListener() {
    m_stop = true;
    // Joined before the socket is closed, as serve() still polls it.
    m_thread.join();
    ::close(m_listener);
}

void LoopbackListener::serve() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 50 ms limit lets an idle loop notice m_stop.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            m_handler(fd);
            ::close(fd);
        }
    }
}

bool readExactly(int fd, char* into, qsizetype size, int timeoutMs) {
    qsizetype got = 0;
    while (got < size) {
        pollfd p{fd, POLLIN, 0};
        // The limit starts anew with each part, so a slow but steady peer may take longer in
        // total.
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        const ssize_t n = ::recv(fd, into + got, static_cast<size_t>(size - got), 0);
        if (n <= 0) {
            return false;
        }
        got += n;
    }
    return true;
}
