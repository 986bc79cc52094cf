// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DbQuery.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

#include "data/DbConnection.h"
#include "data/DbError.h"
#include "data/DbLog.h"
#include "data/MariaDbApi.h"
#include "data/Wipe.h"
#include "platform/errors/DeskError.h"

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

unsigned long DbQuery::resendPauseMs(int attempt) {
    const auto base = static_cast<unsigned long>(QRandomGenerator::global()->bounded(5, 20));
    return base << std::clamp(attempt, 0, kResends);
}

DbQuery::DbQuery(DbConnection& connection) : m_connection(connection) {
    connection.attach(this);
}

DbQuery::~DbQuery() {
    m_connection.detach(this);
    close();
    dropValues();
}

void DbQuery::close() {
    m_active = false;
    m_fields.clear();
    for (Row& row : m_rows) {
        for (std::optional<QByteArray>& value : row) {
            if (value) {
                wipe(*value);
            }
        }
    }
    m_rows.clear();
    m_row = 0;
}

void DbQuery::dropValues() {
    for (Param& p : m_params) {
        if (p.value) {
            wipe(*p.value);
        }
    }
    m_params.clear();
}

void DbQuery::setSql(const QString& sql) {
    close();
    m_sql = sql;
    dropValues();
    m_order.clear();
    m_pieces.clear();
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
            m_pieces.append(server.toUtf8());
            server.clear();
            i = end - 1;
            continue;
        }
        server += c;
    }
    m_pieces.append(server.toUtf8());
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
            if (p.value) {
                wipe(*p.value);
            }
            p.value = ownCopy(value);
            return;
        }
    }
    throw DeskError(QStringLiteral("Parameter [%1] not found").arg(name));
}

void DbQuery::open() {
    run(true);
}

void DbQuery::execute() {
    run(false);
}

QByteArray DbQuery::literal(const QString& value) {
    // Written into one buffer of its final size: no temporary holds the value's hex.
    static constexpr char kPrefix[] = "_utf8mb4 X'";
    static constexpr char kDigits[] = "0123456789abcdef";
    QByteArray utf8 = value.toUtf8();
    const qsizetype prefix = qsizetype(sizeof(kPrefix)) - 1;
    QByteArray text(prefix + utf8.size() * 2 + 1, Qt::Uninitialized);
    char* out = text.data();
    memcpy(out, kPrefix, static_cast<size_t>(prefix));
    out += prefix;
    for (const char c : std::as_const(utf8)) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0xf];
    }
    *out = '\'';
    wipe(utf8);
    return text;
}

QByteArray DbQuery::callText() const {
    // Room for the longest text up front, so that growing never leaves a copy of a value's
    // hex in a freed buffer: a UTF-16 unit is at most three UTF-8 bytes, six hex digits.
    qsizetype room = 0;
    for (const QByteArray& piece : m_pieces) {
        room += piece.size();
    }
    for (const qsizetype index : m_order) {
        const std::optional<QString>& value = m_params.at(index).value;
        room += value ? 12 + value->size() * 6 : 4;
    }
    QByteArray text;
    text.reserve(room);
    text += m_pieces.first();
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        const std::optional<QString>& value = m_params.at(m_order.at(i)).value;
        if (!value) {
            text += "NULL";
        } else {
            QByteArray piece = literal(*value);
            text += piece;
            wipe(piece);
        }
        text += m_pieces.at(i + 1);
    }
    return text;
}

QString DbQuery::scrubbed(QString message) const {
    // A server message may quote a value (a SIGNAL text, a conversion error): the trace
    // shows none.
    for (const Param& p : m_params) {
        if (p.value && !p.value->isEmpty()) {
            message.replace(*p.value, QStringLiteral("(value)"));
        }
    }
    return message;
}

void DbQuery::run(bool wantResult) {
    close();
    m_resentUnsure = false;
    m_connection.openForQuery();
    const MariaDbApi& api = m_connection.api();
    MYSQL* mysql = m_connection.handle();
    QElapsedTimer timer;
    timer.start();
    auto fail = [&]() {
        const unsigned code = api.errno_(mysql);
        QString message = QString::fromUtf8(api.error(mysql));
        qCDebug(lcData).noquote() << "call" << m_sql << "failed after"
                                  << timer.nsecsElapsed() / 1000 << "us: error" << code
                                  << scrubbed(message);
        if (message.isEmpty()) {
            // The library says nothing of an answer it could not read (see sentAgainAfter).
            message = QStringLiteral("The server gave no answer to the call (error %1): %2")
                          .arg(code)
                          .arg(m_sql);
        }
        close();
        throw DbError(code, message);
    };

    // A deadlock answer (1213) means the server rolled the call's work back whole; on a
    // cluster it is also how a node says that another node's write to the same rows won. The
    // call is sent again then, so that what the operator sees is the answer given after the
    // winner's write (the ticket taken by another counter, the next one ready); so is a call
    // answered with an error without a code (sentAgainAfter). It is sent on a new connection:
    // a cluster node can leave the session that lost in a state where every later statement
    // on it fails the same way.
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            m_connection.close();
            m_connection.openForQuery();
            mysql = m_connection.handle();
        }
        QByteArray text = callText();
        const bool sent =
            api.real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) == 0;
        wipe(text);
        if (sent) {
            break;
        }
        const unsigned error = api.errno_(mysql);
        const bool again =
            m_resend == Resend::DeadlocksOnly ? error == kDeadlock : sentAgainAfter(error);
        if (!again || attempt == kResends) {
            fail();
        }
        m_resentUnsure = m_resentUnsure || error != kDeadlock;
        qCDebug(lcData).noquote() << "call" << m_sql << "answered with error" << api.errno_(mysql)
                                  << "before any result, sent again";
        QThread::msleep(resendPauseMs(attempt));
    }

    // Rows go straight into the query, so that a failure half-way wipes what came.
    bool haveResult = false;
    QStringList& fields = m_fields;
    QList<Row>& rows = m_rows;
    while (true) {
        if (MYSQL_RES* result = api.use_result(mysql)) {
            // The first result set is kept; every further one of the call is read and dropped.
            const bool keep = !haveResult;
            haveResult = true;
            const unsigned int fieldCount = api.field_count(mysql);
            if (keep) {
                const MYSQL_FIELD* f = api.fetch_fields(result);
                for (unsigned int i = 0; i < fieldCount; ++i) {
                    fields << QString::fromUtf8(f[i].name, f[i].name_length);
                }
            }
            while (MYSQL_ROW values = api.fetch_row(result)) {
                if (!keep) {
                    continue;
                }
                const unsigned long* lengths = api.fetch_lengths(result);
                Row row;
                row.reserve(fieldCount);
                for (unsigned int i = 0; i < fieldCount; ++i) {
                    if (values[i]) {
                        row.append(QByteArray(values[i], static_cast<qsizetype>(lengths[i])));
                    } else {
                        row.append(std::nullopt);
                    }
                }
                rows.append(row);
            }
            const bool broken = api.errno_(mysql) != 0;
            api.free_result(result);
            if (broken) {
                fail();
            }
        } else if (api.field_count(mysql) != 0) {
            fail();
        }
        const int next = api.next_result(mysql);
        if (next > 0) {
            fail();
        }
        if (next < 0) {
            break;
        }
    }

    qCDebug(lcData).noquote() << "call" << m_sql << "took" << timer.nsecsElapsed() / 1000 << "us:"
                              << (haveResult ? QStringLiteral("%1 rows").arg(rows.size())
                                             : QStringLiteral("no result set"));
    if (wantResult && !haveResult) {
        throw DeskError(QStringLiteral("The call returned no result set: %1").arg(m_sql));
    }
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
