// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>

#include "support/LoopbackListener.h"

// A relay on 127.0.0.1 between a client and a real server that clears the TLS bit of the
// server's greeting, as an attacker in the middle would, and passes everything else on as
// it is. It counts the bytes of the client that reached the server: a client that refuses
// such a server before its login reaches it with none.
class TlsStripRelay {
public:
    explicit TlsStripRelay(int serverPort);
    TlsStripRelay(const TlsStripRelay&) = delete;
    TlsStripRelay& operator=(const TlsStripRelay&) = delete;

    int port() const { return m_listener.port(); }
    int connections() const;
    long long clientBytesToServer() const;

private:
    void relay(int client);

    int m_serverPort;
    mutable std::mutex m_lock;
    int m_connections = 0;
    long long m_forwarded = 0;
    LoopbackListener m_listener;
};
