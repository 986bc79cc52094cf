// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>

#include "layar/CallEvent.h"

// Gives the latest-call place to one call at a time: each holds it at least the hold time,
// and calls that arrive meanwhile wait their turn in the order they came.
class CallSequencer : public QObject {
    Q_OBJECT
public:
    explicit CallSequencer(QObject* parent = nullptr);

    void push(const CallEvent& call);
    void setHoldMs(int ms) { m_hold.setInterval(ms); }
    int holdMs() const { return m_hold.interval(); }
    qsizetype waiting() const { return static_cast<qsizetype>(m_queue.size()); }
    // No call holds the place and none waits for it.
    bool idle() const { return m_queue.empty() && !m_hold.isActive(); }

signals:
    void shown(const CallEvent& call);

private:
    void next();

    std::deque<CallEvent> m_queue;
    QTimer m_hold;
};
