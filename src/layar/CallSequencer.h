// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>

#include "layar/CallEvent.h"

// Gives the latest-call place to one call at a time, in the order they came. A call holds it
// for the hold time while no other waits; while calls wait each holds it kBusyHoldMs at most
// (the hold, when shorter), and of more than kMostWaiting waiting the oldest are passed over,
// so the place is never more than a few seconds behind the calls.
class CallSequencer : public QObject {
    Q_OBJECT
public:
    static constexpr int kBusyHoldMs = 1000;
    static constexpr qsizetype kMostWaiting = 2;

    explicit CallSequencer(QObject* parent = nullptr);

    void push(const CallEvent& call);
    void setHoldMs(int ms) { m_holdMs = ms; }
    int holdMs() const { return m_holdMs; }
    qsizetype waiting() const { return static_cast<qsizetype>(m_queue.size()); }
    // No call holds the place and none waits for it.
    bool idle() const { return m_queue.empty() && !m_hold.isActive(); }

signals:
    void shown(const CallEvent& call);

private:
    void next();

    std::deque<CallEvent> m_queue;
    QTimer m_hold;
    int m_holdMs = 5000;
};
