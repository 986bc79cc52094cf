// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Client.h"

#include <cstdlib>
#include <stdexcept>

#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "queue/ConnectionSettings.h"

namespace {

// Connects to the bench server as the desk or as root and runs short calls and queries on the raw
// handle. A library error becomes a std::runtime_error through the two fail overloads; the
// exception copies the message, so it survives the closing of the handle during unwinding. The
// query functions share nothing but the MYSQL handle they are given. The protocol takes no new
// command while results are pending, so they read everything through drainStatement or drainText
// before returning.
[[noreturn]] void fail(MYSQL* mysql) {
    throw std::runtime_error(mysql_error(mysql));
}
[[noreturn]] void fail(MYSQL_STMT* stmt) {
    throw std::runtime_error(mysql_stmt_error(stmt));
}

// Closes the statement on every path.
class Statement {
public:
    explicit Statement(MYSQL* mysql) : m_stmt(mysql_stmt_init(mysql)) {
        if (m_stmt == nullptr) {
            // The error is on the connection, as there is no statement to ask; the destructor does
            // not run when the constructor throws.
            fail(mysql);
        }
    }
    ~Statement() { mysql_stmt_close(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    MYSQL_STMT* get() const { return m_stmt; }

private:
    MYSQL_STMT* m_stmt;
};

// The bind keeps pointers to value's bytes and to length, so both must outlive the execute; that
// is why the caller supplies length.
MYSQL_BIND stringParam(const std::string& value, unsigned long& length) {
    length = static_cast<unsigned long>(value.size());
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = const_cast<char*>(value.data());
    bind.buffer_length = length;
    bind.length = &length;
    return bind;
}

// Prepares and runs a CALL with its parameters bound, in one round trip.
void executeDirect(MYSQL_STMT* stmt, std::string_view sql, MYSQL_BIND* params, unsigned count) {
    // Must come before the bind: with nothing prepared yet, the library cannot know the number of
    // parameters from the server.
    mysql_stmt_attr_set(stmt, STMT_ATTR_PREBIND_PARAMS, &count);
    if (mysql_stmt_bind_param(stmt, params) ||
        mariadb_stmt_execute_direct(stmt, sql.data(), sql.size())) {
        fail(stmt);
    }
}

// Reads what is left of a statement's results: the rest of the rows, then the further
// results of a CALL (its final status among them).
void drainStatement(MYSQL_STMT* stmt) {
    while (true) {
        // A result without columns, such as the status that ends a CALL, has no rows to fetch.
        if (mysql_stmt_field_count(stmt) > 0) {
            int rc;
            // Truncation does not matter for rows that are dropped; the loop ends on MYSQL_NO_DATA
            // or on 1, an error.
            while ((rc = mysql_stmt_fetch(stmt)) == 0 || rc == MYSQL_DATA_TRUNCATED) {
            }
            if (rc == 1) {
                fail(stmt);
            }
        }
        // 0 means another result follows, -1 that none is left, and a positive value is an error.
        const int next = mysql_stmt_next_result(stmt);
        if (next > 0) {
            fail(stmt);
        }
        if (next < 0) {
            return;
        }
    }
}

// Starts with the current result, so it is called straight after a query or after
// mysql_next_result has returned 0.
void drainText(MYSQL* mysql) {
    while (true) {
        if (MYSQL_RES* res = mysql_use_result(mysql)) {
            while (mysql_fetch_row(res) != nullptr) {
            }
            // No result set is fine for a statement without columns; with columns expected, it
            // means the read failed.
            mysql_free_result(res);
        } else if (mysql_field_count(mysql) != 0) {
            fail(mysql);
        }
        const int next = mysql_next_result(mysql);
        if (next > 0) {
            fail(mysql);
        }
        if (next < 0) {
            return;
        }
    }
}

// A value as the desk sends it.
std::string literal(const std::string& value) {
    return DbQuery::literal(QString::fromStdString(value)).toStdString();
}

}  // namespace

void Connection::close() {
    if (m_mysql != nullptr) {
        mysql_close(m_mysql);
        // Makes a second close, or the destructor after an explicit one, do nothing.
        m_mysql = nullptr;
    }
}

std::unique_ptr<QueueConnection> deskClient(const BenchServer& server) {
    // The client library the process links, as the installed desk loads the system's.
    auto desk = std::make_unique<QueueConnection>(QStringLiteral("libmariadb.so.3"));
    ConnectionSettings s;
    s.server = QString::fromStdString(server.host);
    s.port = QString::number(server.port);
    s.user = QString::fromStdString(server.deskUser);
    s.password = QString::fromStdString(server.deskPassword);
    s.database = QString::fromStdString(server.database);
    // Holds only without a CA file: DbConnection demands a verified server when one is set,
    // whatever the mode says.
    s.tls = QStringLiteral("off");
    s.tlsCa = QString::fromStdString(server.tlsCa);
    desk->client().apply(s);
    return desk;
}

Connection connectDesk(const BenchServer& server) {
    Connection c(mysql_init(nullptr));
    if (c.get() == nullptr) {
        throw std::runtime_error("mysql_init: out of memory");
    }
    // The library reads these options through a pointer to unsigned int, so each constant is
    // copied into a variable of that type.
    const unsigned connectTimeout = DbConnection::kConnectTimeout;
    const unsigned readTimeout = DbConnection::kReadTimeout;
    const unsigned writeTimeout = DbConnection::kWriteTimeout;
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned noLocalInfile = 0;
    mysql_optionsv(c.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_optionsv(c.get(), MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(c.get(), MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_optionsv(c.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(c.get(), MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
    mysql_optionsv(c.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A CA file takes precedence over tlsPrefer and adds verification; tlsPrefer alone asks for
    // TLS without a CA to check against.
    if (!server.tlsCa.empty()) {
        const my_bool verify = 1;
        mysql_optionsv(c.get(), MYSQL_OPT_SSL_CA, server.tlsCa.c_str());
        mysql_optionsv(c.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    } else if (server.tlsPrefer) {
        const my_bool enforce = 1;
        mysql_optionsv(c.get(), MYSQL_OPT_SSL_ENFORCE, &enforce);
    }
    // A CALL that returns rows needs CLIENT_MULTI_RESULTS, since its status follows as a further
    // result.
    if (!mysql_real_connect(c.get(), server.host.c_str(), server.deskUser.c_str(),
                            server.deskPassword.c_str(), server.database.c_str(), server.port,
                            nullptr, CLIENT_MULTI_RESULTS)) {
        fail(c.get());
    }
    return c;
}

Connection connectRoot(const BenchServer& server) {
    Connection c(mysql_init(nullptr));
    if (c.get() == nullptr) {
        throw std::runtime_error("mysql_init: out of memory");
    }
    mysql_optionsv(c.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // With a null host the socket path decides where to connect, and port 0 plays no part.
    if (!mysql_real_connect(c.get(), nullptr, "root", nullptr, server.database.c_str(), 0,
                            server.socket.c_str(), CLIENT_MULTI_STATEMENTS)) {
        fail(c.get());
    }
    return c;
}

CheckResult checkBound(MYSQL* mysql, const std::string& tenant) {
    static constexpr std::string_view kSql = "CALL admloket_notyetcalled_cek(?)";
    Statement s(mysql);
    unsigned long length = 0;
    MYSQL_BIND param = stringParam(tenant, length);
    executeDirect(s.get(), kSql, &param, 1);

    // sisa_antrian, ar_id, ar_nomorurut, terakhir_dipanggil, siap_dipanggil: the first two
    // are what the desk acts on; the others are fetched as text like the desk shows them.
    CheckResult result;
    char text[3][32];
    unsigned long lengths[5];
    MYSQL_BIND out[5]{};
    out[0].buffer_type = MYSQL_TYPE_LONGLONG;
    out[0].buffer = &result.waiting;
    out[1].buffer_type = MYSQL_TYPE_LONGLONG;
    out[1].buffer = &result.arId;
    out[1].is_unsigned = 1;
    for (int i = 2; i < 5; ++i) {
        // Columns 2 to 4 go to text[0] to text[2].
        out[i].buffer_type = MYSQL_TYPE_STRING;
        out[i].buffer = text[i - 2];
        out[i].buffer_length = sizeof text[i - 2];
    }
    for (int i = 0; i < 5; ++i) {
        out[i].length = &lengths[i];
    }
    // The count is checked first because the library reads one MYSQL_BIND per column: a sixth
    // column would take it past the end of out.
    if (mysql_stmt_field_count(s.get()) != 5 || mysql_stmt_bind_result(s.get(), out)) {
        throw std::runtime_error("admloket_notyetcalled_cek: unexpected result columns");
    }
    const int rc = mysql_stmt_fetch(s.get());
    if (rc == 1) {
        fail(s.get());
    }
    // A text column cut to its 32 bytes gives MYSQL_DATA_TRUNCATED, which still counts as a row
    // found.
    result.found = rc != MYSQL_NO_DATA;
    drainStatement(s.get());
    return result;
}

CheckResult checkHex(MYSQL* mysql, const std::string& tenant) {
    const std::string sql = "CALL admloket_notyetcalled_cek(" + literal(tenant) + ")";
    if (mysql_real_query(mysql, sql.data(), sql.size())) {
        fail(mysql);
    }
    CheckResult result;
    MYSQL_RES* res = mysql_use_result(mysql);
    if (res == nullptr) {
        fail(mysql);
    }
    if (MYSQL_ROW row = mysql_fetch_row(res)) {
        result.found = true;
        // Converted before the next fetch, which may invalidate the row's pointers.
        result.waiting = std::strtoll(row[0], nullptr, 10);
        result.arId = std::strtoull(row[1], nullptr, 10);
        while (mysql_fetch_row(res) != nullptr) {
        }
    }
    mysql_free_result(res);
    // The row set is already freed, so step to the CALL's status before draining.
    if (mysql_next_result(mysql) == 0) {
        drainText(mysql);
    }
    return result;
}

void selectOne(MYSQL* mysql) {
    static constexpr std::string_view kSql = "SELECT 1";
    if (mysql_real_query(mysql, kSql.data(), kSql.size())) {
        fail(mysql);
    }
    drainText(mysql);
}

void callFloor(MYSQL* mysql, const std::string& tenant) {
    // runSql reads both the procedure's row and the status after it.
    runSql(mysql, std::string("CALL ") + kCallFloorProcedure + "(" + literal(tenant) + ")");
}

void runSql(MYSQL* mysql, const std::string& sql) {
    if (mysql_real_query(mysql, sql.data(), sql.size())) {
        fail(mysql);
    }
    drainText(mysql);
}

std::string sqlValue(MYSQL* mysql, const std::string& sql) {
    if (mysql_real_query(mysql, sql.data(), sql.size())) {
        fail(mysql);
    }
    std::string value;
    // Buffers the whole result, so rows after the first need no fetching. The SQL must return a
    // result set: without one this is null and the function throws.
    MYSQL_RES* res = mysql_store_result(mysql);
    if (res == nullptr) {
        fail(mysql);
    }
    // SQL NULL and no row both give an empty string.
    if (MYSQL_ROW row = mysql_fetch_row(res); row != nullptr && row[0] != nullptr) {
        value = row[0];
    }
    mysql_free_result(res);
    if (mysql_next_result(mysql) == 0) {
        drainText(mysql);
    }
    return value;
}
