// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors/Convert.h"

#include "platform/errors/DeskError.h"

// Checks the characters first, since toInt() alone would accept surrounding blanks, then lets
// toInt() reject what overflows: "+7" gives 7, while " 7", "-" and "2147483648" throw.
int strToInt(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    bool ok = i < text.size();
    for (qsizetype j = i; ok && j < text.size(); ++j) {
        ok = text.at(j) >= QLatin1Char('0') && text.at(j) <= QLatin1Char('9');
    }
    int value = 0;
    if (ok) {
        value = text.toInt(&ok, 10);
    }
    if (!ok) {
        throw DeskError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return value;
}
