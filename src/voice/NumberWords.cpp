// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/NumberWords.h"

#include <QStringList>

namespace {

Fragment unit(int digit) {
    return static_cast<Fragment>(static_cast<int>(Fragment::Satu) + digit - 1);
}

// 1 to 99: sepuluh, sebelas, dua belas, dua puluh tiga.
void belowHundred(int n, QList<Fragment>& out) {
    if (n == 0) {
        return;
    }
    if (n < 10) {
        out << unit(n);
    } else if (n == 10) {
        out << Fragment::Sepuluh;
    } else if (n == 11) {
        out << Fragment::Sebelas;
    } else if (n < 20) {
        out << unit(n - 10) << Fragment::Belas;
    } else {
        out << unit(n / 10) << Fragment::Puluh;
        belowHundred(n % 10, out);
    }
}

// One place of hundreds or thousands: 1 takes the "se-" form (seratus, seribu).
void place(int digit, Fragment one, Fragment many, QList<Fragment>& out) {
    if (digit == 1) {
        out << one;
    } else if (digit > 1) {
        out << unit(digit) << many;
    }
}

}  // namespace

namespace NumberWords {

std::optional<QList<Fragment>> words(int number) {
    if (number < 0 || number > kLargest) {
        return {};
    }
    if (number == 0) {
        return QList<Fragment>{Fragment::Nol};
    }
    QList<Fragment> out;
    place(number / 1000, Fragment::Seribu, Fragment::Ribu, out);
    place(number / 100 % 10, Fragment::Seratus, Fragment::Ratus, out);
    belowHundred(number % 100, out);
    return out;
}

QString text(const QList<Fragment>& words) {
    QStringList parts;
    for (const Fragment f : words) {
        parts << QString::fromUtf8(fragmentSpec(f).words);
    }
    return parts.join(QLatin1Char(' '));
}

std::optional<Fragment> letter(QChar c) {
    // ASCII only: the dotless i and the long s also have A-Z capitals.
    const char16_t u = c.unicode() < 0x80 ? c.toUpper().unicode() : u'\0';
    if (u < u'A' || u > u'Z') {
        return {};
    }
    return static_cast<Fragment>(static_cast<int>(Fragment::HurufA) + (u - u'A'));
}

}  // namespace NumberWords
