// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Builds a stream of ESC/POS commands. Text goes through printable() on its way in, so no
// byte of a caller's text can ever be read by the printer as a command.
class EscPos {
public:
    enum class Align { Left = 0, Center = 1, Right = 2 };
    // QR error correction levels L, M, Q, H.
    enum class QrLevel { L = 48, M = 49, Q = 50, H = 51 };

    // The text as the printer's code page 0 (PC437) prints it, one byte a character:
    // letters with accents lose them ("é" is "e"), typographic quotes and dashes become
    // ' " -, controls and line breaks become spaces, anything else (other scripts, emoji)
    // becomes "?". Only bytes 0x20..0x7E come out.
    static QByteArray printable(const QString& text);

    EscPos& init();                             // ESC @, then ESC t 0 (code page PC437)
    EscPos& align(Align align);                 // ESC a n
    EscPos& size(int width, int height);        // GS ! n, each 1..8
    EscPos& emphasis(bool on);                  // ESC E n
    EscPos& line(const QByteArray& printable);  // text already made printable, then LF
    EscPos& feed(int lines);                    // ESC d n
    EscPos& qr(const QByteArray& data, int moduleSize, QrLevel level);  // GS ( k, model 2
    EscPos& cut();  // GS V B 0: feed to the cutter, partial cut

    const QByteArray& bytes() const { return m_bytes; }

    // DLE EOT n, the real-time status request n (1..4).
    static QByteArray statusRequest(int n);

private:
    EscPos& raw(std::initializer_list<int> bytes);

    QByteArray m_bytes;
};
