// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <chrono>

#include "layar/CallEvent.h"

// Turns the rows of each poll into new calls. Each poll reads an overlapping window of recent
// calls, which may hold calls already given out and may miss one that commits later with a
// lower id; every call is given out once, those of one poll in the order they were made
// (time, then id). The ids remembered reach back one window from the newest call seen; a row
// older than that was given out before or belongs to a window already passed.
class CallFeed {
public:
    struct NewCall {
        CallEvent call;
        bool fresh = false;  // young enough to be announced, not only listed
    };

    explicit CallFeed(std::chrono::seconds window = std::chrono::seconds(60),
                      std::chrono::seconds freshFor = std::chrono::minutes(2));

    QList<NewCall> take(const QList<CallEvent>& rows, const QDateTime& now);

    // Where the next poll should start reading; invalid before the first call.
    QDateTime pollFrom() const { return m_horizon; }
    qsizetype remembered() const { return m_seen.size(); }

private:
    const std::chrono::seconds m_window;
    const std::chrono::seconds m_freshFor;
    QHash<qint64, QDateTime> m_seen;
    QDateTime m_horizon;
};
