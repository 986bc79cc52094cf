// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnswerDropRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The longest wait, in milliseconds, before relay() looks again whether the listener is stopping.
constexpr int kPollMs = 50;

// Returns a connected socket that the caller must close, or -1.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send() may take only part of the data, so this repeats until all is gone. MSG_NOSIGNAL turns a
// closed peer into an error return; without it SIGPIPE could end the test program.
bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

AnswerDropRelay::AnswerDropRelay(int serverPort, QByteArray marker)
    : m_serverPort(serverPort),
      m_marker(std::move(marker)),
      m_listener([this](int client) { relay(client); }) {}

// Serves one client until either side closes, a send fails, an answer is dropped or the listener
// stops.
void AnswerDropRelay::relay(int client) {
    const int server = connectTo(m_serverPort);
    bool dropNextAnswer = false;
    char buffer[16384];
    while (server >= 0 && !m_listener.stopping()) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, kPollMs) <= 0) {
            continue;
        }
        // Any event counts, not just POLLIN: on a hang-up recv() returns 0 or an error, which ends
        // the loop.
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0 || !sendAll(server, buffer, n)) {
                break;
            }
            // Checked after the request was passed on. The marker is seen only when it lies whole
            // within one recv().
            if (m_armed && QByteArray::fromRawData(buffer, n).contains(m_marker)) {
                dropNextAnswer = true;
            }
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            // The first bytes from the server prove that it answered; they are counted and never
            // reach the client.
            if (dropNextAnswer) {
                ++m_dropped;
                break;
            }
            if (!sendAll(client, buffer, n)) {
                break;
            }
        }
    }
    if (server >= 0) {
        ::close(server);
    }
}
