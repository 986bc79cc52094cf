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
// (time, then id). A call is never left out for its time: one stamped by a clock behind the
// others (a node of the cluster, a clock stepped back) is given out as any other, and marked.
// The window reaches back from the newest call seen or the server's clock, whichever is
// earlier, so that calls stamped by a clock up to a window behind are still read; the ids
// remembered reach back as far.
class CallFeed {
public:
    struct NewCall {
        CallEvent call;
        bool fresh = false;  // young enough to be announced, not only listed
        // Its age by the server's clock when read (0 when the server's clock is unknown).
        std::chrono::milliseconds age{0};
        // Stamped more than kBehind before the newest call seen before it.
        bool clockBehind = false;
    };

    static constexpr std::chrono::seconds kBehind{30};

    explicit CallFeed(std::chrono::seconds window = std::chrono::minutes(5),
                      std::chrono::seconds freshFor = std::chrono::minutes(2));

    QList<NewCall> take(const QList<CallEvent>& rows, const QDateTime& now);

    // Where the next poll should start reading; invalid before the first call.
    QDateTime pollFrom() const { return m_horizon; }
    qsizetype remembered() const { return m_seen.size(); }

private:
    // The window reaches back from the newest call, or from the server's clock behind it.
    void moveHorizon(const QDateTime& newest, const QDateTime& now);

    const std::chrono::seconds m_window;
    const std::chrono::seconds m_freshFor;
    QHash<qint64, QDateTime> m_seen;
    QDateTime m_horizon;
    QDateTime m_newest;
};
