// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallFeed.h"

#include <algorithm>

CallFeed::CallFeed(std::chrono::seconds window, std::chrono::seconds freshFor)
    : m_window(window), m_freshFor(freshFor) {}

QList<CallFeed::NewCall> CallFeed::take(const QList<CallEvent>& rows, const QDateTime& now) {
    QList<NewCall> fresh;
    QDateTime newest;
    for (const CallEvent& row : rows) {
        if (m_horizon.isValid() && row.calledAt < m_horizon) {
            continue;
        }
        if (m_seen.contains(row.callId)) {
            continue;
        }
        m_seen.insert(row.callId, row.calledAt);
        fresh.append({row, row.calledAt.secsTo(now) < m_freshFor.count()});
        if (!newest.isValid() || row.calledAt > newest) {
            newest = row.calledAt;
        }
    }
    std::sort(fresh.begin(), fresh.end(), [](const NewCall& a, const NewCall& b) {
        return a.call.calledAt != b.call.calledAt ? a.call.calledAt < b.call.calledAt
                                                  : a.call.callId < b.call.callId;
    });
    if (newest.isValid()) {
        const QDateTime horizon = newest.addSecs(-m_window.count());
        if (!m_horizon.isValid() || horizon > m_horizon) {
            m_horizon = horizon;
            m_seen.removeIf([this](const auto& seen) { return seen.value() < m_horizon; });
        }
    }
    return fresh;
}
