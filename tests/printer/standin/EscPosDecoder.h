// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include "PrintedTicket.h"

// Reads a stream of ESC/POS bytes as a printer does, a byte at a time, command by command:
// text, LF, ESC @ a d E t !, GS ! V ( k, DLE EOT. A byte sequence it does not know is kept
// in the ticket's `unknown` list. A cut ends a ticket.
class EscPosDecoder {
public:
    // Takes one byte; returns the n of a real-time status request DLE EOT n it completes,
    // 0 otherwise.
    int feed(char byte);
    // Takes bytes; returns the status requests they complete, in order.
    QList<int> feedAll(const QByteArray& bytes);

    // Tickets completed by a cut since the last call.
    QList<PrintedTicket> takeTickets();
    // The ticket being received.
    const PrintedTicket& current() const { return m_ticket; }
    // Bytes of the current ticket received so far (status requests not counted).
    int ticketBytes() const { return m_ticketBytes; }

    // Every ticket in the bytes; a ticket left without a cut comes last.
    static QList<PrintedTicket> decode(const QByteArray& bytes);

private:
    // Needed length of the command in m_command, or 0 while it is not known yet.
    int commandLength() const;
    int runCommand();
    void endLine();
    void printQr();

    PrintedTicket m_ticket;
    QList<PrintedTicket> m_done;
    QByteArray m_command;     // the command begun, up to its last byte
    QByteArray m_text;        // the line being built
    PrintedLine m_style;      // the style in force
    PrintedLine m_lineStyle;  // the style of the line's first character
    PrintedQr m_qr;           // the QR settings and stored data
    int m_ticketBytes = 0;
};
