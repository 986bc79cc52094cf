// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/Timer.h"

// Wraps a QTimer: both setters store a changed value and call restart(), which begins a full
// interval or leaves the timer stopped.
Timer::Timer(QObject* parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void Timer::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        restart();
    }
}

void Timer::setInterval(int ms) {
    if (ms != m_interval) {
        m_interval = ms;
        restart();
    }
}

void Timer::restart() {
    m_timer.stop();
    // QTimer would fire continuously at 0.
    if (m_enabled && m_interval > 0) {
        m_timer.start(m_interval);
    }
}
