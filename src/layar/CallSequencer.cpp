// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallSequencer.h"

#include <algorithm>

// A single-shot timer holds the place; its timeout brings on the next waiting call, and a push
// into an idle sequencer shows at once.
CallSequencer::CallSequencer(QObject* parent) : QObject(parent) {
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &CallSequencer::next);
}

void CallSequencer::push(const CallEvent& call) {
    m_queue.push_back(call);
    while (static_cast<qsizetype>(m_queue.size()) > kMostWaiting) {
        m_queue.pop_front();
    }
    if (!m_hold.isActive()) {
        next();
    } else if (m_hold.remainingTime() > kBusyHoldMs) {
        // The call shown gives way sooner now that another waits.
        m_hold.start(std::max(0, kBusyHoldMs - (m_hold.interval() - m_hold.remainingTime())));
    }
}

void CallSequencer::next() {
    if (m_queue.empty()) {
        return;
    }
    const CallEvent call = m_queue.front();
    m_queue.pop_front();
    m_hold.start(m_queue.empty() ? m_holdMs : std::min(m_holdMs, kBusyHoldMs));
    emit shown(call);
}
