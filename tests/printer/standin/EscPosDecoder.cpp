// SPDX-License-Identifier: GPL-3.0-or-later
#include "EscPosDecoder.h"

namespace {

// Turns a printer's byte stream into tickets made of lines and QR codes. Bytes gather in m_command
// until commandLength() says that the command is complete; runCommand() then changes the style,
// the text, the QR settings or the ticket. Line feeds, paper feeds, QR prints and cuts turn
// pending text into a block, so blocks keep the order of printing. A cut moves the ticket to the
// finished list, which takeTickets() empties. Since state is kept between calls, input may be
// split at any byte, and each stream needs a decoder of its own.
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;

int byteAt(const QByteArray& bytes, int i) {
    // Going through unsigned char keeps bytes from 0x80 up positive where char is signed.
    return static_cast<unsigned char>(bytes.at(i));
}

}  // namespace

QList<PrintedLine> PrintedTicket::lines() const {
    QList<PrintedLine> out;
    for (const PrintedBlock& b : blocks) {
        if (b.kind == PrintedBlock::Kind::Line) {
            out.append(b.line);
        }
    }
    return out;
}

QStringList PrintedTicket::texts() const {
    QStringList out;
    for (const PrintedLine& line : lines()) {
        // Trimming only decides whether the line is blank; the text returned keeps its spaces.
        if (!line.text.trimmed().isEmpty()) {
            out.append(QString::fromLatin1(line.text));
        }
    }
    return out;
}

QList<PrintedQr> PrintedTicket::qrCodes() const {
    QList<PrintedQr> out;
    for (const PrintedBlock& b : blocks) {
        if (b.kind == PrintedBlock::Kind::Qr) {
            out.append(b.qr);
        }
    }
    return out;
}

int EscPosDecoder::commandLength() const {
    const QByteArray& c = m_command;
    switch (c.at(0)) {
        case ESC:
            if (c.size() < 2) {
                return 0;
            }
            return c.at(1) == '@' ? 2 : 3;
        case DLE:
            return 3;
        case GS:
            if (c.size() < 2) {
                return 0;
            }
            if (c.at(1) == 'V') {
                // A cut mode of 65 or more is followed by one more byte, the feed distance; lower
                // modes end the command.
                return c.size() < 3 ? 0 : (byteAt(c, 2) >= 65 ? 4 : 3);
            }
            if (c.at(1) == '(') {
                // Bytes 3 and 4 are the low and high half of the length of what follows. With 5
                // and 0 the command is 5 + 5 = 10 bytes long.
                return c.size() < 5 ? 0 : 5 + byteAt(c, 3) + 256 * byteAt(c, 4);
            }
            return 3;
    }
    return 1;
}

int EscPosDecoder::feed(char byte) {
    m_command.append(byte);
    const int length = commandLength();
    if (length == 0 || m_command.size() < length) {
        return 0;
    }
    // Counted before the command runs, because a cut sets the count back to 0; its own bytes must
    // not count towards the next ticket.
    if (m_command.at(0) != DLE) {
        m_ticketBytes += static_cast<int>(m_command.size());
    }
    const int request = runCommand();
    m_command.clear();
    return request;
}

QList<int> EscPosDecoder::feedAll(const QByteArray& bytes) {
    QList<int> requests;
    for (const char b : bytes) {
        if (const int n = feed(b)) {
            requests.append(n);
        }
    }
    return requests;
}

int EscPosDecoder::runCommand() {
    const QByteArray& c = m_command;
    const int first = byteAt(c, 0);
    if (c.size() == 1) {
        if (first == '\n') {
            endLine();
        } else if (first >= 0x20 && first != 0x7F) {
            // The style is fixed at the first character, so a change in the middle of a line does
            // not alter that line.
            if (m_text.isEmpty()) {
                m_lineStyle = m_style;
            }
            m_text.append(c);
        } else if (first != '\r') {
            m_ticket.unknown.append(QString::fromLatin1(c.toHex(' ')));
        }
        return 0;
    }
    const char code = c.at(1);
    // The last byte is the parameter of the three-byte commands.
    const int n = byteAt(c, c.size() - 1);
    if (first == DLE && code == 0x04 && n >= 1 && n <= 4) {
        return n;
    }
    if (first == ESC && code == '@') {
        m_ticket.initialised = true;
        m_style = PrintedLine{};
        m_qr = PrintedQr{};
    } else if (first == ESC && code == 'a' && n <= 2) {
        m_style.align = n;
    } else if (first == ESC && code == 'E') {
        m_style.emphasized = (n & 1) != 0;
    } else if (first == ESC && code == 't') {
        // Code page: text bytes are kept as received.
    } else if (first == ESC && code == 'd') {
        // Pending text takes a line of its own before the n blank ones: "abc" with n = 2 gives
        // three lines.
        if (!m_text.isEmpty()) {
            endLine();
        }
        for (int i = 0; i < n; ++i) {
            endLine();
        }
    } else if (first == GS && code == '!') {
        // The high half of n is the width and the low half the height, each less one: 0x11 means
        // double width and double height.
        m_style.width = (n >> 4) + 1;
        m_style.height = (n & 0x0F) + 1;
    } else if (first == GS && code == 'V') {
        if (!m_text.isEmpty()) {
            endLine();
        }
        m_ticket.cut = true;
        m_done.append(m_ticket);
        // Only the ticket starts afresh. Style and QR settings last until ESC @ resets them.
        m_ticket = PrintedTicket{};
        m_ticketBytes = 0;
    } else if (first == GS && code == '(' && c.size() >= 8 && c.at(2) == 'k' && c.at(5) == '1') {
        const char fn = c.at(6);
        const QByteArray data = c.mid(7);
        if (fn == 'A') {
            m_qr.model = byteAt(c, 7);
        } else if (fn == 'C') {
            m_qr.moduleSize = byteAt(c, 7);
        } else if (fn == 'E') {
            m_qr.level = byteAt(c, 7);
        } else if (fn == 'P' && data.startsWith('0')) {
            // The stored data follows a '0': for "0AB" the code holds "AB".
            m_qr.data = data.mid(1);
        } else if (fn == 'Q') {
            printQr();
        } else {
            m_ticket.unknown.append(QString::fromLatin1(c.toHex(' ')));
        }
    } else {
        m_ticket.unknown.append(QString::fromLatin1(c.toHex(' ')));
    }
    return 0;
}

void EscPosDecoder::endLine() {
    // A blank line has no first character, and m_lineStyle would be left from an earlier line, so
    // the style in force is used.
    PrintedLine line = m_text.isEmpty() ? m_style : m_lineStyle;
    line.text = m_text;
    m_ticket.blocks.append(PrintedBlock{PrintedBlock::Kind::Line, line, {}});
    m_text.clear();
}

void EscPosDecoder::printQr() {
    if (!m_text.isEmpty()) {
        endLine();
    }
    // Works on a copy, with the alignment at the time of printing; the stored code can be printed
    // again.
    PrintedQr qr = m_qr;
    qr.align = m_style.align;
    m_ticket.blocks.append(PrintedBlock{PrintedBlock::Kind::Qr, {}, qr});
}

QList<PrintedTicket> EscPosDecoder::takeTickets() {
    QList<PrintedTicket> done;
    done.swap(m_done);
    return done;
}

QList<PrintedTicket> EscPosDecoder::decode(const QByteArray& bytes) {
    EscPosDecoder decoder;
    decoder.feedAll(bytes);
    QList<PrintedTicket> tickets = decoder.takeTickets();
    // Status requests are not counted, so one that arrives after the last cut does not add an
    // empty ticket.
    if (decoder.ticketBytes() > 0) {
        tickets.append(decoder.current());
    }
    return tickets;
}
