// SPDX-License-Identifier: GPL-3.0-or-later
#include "TlsStripRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

#include "support/LoopbackListener.h"

namespace {

// Sits in byte 1 of the flags because they travel low byte first: 0x0800 is sent as 00 08.
constexpr unsigned char kClientSsl = 0x08;  // CLIENT_SSL (0x0800), in the flags' second byte

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send() may take only part of the data, so the loop moves on by what went out until nothing is
// left. MSG_NOSIGNAL turns a closed peer into a false return; without it SIGPIPE would end the
// test process.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// m_listener is the last member of the class, so the port, lock and counters exist before relay()
// can be called through it, and outlive it.
TlsStripRelay::TlsStripRelay(int serverPort)
    : m_serverPort(serverPort), m_listener([this](int client) { relay(client); }) {}

int TlsStripRelay::connections() const {
    const std::lock_guard guard(m_lock);
    return m_connections;
}

long long TlsStripRelay::clientBytesToServer() const {
    const std::lock_guard guard(m_lock);
    return m_forwarded;
}

// Serves one client from connect to close. The client is counted only once the server has accepted
// the connection.
void TlsStripRelay::relay(int client) {
    const int server = connectTo(m_serverPort);
    if (server < 0) {
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        ++m_connections;
    }
    // The greeting: a 4-byte head (3 bytes of length, the sequence), then the protocol
    // version, the server's version text, the connection id (4), the scramble's first part
    // (8), a filler byte, and the lower two bytes of the capability flags.
    char head[4];
    if (readExactly(server, head, sizeof head, 5000)) {
        const auto* h = reinterpret_cast<const unsigned char*>(head);
        // The length comes low byte first: 4A 00 00 is 74. The unsigned view keeps bytes above 127
        // from turning negative.
        QByteArray greeting(h[0] | (h[1] << 8) | (h[2] << 16), '\0');
        if (readExactly(server, greeting.data(), greeting.size(), 5000)) {
            // With a version text of 5 characters its NUL is at index 6, so the flags start at 20
            // and byte 21 is changed.
            const qsizetype flags = greeting.indexOf('\0', 1) + 1 + 4 + 8 + 1;
            if (flags + 1 < greeting.size()) {
                // Clearing one bit in place, such as FF to F7, leaves the length as it was, so the
                // head can be sent on unchanged.
                greeting[flags + 1] = static_cast<char>(greeting[flags + 1] & ~kClientSsl);
            }
            if (writeAll(client, head, sizeof head) &&
                writeAll(client, greeting.constData(), static_cast<size_t>(greeting.size()))) {
                // Then both ways as they come, until either side closes or both go quiet.
                char buffer[16384];
                for (bool open = true; open && !m_listener.stopping();) {
                    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                    if (::poll(p, 2, 3000) <= 0) {
                        break;
                    }
                    for (int i = 0; i < 2 && open; ++i) {
                        if (p[i].revents == 0) {
                            continue;
                        }
                        // A hang-up also sets revents; read() then returns 0 and the loop ends.
                        const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                        open = n > 0 && writeAll(p[1 - i].fd, buffer, static_cast<size_t>(n));
                        // Only the client's side (i == 0) is counted, and only after the bytes
                        // were written to the server.
                        if (open && i == 0) {
                            const std::lock_guard guard(m_lock);
                            m_forwarded += n;
                        }
                    }
                }
            }
        }
    }
    ::close(server);
}
