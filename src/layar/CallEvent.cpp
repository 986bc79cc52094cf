// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallEvent.h"

// Pads the number to at least three digits: 7 gives "007", 1234 stays whole.
QString CallEvent::ticketText() const {
    const QString digits = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return letter.isEmpty() ? digits : letter + QLatin1Char(' ') + digits;
}
