// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// One call as the queue service records it: a new row for every call, a recall included.
struct CallEvent {
    qint64 callId = 0;  // unique for every call
    qint64 ticketId = 0;
    QString tenantId;
    QString letter;  // the tenant's letter, or empty
    int number = 0;
    QString counter;  // the loket
    QDateTime calledAt;
    bool recall = false;

    // "A 123", or "123" without a letter.
    QString ticketText() const;
};

// How many visitors of one tenant wait.
struct TenantWaiting {
    QString tenantId;
    QString name;
    int waiting = 0;

    bool operator==(const TenantWaiting&) const = default;
};
