// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <thread>

// A TCP listener on 127.0.0.1 and a free port, for the tests' fake servers and relays. One
// thread accepts the connections and hands each to the handler, one after the other, and
// closes it when the handler returns; the destructor stops it. Declare it as the owner's last
// member, so that what the handler uses exists before the first connection and after the last.
class LoopbackListener {
public:
    using Handler = std::function<void(int fd)>;

    explicit LoopbackListener(Handler handler);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // 0 when no port could be had.
    int port() const { return m_port; }
    // Set once the listener is being destroyed: a handler that loops checks it.
    bool stopping() const { return m_stop; }

private:
    void serve();

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Reads exactly size bytes from fd, waiting at most timeoutMs for each part; false when the
// peer closed, failed or went quiet first.
bool readExactly(int fd, char* into, qsizetype size, int timeoutMs);
