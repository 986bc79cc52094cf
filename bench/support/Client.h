// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mysql.h>

#include <string>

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

// Connects the way a desk does: TCP to server.host with the desk account, the desk's
// connect, read and write timeouts, utf8mb4, no LOCAL INFILE, multiple results.
// Throws std::runtime_error with the library's message.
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
// character-set introducer, read unbuffered.
CheckResult checkHex(MYSQL* mysql, const std::string& tenant);
// SELECT 1 as a text query.
void selectOne(MYSQL* mysql);
// The cheapest CALL: the procedure kCallFloorProcedure (hall_load fill makes it; its body is
// SELECT 1) with the tenant as the check sends it, read unbuffered.
void callFloor(MYSQL* mysql, const std::string& tenant);
constexpr const char* kCallFloorProcedure = "bench_call_floor";
// Calls a ticket to a counter as the desk does (admloket_call_new, both values as hex
// literals of a text query); the result row is read and dropped.
void callEntry(MYSQL* mysql, unsigned long long arId, const std::string& loket);

// Runs SQL text, reading and dropping every result; throws on an error.
void runSql(MYSQL* mysql, const std::string& sql);
// The first column of the first row of a query, empty for none.
std::string sqlValue(MYSQL* mysql, const std::string& sql);
