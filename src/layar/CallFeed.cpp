// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallFeed.h"

#include <algorithm>

// Filters overlapping polls down to calls not yet given out, by remembered call id, and sorts them
// by time. The horizon ties it together: rows stamped before it are skipped, ids stamped before it
// are dropped, and the next poll starts from it.
CallFeed::CallFeed(std::chrono::seconds window, std::chrono::seconds freshFor)
    : m_window(window), m_freshFor(freshFor) {}

QList<CallFeed::NewCall> CallFeed::take(const QList<CallEvent>& rows, const QDateTime& now) {
    // Every answer carries the server's clock: one stepped back moves the window back first.
    if (now.isValid() && m_newest.isValid() && now < m_newest) {
        moveHorizon(m_newest, now);
    }
    QList<NewCall> fresh;
    QDateTime newest = m_newest;
    for (const CallEvent& row : rows) {
        // Older than the window: the service was not asked for it, and its id is forgotten.
        if (m_horizon.isValid() && row.calledAt < m_horizon) {
            continue;
        }
        if (m_seen.contains(row.callId)) {
            continue;
        }
        m_seen.insert(row.callId, row.calledAt);
        // A call stamped ahead of the server's clock counts as age 0, not a negative age.
        const qint64 age = now.isValid() ? std::max<qint64>(0, row.calledAt.msecsTo(now)) : 0;
        // Compared with the newest call of earlier polls, so rows of one answer never mark each
        // other.
        fresh.append({row, age < std::chrono::milliseconds(m_freshFor).count(),
                      std::chrono::milliseconds(age),
                      m_newest.isValid() && row.calledAt.secsTo(m_newest) > kBehind.count()});
        if (!newest.isValid() || row.calledAt > newest) {
            newest = row.calledAt;
        }
    }
    m_newest = newest;
    std::sort(fresh.begin(), fresh.end(), [](const NewCall& a, const NewCall& b) {
        return a.call.calledAt != b.call.calledAt ? a.call.calledAt < b.call.calledAt
                                                  : a.call.callId < b.call.callId;
    });
    if (newest.isValid()) {
        moveHorizon(newest, now);
    }
    return fresh;
}

void CallFeed::moveHorizon(const QDateTime& newest, const QDateTime& now) {
    // With a 5 minute window, newest 10:00 and the clock at 09:58, the horizon is 09:53, not
    // 09:55. Only such a step may move it backwards.
    const bool steppedBack = now.isValid() && now < newest;
    const QDateTime horizon = (steppedBack ? now : newest).addSecs(-m_window.count());
    if (!m_horizon.isValid() || horizon > m_horizon || steppedBack) {
        m_horizon = horizon;
        m_seen.removeIf([this](const auto& seen) { return seen.value() < m_horizon; });
    }
}
