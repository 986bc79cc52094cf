// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mysql.h>

#include <memory>
#include <string>

#include "queue/QueueConnection.h"
#include "support/BenchServer.h"

// A Connector/C connection that closes itself.
class Connection {
public:
    explicit Connection(MYSQL* mysql) : m_mysql(mysql) {}
    ~Connection() { close(); }
    Connection(Connection&& other) noexcept : m_mysql(other.m_mysql) { other.m_mysql = nullptr; }
    Connection& operator=(Connection&&) = delete;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    MYSQL* get() const { return m_mysql; }
    void close();

private:
    MYSQL* m_mysql = nullptr;
};

// A stand-in desk: the desks' queue client with a connection of its own, pointed at
// server.host with the desk account, TLS verified against server.tlsCa when there is one and
// off otherwise. Its calls are made as the desk makes them.
std::unique_ptr<QueueConnection> deskClient(const BenchServer& server);

// The floors: plain Connector/C, connected as the desk's data layer connects (TCP to
// server.host with the desk account, its connect, read and write timeouts, utf8mb4, no LOCAL
// INFILE, multiple results). Throws std::runtime_error with the library's message.
Connection connectDesk(const BenchServer& server);
// Root through the server's socket, several statements to a query.
Connection connectRoot(const BenchServer& server);

// What a check answers: nothing waits (found false), or the count and the ticket to call.
struct CheckResult {
    bool found = false;
    long long waiting = 0;
    unsigned long long arId = 0;
};

// The check as a server-side prepared statement: CALL with the tenant as a bound string
// value, prepared and executed in one round trip (mariadb_stmt_execute_direct), read
// unbuffered.
CheckResult checkBound(MYSQL* mysql, const std::string& tenant);
// The check as the desk sends it: one text query with the tenant as a hex literal with a
// character-set introducer (the data layer's), read unbuffered.
CheckResult checkHex(MYSQL* mysql, const std::string& tenant);
// SELECT 1 as a text query.
void selectOne(MYSQL* mysql);
// The cheapest CALL: the procedure kCallFloorProcedure (hall_load fill makes it; its body is
// SELECT 1) with the tenant as the check sends it, read unbuffered.
void callFloor(MYSQL* mysql, const std::string& tenant);
constexpr const char* kCallFloorProcedure = "bench_call_floor";

// Runs SQL text, reading and dropping every result; throws on an error.
void runSql(MYSQL* mysql, const std::string& sql);
// The first column of the first row of a query, empty for none.
std::string sqlValue(MYSQL* mysql, const std::string& sql);
