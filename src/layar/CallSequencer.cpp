// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallSequencer.h"

CallSequencer::CallSequencer(QObject* parent) : QObject(parent) {
    m_hold.setSingleShot(true);
    m_hold.setInterval(5000);
    connect(&m_hold, &QTimer::timeout, this, &CallSequencer::next);
}

void CallSequencer::push(const CallEvent& call) {
    m_queue.push_back(call);
    if (!m_hold.isActive()) {
        next();
    }
}

void CallSequencer::next() {
    if (m_queue.empty()) {
        return;
    }
    const CallEvent call = m_queue.front();
    m_queue.pop_front();
    m_hold.start();
    emit shown(call);
}
