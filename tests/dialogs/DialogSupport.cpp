// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QtTest>

#include "support/DeskHarness.h"

namespace DialogSupport {

// Binding to port 0 lets the system choose a free port. It is read back and released without ever
// listening, so connections to it are refused unless another program takes it meanwhile. Returns 0
// if a step fails.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// An unreadable file and an empty one both give an empty array.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The server's running total of connection attempts, useful as a difference between two readings.
int serverConnections(DeskHarness& desk) {
    return desk.server
        .value(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema"
                              ".GLOBAL_STATUS WHERE VARIABLE_NAME = 'CONNECTIONS'"))
        .toInt();
}

}  // namespace DialogSupport
