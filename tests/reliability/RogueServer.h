// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <mutex>
#include <optional>

#include "support/LoopbackListener.h"

// A rogue server on 127.0.0.1 that speaks just enough of the MySQL protocol to take a
// client's sign-in (any account is welcome) and to answer its first query with a LOCAL
// INFILE request for `fileName`: the way a spoofed server would ask a client for a file.
// It records what the client sends and answers whatever follows the request with an error.
// Made with AnswerWith, it answers every query instead with the given packet payloads.
class RogueServer {
public:
    struct AnswerWith {
        QList<QByteArray> payloads;
    };
    // Answers the client's login with a switch to the clear-text login method and records
    // what the client sends then (afterRequest).
    struct AskForClearText {};
    // Greets without TLS and without pluggable login methods (CLIENT_PLUGIN_AUTH), as a server
    // from before them or a relay that removed both does, and records every byte the client
    // sends then (received()).
    struct OldGreeting {};

    explicit RogueServer(const QByteArray& fileName);
    explicit RogueServer(const AnswerWith& answer);
    explicit RogueServer(AskForClearText);
    explicit RogueServer(OldGreeting);
    RogueServer(const RogueServer&) = delete;
    RogueServer& operator=(const RogueServer&) = delete;

    int port() const { return m_listener.port(); }

    // The capability flags of the client's handshake response (0 before it came).
    quint32 clientCapabilities() const;
    // The query text, and every packet payload the client sent after the request.
    QByteArray query() const;
    QList<QByteArray> afterRequest() const;
    bool requestSent() const;
    // With OldGreeting: what the client sent after the greeting.
    QByteArray received() const;
    // With AnswerWith: the queries answered, and those of them that came on a connection that
    // had sent a query before.
    int queries() const;
    int queriesOnAUsedConnection() const;

private:
    void session(int fd);
    void answer(int fd);

    QByteArray m_fileName;
    mutable std::mutex m_lock;
    quint32 m_capabilities = 0;
    QByteArray m_query;
    QList<QByteArray> m_after;
    bool m_requested = false;
    std::optional<QList<QByteArray>> m_answer;
    bool m_askClearText = false;
    bool m_oldGreeting = false;
    QByteArray m_received;
    int m_queries = 0;
    int m_reused = 0;
    LoopbackListener m_listener;
};
