#include "data/DbQuery.h"

#include <vector>

#include "data/DbConnection.h"
#include "data/MariaDbApi.h"
#include "platform/DeskError.h"

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Closes the statement on every path.
struct Statement {
    const MariaDbApi& api;
    MYSQL_STMT* stmt;
    ~Statement() {
        if (stmt) {
            api.stmt_close(stmt);
        }
    }
};

}  // namespace

DbQuery::DbQuery(DbConnection& connection) : m_connection(connection) { connection.attach(this); }

DbQuery::~DbQuery() { m_connection.detach(this); }

void DbQuery::close() {
    m_active = false;
    m_fields.clear();
    m_rows.clear();
    m_row = 0;
}

void DbQuery::setSql(const QString& sql) {
    close();
    m_sql = sql;
    m_params.clear();
    m_order.clear();
    QString server;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            server += c;
            if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            server += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql.at(end))) {
                ++end;
            }
            const QString name = sql.mid(i + 1, end - i - 1);
            qsizetype index = -1;
            for (qsizetype p = 0; p < m_params.size(); ++p) {
                if (m_params.at(p).name.compare(name, Qt::CaseInsensitive) == 0) {
                    index = p;
                }
            }
            if (index < 0) {
                index = m_params.size();
                m_params.append(Param{name, std::nullopt});
            }
            m_order.append(index);
            server += QLatin1Char('?');
            i = end - 1;
            continue;
        }
        server += c;
    }
    m_serverSql = server.toUtf8();
}

QStringList DbQuery::paramNames() const {
    QStringList names;
    for (const Param& p : m_params) {
        names << p.name;
    }
    return names;
}

void DbQuery::bind(const QString& name, const QString& value) {
    for (Param& p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    throw DeskError(QStringLiteral("Parameter [%1] not found").arg(name));
}

void DbQuery::open() { run(true); }

void DbQuery::execute() { run(false); }

void DbQuery::run(bool wantResult) {
    close();
    if (!m_connection.connected()) {
        m_connection.open();
    }
    const MariaDbApi& api = m_connection.api();
    MYSQL* mysql = m_connection.handle();
    Statement s{api, api.stmt_init(mysql)};
    if (!s.stmt) {
        throw DeskError(QString::fromUtf8(api.error(mysql)));
    }
    auto fail = [&]() { throw DeskError(QString::fromUtf8(api.stmt_error(s.stmt))); };

    // Every parameter goes to the server as a string value.
    std::vector<QByteArray> values(m_order.size());
    std::vector<MYSQL_BIND> binds(m_order.size());
    std::vector<unsigned long> lengths(m_order.size());
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        const Param& p = m_params.at(m_order.at(i));
        MYSQL_BIND& b = binds[i];
        b = MYSQL_BIND{};
        if (!p.value) {
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        values[i] = p.value->toUtf8();
        lengths[i] = static_cast<unsigned long>(values[i].size());
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = values[i].data();
        b.buffer_length = lengths[i];
        b.length = &lengths[i];
    }

    if (api.stmt_execute_direct) {
        // Prepare and execute in one round trip.
        unsigned int count = static_cast<unsigned int>(binds.size());
        api.stmt_attr_set(s.stmt, STMT_ATTR_PREBIND_PARAMS, &count);
        if (count && api.stmt_bind_param(s.stmt, binds.data())) {
            fail();
        }
        if (api.stmt_execute_direct(s.stmt, m_serverSql.constData(),
                                    static_cast<size_t>(m_serverSql.size()))) {
            fail();
        }
    } else {
        if (api.stmt_prepare(s.stmt, m_serverSql.constData(),
                             static_cast<unsigned long>(m_serverSql.size()))) {
            fail();
        }
        if (!binds.empty() && api.stmt_bind_param(s.stmt, binds.data())) {
            fail();
        }
        if (api.stmt_execute(s.stmt)) {
            fail();
        }
    }

    bool haveResult = false;
    QStringList fields;
    QList<Row> rows;
    while (true) {
        const unsigned int fieldCount = api.stmt_field_count(s.stmt);
        if (fieldCount > 0 && !haveResult) {
            haveResult = true;
            MYSQL_RES* meta = api.stmt_result_metadata(s.stmt);
            if (meta) {
                MYSQL_FIELD* f = api.fetch_fields(meta);
                for (unsigned int i = 0; i < fieldCount; ++i) {
                    fields << QString::fromUtf8(f[i].name, f[i].name_length);
                }
                api.free_result(meta);
            }
            // Every column is read as text; a longer value is fetched again whole.
            constexpr unsigned long kBuffer = 256;
            std::vector<QByteArray> buffers(fieldCount, QByteArray(kBuffer, '\0'));
            std::vector<MYSQL_BIND> out(fieldCount);
            std::vector<unsigned long> outLengths(fieldCount);
            std::vector<my_bool> nulls(fieldCount);
            for (unsigned int i = 0; i < fieldCount; ++i) {
                out[i] = MYSQL_BIND{};
                out[i].buffer_type = MYSQL_TYPE_STRING;
                out[i].buffer = buffers[i].data();
                out[i].buffer_length = kBuffer;
                out[i].length = &outLengths[i];
                out[i].is_null = &nulls[i];
            }
            if (api.stmt_bind_result(s.stmt, out.data()) || api.stmt_store_result(s.stmt)) {
                fail();
            }
            while (true) {
                const int rc = api.stmt_fetch(s.stmt);
                if (rc == MYSQL_NO_DATA) {
                    break;
                }
                if (rc == 1) {
                    fail();
                }
                Row row;
                for (unsigned int i = 0; i < fieldCount; ++i) {
                    if (nulls[i]) {
                        row.append(std::nullopt);
                        continue;
                    }
                    if (outLengths[i] <= kBuffer) {
                        row.append(QByteArray(buffers[i].constData(),
                                              static_cast<qsizetype>(outLengths[i])));
                        continue;
                    }
                    QByteArray whole(static_cast<qsizetype>(outLengths[i]), '\0');
                    MYSQL_BIND one{};
                    unsigned long oneLength = 0;
                    one.buffer_type = MYSQL_TYPE_STRING;
                    one.buffer = whole.data();
                    one.buffer_length = outLengths[i];
                    one.length = &oneLength;
                    if (api.stmt_fetch_column(s.stmt, &one, i, 0)) {
                        fail();
                    }
                    row.append(whole);
                }
                rows.append(row);
            }
            api.stmt_free_result(s.stmt);
        } else if (fieldCount > 0) {
            // A further result set of the call: read and dropped.
            if (api.stmt_store_result(s.stmt)) {
                fail();
            }
            api.stmt_free_result(s.stmt);
        }
        const int next = api.stmt_next_result(s.stmt);
        if (next > 0) {
            fail();
        }
        if (next < 0) {
            break;
        }
    }

    if (wantResult && !haveResult) {
        throw DeskError(QStringLiteral("The call returned no result set: %1").arg(m_sql));
    }
    m_fields = fields;
    m_rows = rows;
    m_row = 0;
    m_active = haveResult;
}

qsizetype DbQuery::column(const QString& name) const {
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    throw DeskError(QStringLiteral("Field '%1' not found").arg(name));
}

QString DbQuery::fieldText(const QString& name) const {
    if (!m_active) {
        throw DeskError(QStringLiteral("Cannot read field '%1': the query is closed").arg(name));
    }
    const qsizetype c = column(name);
    if (eof() || !m_rows.at(m_row).at(c)) {
        return {};
    }
    return QString::fromUtf8(*m_rows.at(m_row).at(c));
}

int DbQuery::fieldInt(const QString& name) const {
    const QString text = fieldText(name);
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) {
        throw DeskError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return value;
}

void DbQuery::next() {
    if (m_row < m_rows.size()) {
        ++m_row;
    }
}
