// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include "printer/TicketPrint.h"

// Lays a ticket out for its paper as ESC/POS bytes: every line fits the paper's width at
// its character size (long texts wrap at word boundaries, long words are broken).
class TicketLayout {
public:
    // The longest QR payload printed: it keeps the code within 58 mm at a module size a
    // phone reads from paper.
    static constexpr int maxQrBytes = 250;

    explicit TicketLayout(Paper paper) : m_paper(paper) {}

    int columns() const { return m_paper == Paper::Mm58 ? 32 : 48; }
    int dots() const { return m_paper == Paper::Mm58 ? 384 : 576; }

    // Throws PrinterError for a QR payload over maxQrBytes.
    QByteArray render(const TicketPrint& print) const;

    // The printable text cut into lines of at most `width` characters.
    static QList<QByteArray> wrap(const QByteArray& text, int width);

private:
    Paper m_paper;
};
