// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeskCall.h"

#include <errmsg.h>
#include <mysql.h>

#include <chrono>
#include <thread>

#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "support/TestCluster.h"
#include "support/TestServer.h"
#include "support/TextRows.h"

namespace {

DeskReply failure(MYSQL* mysql) {
    DeskReply reply;
    reply.error = mysql_errno(mysql);
    reply.message = QString::fromUtf8(mysql_error(mysql));
    return reply;
}

QByteArray literal(MYSQL* mysql, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    QByteArray escaped(utf8.size() * 2 + 1, Qt::Uninitialized);
    escaped.resize(
        qsizetype(mysql_real_escape_string(mysql, escaped.data(), utf8.constData(), utf8.size())));
    return '\'' + escaped + '\'';
}

// One connection, one CALL; sendFailed tells a failure of the query itself (before any
// result) from one of the connection or the results.
DeskReply callOnce(const QList<QByteArray>& addresses, const QString& procedure,
                   const QStringList& args, const DeskAccount& account, bool& sendFailed) {
    sendFailed = false;
    const unsigned connectTimeout = DbConnection::kConnectTimeout;
    const unsigned readTimeout = DbConnection::kReadTimeout;
    const unsigned writeTimeout = DbConnection::kWriteTimeout;
    const QByteArray db = TestServer::database().toUtf8();
    MYSQL* mysql = nullptr;
    DeskReply reply;
    for (const QByteArray& address : addresses) {
        mysql = mysql_init(nullptr);
        mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
        mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
        mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
        mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (mysql_real_connect(mysql, address.constData(), account.user.constData(),
                               account.password.constData(), db.constData(),
                               unsigned(TestCluster::port()), nullptr, CLIENT_MULTI_RESULTS)) {
            break;
        }
        reply = failure(mysql);
        mysql_close(mysql);
        mysql = nullptr;
        if (reply.error != CR_CONNECTION_ERROR && reply.error != CR_CONN_HOST_ERROR) {
            return reply;
        }
    }
    if (!mysql) {
        return reply;
    }
    QByteArray sql = "CALL `" + procedure.toUtf8() + "`(";
    for (qsizetype i = 0; i < args.size(); ++i) {
        sql += (i ? ", " : "") + literal(mysql, args[i]);
    }
    sql += ')';
    if (mysql_real_query(mysql, sql.constData(), sql.size()) != 0) {
        sendFailed = true;
        reply = failure(mysql);
        mysql_close(mysql);
        return reply;
    }
    reply.ok = true;
    bool first = true;
    int next = 0;
    do {
        if (MYSQL_RES* res = mysql_store_result(mysql)) {
            const QList<QStringList> set = textRows(res);
            if (first) {
                reply.rows = set;
            }
            first = false;
            mysql_free_result(res);
        } else if (mysql_field_count(mysql) != 0) {
            reply = failure(mysql);
            break;
        }
        next = mysql_next_result(mysql);
        if (next > 0) {
            reply = failure(mysql);
        }
    } while (next == 0);
    mysql_close(mysql);
    return reply;
}

}  // namespace

DeskAccount deskAccount() {
    return {TestServer::deskUser().toUtf8(), TestServer::deskPassword().toUtf8()};
}

DeskReply deskCall(const QList<QByteArray>& addresses, const QString& procedure,
                   const QStringList& args, const DeskAccount& account, Resend resend) {
    bool unsure = false;
    for (int attempt = 0;; ++attempt) {
        bool sendFailed = false;
        DeskReply reply = callOnce(addresses, procedure, args, account, sendFailed);
        reply.unsure = unsure;
        const bool again =
            sendFailed && (resend == Resend::AsTheDesk ? DbQuery::sentAgainAfter(reply.error)
                                                       : reply.error == DbQuery::kDeadlock);
        if (!again || attempt == DbQuery::kResends) {
            return reply;
        }
        unsure = unsure || reply.error != DbQuery::kDeadlock;
        std::this_thread::sleep_for(std::chrono::milliseconds(DbQuery::resendPauseMs(attempt)));
    }
}
