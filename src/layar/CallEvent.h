// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include "queue/QueueTypes.h"

// One call as the queue service records it: a new row for every call, a recall included.
struct CallEvent {
    qint64 callId = 0;  // unique for every call
    qint64 ticketId = 0;
    QString tenantId;
    QString letter;  // the tenant's letter, or empty
    int number = 0;
    QString loket;  // the counter it is called to
    QDateTime calledAt;
    bool recall = false;

    // The number as visitors read it: "A 016", or "016" without a letter.
    QString ticketText() const { return visitorNumber(letter, number); }
};
