// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/PrinterLink.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "printer/EscPos.h"
#include "printer/PrinterError.h"

namespace {

// Waits for the events on fd until the deadline; returns the events seen, 0 on time-out.
short waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out anew on each round, so interruptions by signals do not
        // lengthen the wait. Once the deadline has passed it is 0, and poll only looks without
        // waiting.
        const int r = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
        if (r > 0) {
            return p.revents;
        }
        if (r == 0 || errno != EINTR) {
            return 0;
        }
    }
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A non-blocking connection to one address within the deadline; -1 and errno on failure.
int connectOne(const addrinfo& address, const QDeadlineTimer& deadline) {
    const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // A status request is a few bytes written right after the ticket: sent at once, not held
    // back until the printer acknowledges the ticket (Nagle), which costs a delayed ACK.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        return fd;
    }
    int error = errno;
    if (error == EINPROGRESS) {
        // The socket turns writable, or reports an error, when the attempt has ended. Which of the
        // two it was is read from SO_ERROR, which replaces EINPROGRESS with 0 on success.
        if (waitFor(fd, POLLOUT, deadline) == 0) {
            error = ETIMEDOUT;
        } else {
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        }
    }
    if (error == 0) {
        return fd;
    }
    ::close(fd);
    // close() may change errno, so the cause is put back for the caller after it.
    errno = error;
    return -1;
}

}  // namespace

// Takes over the open descriptor, which the destructor closes. Being private, it is reached
// through openDevice() and connectTcp(), which pass a valid descriptor.
PrinterLink::PrinterLink(int fd, QString name, bool socket, const PrinterTimeouts& timeouts)
    : m_fd(fd), m_name(std::move(name)), m_socket(socket), m_timeouts(timeouts) {}

PrinterLink::~PrinterLink() {
    ::close(m_fd);
}

std::unique_ptr<PrinterLink> PrinterLink::openDevice(const QString& path,
                                                     const PrinterTimeouts& timeouts) {
    // O_NONBLOCK makes reads and writes return at once, so that the deadlines in waitFor() govern
    // all waiting. O_NOCTTY keeps a serial line from becoming the program's controlling terminal.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        throw PrinterError(
            QStringLiteral("cannot open the printer %1: %2").arg(path, errorText(error)));
    }
    return std::unique_ptr<PrinterLink>(new PrinterLink(fd, path, false, timeouts));
}

std::unique_ptr<PrinterLink> PrinterLink::connectTcp(const QString& host, uint16_t port,
                                                     const PrinterTimeouts& timeouts) {
    const QString name = QStringLiteral("%1 port %2").arg(host).arg(port);
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are accepted; naming the socket type keeps the resolver from
    // listing an address once for each type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(host.toUtf8().constData(),
                                       QByteArray::number(port).constData(), &hints, &found);
    if (resolved != 0) {
        throw PrinterError(QStringLiteral("cannot find the printer %1: %2")
                               .arg(name, QString::fromLocal8Bit(::gai_strerror(resolved))));
    }
    // Started after the name lookup and shared by all addresses: if the first refuses after 10 ms
    // of 3000, the next has 2990 left.
    const QDeadlineTimer deadline(timeouts.connectMs);
    int fd = -1;
    // Reported when the time is up before any address has been tried.
    int error = ETIMEDOUT;
    for (const addrinfo* a = found; a && fd < 0 && !deadline.hasExpired(); a = a->ai_next) {
        fd = connectOne(*a, deadline);
        // Read before freeaddrinfo() can change it. After a success the value is not used.
        error = errno;
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        throw PrinterError(
            QStringLiteral("cannot connect to the printer %1: %2").arg(name, errorText(error)));
    }
    return std::unique_ptr<PrinterLink>(new PrinterLink(fd, name, true, timeouts));
}

void PrinterLink::fail(const QString& what, int error) const {
    throw PrinterError(QStringLiteral("printer %1: %2: %3").arg(m_name, what, errorText(error)));
}

void PrinterLink::write(const QByteArray& bytes) {
    write(bytes, QDeadlineTimer(m_timeouts.writeMs));
}

void PrinterLink::deliver(const QByteArray& bytes) {
    // One deadline covers both the writing and the wait for the acknowledgement.
    const QDeadlineTimer deadline(m_timeouts.writeMs);
    write(bytes, deadline);
    if (!m_socket) {
        return;
    }
    // No event tells when the peer acknowledged the last byte: look every few milliseconds.
    for (;;) {
        // SIOCOUTQ gives the bytes in the send queue that the peer has not yet acknowledged.
        int queued = 0;
        if (::ioctl(m_fd, SIOCOUTQ, &queued) != 0) {
            fail(QStringLiteral("cannot see whether the ticket was taken"), errno);
        }
        // Tested before the deadline, so an acknowledgement that arrives at the last moment still
        // counts.
        if (queued == 0) {
            return;
        }
        if (deadline.hasExpired()) {
            // With 200 of 1200 bytes still queued the message says 1000 of 1200.
            fail(QStringLiteral("the printer took only %1 of %2 bytes of the ticket")
                     .arg(bytes.size() - queued)
                     .arg(bytes.size()),
                 ETIMEDOUT);
        }
        QThread::msleep(5);
    }
}

void PrinterLink::write(const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype done = 0;
    // A write may take only part of the bytes: if 300 of 500 are taken, the next round starts at
    // 300 with 200 to go. Empty input returns at once.
    while (done < bytes.size()) {
        const char* from = bytes.constData() + done;
        const size_t length = static_cast<size_t>(bytes.size() - done);
        // MSG_NOSIGNAL turns a write to a closed connection into the error EPIPE; the SIGPIPE
        // signal would end the program by default. send() works on sockets only, so a device uses
        // write().
        const ssize_t n =
            m_socket ? ::send(m_fd, from, length, MSG_NOSIGNAL) : ::write(m_fd, from, length);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            fail(QStringLiteral("writing failed after %1 of %2 bytes").arg(done).arg(bytes.size()),
                 errno);
        }
        // The output buffer is full. All rounds share the deadline, so slow progress does not
        // extend it.
        if (waitFor(m_fd, POLLOUT, deadline) == 0) {
            fail(QStringLiteral("writing stalled after %1 of %2 bytes").arg(done).arg(bytes.size()),
                 ETIMEDOUT);
        }
    }
}

void PrinterLink::drain() {
    char buffer[256];
    int discarded = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            discarded += static_cast<int>(n);
            // Without a limit a printer that sends endlessly would hold this loop for ever.
            // Sixteen full reads of 256 bytes reach 4096 and fail; 4095 bytes still pass.
            if (discarded >= drainLimit) {
                fail(QStringLiteral("the printer sends without being asked (%1 bytes and more)")
                         .arg(discarded),
                     EPROTO);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // On a socket a read of 0 bytes means the peer has closed; on a device it only means there
        // is nothing to read.
        if (n == 0 && m_socket) {
            fail(QStringLiteral("the printer closed the connection"), ECONNRESET);
        }
        if (n < 0 && errno != EAGAIN) {
            fail(QStringLiteral("reading failed"), errno);
        }
        // Nothing is left to read, so the next byte to arrive can be taken as the answer to a new
        // request.
        return;
    }
}

std::optional<uint8_t> PrinterLink::ask(int n) {
    // Status answers do not say which request they belong to, so a late answer to an earlier one
    // must be gone before the next is sent.
    drain();
    write(EscPos::statusRequest(n));
    // Started after the request is written, which has its own limit: with the defaults one call
    // may wait up to 5000 ms to write and 800 ms for the answer, besides draining.
    const QDeadlineTimer deadline(m_timeouts.answerMs);
    for (;;) {
        if (waitFor(m_fd, POLLIN, deadline) == 0) {
            return std::nullopt;
        }
        uint8_t answer = 0;
        const ssize_t got = ::read(m_fd, &answer, 1);
        if (got == 1) {
            return answer;
        }
        // A wake-up without a byte goes back to waiting for what is left of the same deadline.
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got == 0 && !m_socket) {
            return std::nullopt;  // a device or file with nothing to say
        }
        fail(QStringLiteral("no status answer"), got == 0 ? ECONNRESET : errno);
    }
}

StatusAnswers PrinterLink::status() {
    StatusAnswers answers;
    answers.printer = ask(1);
    // A printer silent on the first request is not asked the other three, which saves three more
    // waits of answerMs, 2400 ms by default. A missing answer to request 2 or 3 does not stop the
    // later ones.
    if (answers.printer) {
        answers.offline = ask(2);
        answers.error = ask(3);
        answers.paper = ask(4);
    }
    return answers;
}
