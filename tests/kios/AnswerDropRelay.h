// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <atomic>

#include "support/LoopbackListener.h"

// A relay on 127.0.0.1 in front of a real server, for a network that fails at the worst
// moment: while armed, a request whose bytes contain the marker is passed to the server,
// the server's answer is waited for and thrown away, and the client's connection is cut.
// The server has done the work; the client cannot know it. Everything else passes as it is.
// One connection at a time.
class AnswerDropRelay {
public:
    AnswerDropRelay(int serverPort, QByteArray marker);
    AnswerDropRelay(const AnswerDropRelay&) = delete;
    AnswerDropRelay& operator=(const AnswerDropRelay&) = delete;

    int port() const { return m_listener.port(); }
    void arm(bool armed) { m_armed = armed; }
    // The answers thrown away so far.
    int dropped() const { return m_dropped; }

private:
    void relay(int client);

    int m_serverPort;
    QByteArray m_marker;
    std::atomic<bool> m_armed{false};
    std::atomic<int> m_dropped{0};
    LoopbackListener m_listener;  // last: it calls relay() until it is destroyed
};
