// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "printer/PrinterStatus.h"

// How long each step may take, in milliseconds.
struct PrinterTimeouts {
    int connectMs = 3000;  // a TCP connection, or a CUPS server
    int writeMs = 5000;    // one whole ticket
    int answerMs = 800;    // one status answer
};

// An open line to a printer that speaks ESC/POS both ways: a line-printer device or a TCP
// socket. Every call returns within its timeout; failures throw PrinterError.
class PrinterLink {
public:
    // The most that drain() discards before it gives up on the printer.
    static constexpr int drainLimit = 4096;

    // Opens the device read-write without blocking.
    static std::unique_ptr<PrinterLink> openDevice(const QString& path,
                                                   const PrinterTimeouts& timeouts);
    // Connects to each address of the host in turn within connectMs in all. The name is
    // resolved by the system's resolver, within its own time limits.
    static std::unique_ptr<PrinterLink> connectTcp(const QString& host, uint16_t port,
                                                   const PrinterTimeouts& timeouts);
    ~PrinterLink();
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    // Writes all bytes within writeMs.
    void write(const QByteArray& bytes);
    // Writes all bytes and, on a socket, waits until the printer has acknowledged every one
    // (the send queue is empty), all within writeMs: a printer that stops reading leaves the
    // ticket in this machine's buffers, and that is a failure.
    void deliver(const QByteArray& bytes);
    // Sends DLE EOT n and returns the one-byte answer, or nothing when none came within
    // answerMs. Throws when the printer closed the line.
    std::optional<uint8_t> ask(int n);
    // Asks DLE EOT 1, and when it is answered DLE EOT 2, 3 and 4.
    StatusAnswers status();

private:
    PrinterLink(int fd, QString name, bool socket, const PrinterTimeouts& timeouts);
    // Discards bytes that came after an earlier request timed out, at most drainLimit of
    // them: more is a printer that sends without being asked, and a failure.
    void drain();
    // Writes within the deadline.
    void write(const QByteArray& bytes, const QDeadlineTimer& deadline);
    [[noreturn]] void fail(const QString& what, int error) const;

    int m_fd;
    QString m_name;
    bool m_socket;  // a socket: end of input means the printer went away
    PrinterTimeouts m_timeouts;
};
