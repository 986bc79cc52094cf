// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/EscPos.h"

#include <QList>
#include <algorithm>

namespace {

// Turns text and layout calls into ESC/POS bytes. The builder methods append their command to one
// buffer and return the object, so calls can be chained, and the printer carries them out in the
// order they were made. Text is first reduced to plain ASCII by printable() and then added with
// line(). Status requests are built apart and never enter the buffer.
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;

// Typographic quotes and dashes, common in texts typed elsewhere, as their ASCII forms.
char asciiPunctuation(char32_t code) {
    switch (code) {
        case U'\u2018':
        case U'\u2019':
        case U'\u201A':
        case U'\u2032':
            return '\'';
        case U'\u201C':
        case U'\u201D':
        case U'\u201E':
        case U'\u2033':
            return '"';
        case U'\u2010':
        case U'\u2011':
        case U'\u2012':
        case U'\u2013':
        case U'\u2014':
        case U'\u2015':
        case U'\u2212':
            return '-';
        case U'\u2022':
            return '*';
    }
    // 0 stands for "not in the table", which printable() tests as false.
    return 0;
}

}  // namespace

QByteArray EscPos::printable(const QString& text) {
    QByteArray out;
    // Compatibility decomposition splits "é" into "e" and a combining accent, and also spells out
    // single characters such as the ligature "ﬁ" as "fi".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    // Whole code points are read, not UTF-16 units, so an emoji stored as two units gives one "?".
    for (const char32_t code : decomposed.toUcs4()) {
        const QChar::Category category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Mark_SpacingCombining) {
            continue;  // the accent of a decomposed letter
        }
        if (code >= 0x20 && code <= 0x7E) {
            out.append(static_cast<char>(code));
        } else if (const char ascii = asciiPunctuation(code)) {
            out.append(ascii);
        } else if (category == QChar::Other_Control || QChar::isSpace(code)) {
            // Each control becomes its own space, so a CR LF pair gives two.
            out.append(' ');
        } else if (category != QChar::Other_Format) {
            // Invisible format characters, such as a zero-width joiner, leave no trace at all; a
            // letter without a decomposition, such as "ß", gives "?".
            out.append('?');
        }
    }
    return out;
}

EscPos& EscPos::raw(std::initializer_list<int> bytes) {
    for (const int b : bytes) {
        m_bytes.append(static_cast<char>(b));
    }
    return *this;
}

EscPos& EscPos::init() {
    // ESC @ resets the printer's modes, so it comes before the code page is chosen and belongs at
    // the start of a ticket.
    return raw({ESC, '@', ESC, 't', 0});
}

EscPos& EscPos::align(Align align) {
    return raw({ESC, 'a', static_cast<int>(align)});
}

EscPos& EscPos::size(int width, int height) {
    width = std::clamp(width, 1, 8);
    height = std::clamp(height, 1, 8);
    // The width goes into the high four bits and the height into the low four, each less one:
    // width 2 and height 3 give (1 << 4) | 2 = 18.
    return raw({GS, '!', ((width - 1) << 4) | (height - 1)});
}

EscPos& EscPos::emphasis(bool on) {
    return raw({ESC, 'E', on ? 1 : 0});
}

EscPos& EscPos::line(const QByteArray& printable) {
    for (const char c : printable) {
        // Defence in depth: printable() is the only source, and it emits none of these.
        m_bytes.append(c >= 0x20 && c <= 0x7E ? c : '?');
    }
    m_bytes.append('\n');
    return *this;
}

EscPos& EscPos::feed(int lines) {
    return raw({ESC, 'd', std::clamp(lines, 0, 255)});
}

EscPos& EscPos::qr(const QByteArray& data, int moduleSize, QrLevel level) {
    // The length counts the three bytes '1', 'P', '0' as well as the data, and is sent low byte
    // first: 300 bytes of data give 303, sent as 47 and 1 (47 + 256). Two bytes hold at most
    // 65535, so the data may have at most 65532 bytes.
    const int stored = static_cast<int>(data.size()) + 3;
    raw({GS, '(', 'k', 4, 0, '1', 'A', '2', 0});                              // model 2
    raw({GS, '(', 'k', 3, 0, '1', 'C', std::clamp(moduleSize, 1, 16)});       // module size
    raw({GS, '(', 'k', 3, 0, '1', 'E', static_cast<int>(level)});             // error correction
    raw({GS, '(', 'k', stored & 0xFF, (stored >> 8) & 0xFF, '1', 'P', '0'});  // store
    // The data follows the header unchanged, since the printer takes it by length; it does not
    // pass through printable().
    m_bytes.append(data);
    return raw({GS, '(', 'k', 3, 0, '1', 'Q', '0'});  // print
}

EscPos& EscPos::cut() {
    return raw({GS, 'V', 66, 0});
}

QByteArray EscPos::statusRequest(int n) {
    const char request[] = {DLE, EOT, static_cast<char>(std::clamp(n, 1, 4))};
    return QByteArray(request, sizeof request);
}
