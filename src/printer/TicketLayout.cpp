// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/TicketLayout.h"

#include <algorithm>

#include "platform/language/IndonesianDate.h"
#include "printer/EscPos.h"
#include "printer/PrinterError.h"

namespace {

// Writes each wrapped line of the text at the current size; empty texts print nothing.
void paragraph(EscPos& out, const QString& text, int width) {
    // The text is converted before it is wrapped, so the width counts the bytes sent to the
    // printer.
    for (const QByteArray& line : TicketLayout::wrap(EscPos::printable(text), width)) {
        out.line(line);
    }
}

}  // namespace

// Fills each line greedily with words. The width must be at least 1, or the cutting loop could not
// shorten a word; render passes no less than 8.
QList<QByteArray> TicketLayout::wrap(const QByteArray& text, int width) {
    QList<QByteArray> lines;
    QByteArray current;
    for (QByteArray word : text.simplified().split(' ')) {
        if (word.isEmpty()) {
            continue;
        }
        if (!current.isEmpty() && current.size() + 1 + word.size() <= width) {
            current += ' ' + word;
            continue;
        }
        if (!current.isEmpty()) {
            lines.append(current);
        }
        // A word over the width starts on a fresh line and is cut: at width 5, "ab cdefghij" gives
        // "ab", "cdefg" and "hij". The remainder is never empty, and the next word may still join
        // it.
        while (word.size() > width) {
            lines.append(word.left(width));
            word.remove(0, width);
        }
        current = word;
    }
    if (!current.isEmpty()) {
        lines.append(current);
    }
    return lines;
}

QByteArray TicketLayout::render(const TicketPrint& print) const {
    if (print.qrPayload.size() > maxQrBytes) {
        throw PrinterError(QStringLiteral("the QR payload has %1 bytes; at most %2 are printed")
                               .arg(print.qrPayload.size())
                               .arg(maxQrBytes));
    }
    const int width = columns();
    const QByteArray rule(width, '-');
    EscPos out;
    out.init().align(EscPos::Align::Center).emphasis(true);
    paragraph(out, print.office, width);
    out.emphasis(false);
    paragraph(out, print.ticket.tenantName, width);
    out.align(EscPos::Align::Left).line(rule).align(EscPos::Align::Center);
    paragraph(out, print.heading, width);

    // The number as large as the paper allows, up to four times, never below double.
    const QByteArray number = EscPos::printable(print.ticket.numberText()).simplified();
    // "A 016" has 5 characters: 32 / 5 = 6, held to 4, which leaves 8 columns. At 17 characters 32
    // / 17 = 1 is raised to 2, and the number wraps at 16 columns. The max keeps an empty number
    // from dividing by zero.
    const int scale = std::clamp(width / std::max<int>(1, number.size()), 2, 4);
    out.size(scale, scale).emphasis(true);
    for (const QByteArray& line : wrap(number, width / scale)) {
        out.line(line);
    }
    // The size goes back to 1 before the rule, which is as wide as the paper only at that size.
    out.size(1, 1).emphasis(false).align(EscPos::Align::Left).line(rule);

    const QByteArray date =
        EscPos::printable(IndonesianDate::longDate(print.ticket.issuedAt.date()));
    const QByteArray time =
        EscPos::printable(IndonesianDate::shortTime(print.ticket.issuedAt.time()));
    if (date.size() + 1 + time.size() <= width) {
        // The condition above leaves at least one blank between the date and the time, which ends
        // at the right edge.
        out.line(date + QByteArray(width - date.size() - time.size(), ' ') + time);
    } else {
        paragraph(out, QString::fromLatin1(date), width);
        paragraph(out, QString::fromLatin1(time), width);
    }
    paragraph(out, print.waitingText.arg(print.ticket.waitingBefore), width);

    out.align(EscPos::Align::Center);
    if (!print.qrPayload.isEmpty()) {
        out.feed(1).qr(print.qrPayload, m_paper == Paper::Mm58 ? 5 : 6, EscPos::QrLevel::M);
    }
    out.feed(1);
    paragraph(out, print.closing, width);
    out.feed(3).cut();
    return out.bytes();
}
