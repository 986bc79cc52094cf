// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlSession.h"

#include <mysql.h>

#include <vector>

#include "support/TestServer.h"
#include "support/TextRows.h"

namespace {

// Makes a handle that is not connected yet. The character set has to be chosen before connecting;
// the rest of the code relies on it, converting text with toUtf8() and fromUtf8().
st_mysql* openMysql() {
    MYSQL* m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    return m;
}

SqlResult failure(unsigned error, const char* message) {
    SqlResult r;
    r.error = error;
    r.message = QString::fromUtf8(message);
    return r;
}

// Must be called before the statement is closed, as the error text belongs to it; the QString made
// from it is a copy and outlives it.
SqlResult stmtFailure(MYSQL_STMT* stmt) {
    return failure(mysql_stmt_errno(stmt), mysql_stmt_error(stmt));
}

// Reads the current result set of stmt, every column converted to text by the client.
bool readResultSet(MYSQL_STMT* stmt, SqlResult& out) {
    // There is metadata only when the statement has a result set, so call() checks the field count
    // before coming here.
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
    const unsigned n = mysql_num_fields(meta);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) {
        out.columns << QString::fromUtf8(fields[i].name);
    }
    // The field array belongs to meta, so this comes after the names are copied.
    mysql_free_result(meta);

    // The binds keep pointers into lengths and nulls, so these vectors get their full size here
    // and must not grow afterwards.
    std::vector<MYSQL_BIND> binds(n);
    std::vector<unsigned long> lengths(n);
    std::vector<my_bool> nulls(n);
    for (unsigned i = 0; i < n; ++i) {
        // No buffer is given, so a fetch reports only each value's length and whether it is NULL.
        // The value itself is then fetched into a buffer of exactly that size, and no maximum
        // width has to be assumed.
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (mysql_stmt_bind_result(stmt, binds.data()) != 0 || mysql_stmt_store_result(stmt) != 0) {
        return false;
    }
    while (true) {
        // With empty buffers a fetch normally reports truncated data. That is expected here, so
        // only 1 is treated as an error.
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA) {
            break;
        }
        if (rc == 1) {
            return false;
        }
        QStringList row;
        for (unsigned i = 0; i < n; ++i) {
            if (nulls[i]) {
                // NULL becomes a null QString. It equals an empty string under ==, so only
                // isNull() tells the two apart.
                row << QString();
                continue;
            }
            QByteArray value(static_cast<qsizetype>(lengths[i]), Qt::Uninitialized);
            MYSQL_BIND column{};
            column.buffer_type = MYSQL_TYPE_STRING;
            column.buffer = value.data();
            column.buffer_length = lengths[i];
            // An empty value has nothing to copy, so the fetch is skipped for it.
            if (lengths[i] > 0 && mysql_stmt_fetch_column(stmt, &column, i, 0) != 0) {
                return false;
            }
            row << QString::fromUtf8(value);
        }
        out.rows << row;
    }
    return mysql_stmt_free_result(stmt) == 0;
}

}  // namespace

SqlSession::SqlSession(st_mysql* mysql) : m_mysql(mysql) {}

SqlSession::SqlSession(SqlSession&& other) noexcept
    : m_mysql(other.m_mysql),
      m_connected(other.m_connected),
      m_connectError(std::move(other.m_connectError)) {
    // Ownership moves with the handle; without this both destructors would close it.
    other.m_mysql = nullptr;
}

// A handle whose connection failed is closed too, since mysql_init() allocated it; only a
// moved-from session has none.
SqlSession::~SqlSession() {
    if (m_mysql) {
        mysql_close(m_mysql);
    }
}

SqlSession SqlSession::desk() {
    return tcp(TestServer::deskUser(), TestServer::deskPassword());
}

SqlSession SqlSession::tcp(const QString& user, const QString& password) {
    SqlSession s(openMysql());
    // Kept in named variables because the pointers passed to the connect call must stay valid
    // until it returns.
    const QByteArray u = user.toUtf8(), p = password.toUtf8(), db = TestServer::database().toUtf8();
    s.m_connected =
        mysql_real_connect(s.m_mysql, "127.0.0.1", u.constData(), p.constData(), db.constData(),
                           static_cast<unsigned>(TestServer::port()), nullptr, 0) != nullptr;
    // A failed connection still gives a session: it keeps the reason, and call() and query()
    // return it as their failure.
    if (!s.m_connected) {
        s.m_connectError = QString::fromUtf8(mysql_error(s.m_mysql));
    }
    return s;
}

// With no host and a socket path the client connects through the local socket, as root and without
// a password.
SqlSession SqlSession::root() {
    SqlSession s(openMysql());
    const QByteArray sock = TestServer::socket().toLocal8Bit(),
                     db = TestServer::database().toUtf8();
    s.m_connected = mysql_real_connect(s.m_mysql, nullptr, "root", nullptr, db.constData(), 0,
                                       sock.constData(), 0) != nullptr;
    if (!s.m_connected) {
        s.m_connectError = QString::fromUtf8(mysql_error(s.m_mysql));
    }
    return s;
}

// Runs a stored procedure as a prepared statement with its arguments bound as text. The
// procedure's name goes into the SQL as it is.
SqlResult SqlSession::call(const QString& procedure, const QStringList& args) {
    if (!m_connected) {
        return failure(0, qPrintable("not connected: " + m_connectError));
    }
    QStringList marks;
    // One mark per argument: two arguments give "CALL name(?, ?)", none gives "CALL name()".
    for (qsizetype i = 0; i < args.size(); ++i) {
        marks << QStringLiteral("?");
    }
    const QByteArray sql =
        QStringLiteral("CALL %1(%2)").arg(procedure, marks.join(QStringLiteral(", "))).toUtf8();

    MYSQL_STMT* stmt = mysql_stmt_init(m_mysql);
    if (mysql_stmt_prepare(stmt, sql.constData(), sql.size()) != 0) {
        SqlResult r = stmtFailure(stmt);
        mysql_stmt_close(stmt);
        return r;
    }
    // Both vectors are filled completely before the binds take addresses from them, because
    // growing a vector may move its elements.
    std::vector<QByteArray> values;
    std::vector<unsigned long> lengths;
    for (const QString& a : args) {
        values.push_back(a.toUtf8());
        lengths.push_back(static_cast<unsigned long>(values.back().size()));
    }
    std::vector<MYSQL_BIND> binds(args.size());
    for (size_t i = 0; i < binds.size(); ++i) {
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = values[i].data();
        binds[i].buffer_length = lengths[i];
        binds[i].length = &lengths[i];
    }
    // Without arguments there is nothing to bind, and execution follows directly.
    if ((!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0) ||
        mysql_stmt_execute(stmt) != 0) {
        SqlResult r = stmtFailure(stmt);
        mysql_stmt_close(stmt);
        return r;
    }

    SqlResult result;
    result.ok = true;
    while (true) {
        // A CALL ends with a status that has no columns; it is passed over and not counted as a
        // result set.
        if (mysql_stmt_field_count(stmt) > 0) {
            SqlResult set;
            if (!readResultSet(stmt, set)) {
                result = stmtFailure(stmt);
                break;
            }
            // Every result set is read and counted, but only the first one's columns and rows are
            // kept: a procedure with two SELECTs gives resultSets 2 and the rows of the first.
            if (result.resultSets++ == 0) {
                result.columns = set.columns;
                result.rows = set.rows;
            }
        }
        // Zero means another result follows, a negative value that there are no more, and a
        // positive one an error.
        const int next = mysql_stmt_next_result(stmt);
        if (next > 0) {
            // Replaces everything gathered so far, so a procedure that fails after its first
            // SELECT returns the error and not those rows.
            result = stmtFailure(stmt);
            break;
        }
        if (next < 0) {
            break;
        }
    }
    mysql_stmt_close(stmt);
    return result;
}

// Sends the text as it is, without binding. Unlike call(), it does not fill in the column names.
SqlResult SqlSession::query(const QString& sql) {
    if (!m_connected) {
        return failure(0, qPrintable("not connected: " + m_connectError));
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0) {
        return failure(mysql_errno(m_mysql), mysql_error(m_mysql));
    }
    SqlResult result;
    result.ok = true;
    // A statement such as UPDATE has no result set; it leaves the rows empty and the result ok.
    if (MYSQL_RES* res = mysql_store_result(m_mysql)) {
        result.resultSets = 1;
        result.rows = textRows(res);
        mysql_free_result(res);
    }
    return result;
}

// Removes the tenant's rows from the other tables before the tenant itself, then adds it anew, so
// a test starts without earlier tickets, calls or users. An empty name becomes "Tenant " and the
// id, as in "Tenant LAYAR".
void resetTenant(TestServer& root, const QString& id, const QString& name, const QString& urusan) {
    root.exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = '%1';"
                             "DELETE FROM antrian WHERE tenant_id = '%1';"
                             "DELETE FROM user_account WHERE tenant_id = '%1';"
                             "DELETE FROM tenant WHERE tenant_id = '%1';"
                             "INSERT INTO tenant (tenant_id, tenant_nama, tenant_urusan) "
                             "VALUES ('%1', '%2', '%3')")
                  .arg(id, name.isEmpty() ? QStringLiteral("Tenant ") + id : name, urusan));
}
