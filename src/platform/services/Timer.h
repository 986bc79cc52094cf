// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

// A timer that ticks every interval while enabled. An interval of 0 or less never ticks.
// Setting the interval it already has changes nothing; a different one restarts the
// countdown of an enabled timer. Ticks that fall due while the thread is busy are merged.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    void setInterval(int ms);
    int interval() const { return m_interval; }
    // Whether ticks actually come: enabled with a positive interval.
    bool ticking() const { return m_timer.isActive(); }
    // Milliseconds until the next tick, -1 when none comes.
    int remainingTime() const { return m_timer.remainingTime(); }

signals:
    void timeout();

private:
    void restart();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
};
