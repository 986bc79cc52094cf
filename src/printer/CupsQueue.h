// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "printer/PrinterLink.h"
#include "printer/PrinterStatus.h"

// A CUPS queue reached through libcups on the server it names (CUPS_SERVER, client.conf, or
// the local scheduler). Each call opens its own connection with connectMs to connect and
// writeMs for the rest, and throws PrinterError with the queue and the server named.
class CupsQueue {
public:
    CupsQueue(QString queue, const PrinterTimeouts& timeouts);

    // The queue's state and reasons: media-empty is paper out, cover-open (or door-open)
    // cover open, a stopped queue or offline-report offline, media-low paper near end.
    PrinterState state() const;
    // Sends the bytes as one raw job; returns when the scheduler has accepted it.
    void print(const QByteArray& bytes) const;

private:
    QString m_queue;
    PrinterTimeouts m_timeouts;
};
