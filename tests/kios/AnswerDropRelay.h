// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

// A relay on 127.0.0.1 in front of a real server, for a network that fails at the worst
// moment: while armed, a request whose bytes contain the marker is passed to the server,
// the server's answer is waited for and thrown away, and the client's connection is cut.
// The server has done the work; the client cannot know it. Everything else passes as it is.
// One connection at a time, served on a thread of its own.
class AnswerDropRelay {
public:
    AnswerDropRelay(int serverPort, QByteArray marker);
    ~AnswerDropRelay();
    AnswerDropRelay(const AnswerDropRelay&) = delete;
    AnswerDropRelay& operator=(const AnswerDropRelay&) = delete;

    int port() const { return m_port; }
    void arm(bool armed) { m_armed = armed; }
    // The answers thrown away so far.
    int dropped() const { return m_dropped; }

private:
    void serve();
    void relay(int client);

    int m_serverPort;
    QByteArray m_marker;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<int> m_dropped{0};
    std::thread m_thread;
};
