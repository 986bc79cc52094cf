// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// A number the server gave out.
struct TakenTicket {
    QString tenantId;
    QString tenantName;
    QString letter;  // empty when the tenant's numbers have none
    int number = 0;
    QDateTime issuedAt;
    int waitingBefore = 0;

    // "A 16" as the screen shows it.
    QString label() const {
        return letter.isEmpty() ? QString::number(number)
                                : QStringLiteral("%1 %2").arg(letter).arg(number);
    }
    // "A 016" as the ticket prints it.
    QString printedLabel() const {
        const QString digits = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
        return letter.isEmpty() ? digits : QStringLiteral("%1 %2").arg(letter, digits);
    }
};
