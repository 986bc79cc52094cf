// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DbConnection.h"

#include <errmsg.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cctype>

#include "data/DbError.h"
#include "data/DbLog.h"
#include "data/DbQuery.h"
#include "data/MariaDbApi.h"
#include "data/TlsRequiredLogin.h"
#include "data/Wipe.h"
#include "platform/errors/DeskError.h"

namespace {

// The login methods of the service's accounts (server/desk_account.sql).
constexpr char kLoginMethods[] = "mysql_native_password,client_ed25519";

enum class TlsMode { Off, Prefer, Require };

TlsMode tlsMode(const QString& text) {
    if (text.isEmpty() || text.compare(QLatin1String("prefer"), Qt::CaseInsensitive) == 0) {
        return TlsMode::Prefer;
    }
    if (text.compare(QLatin1String("require"), Qt::CaseInsensitive) == 0) {
        return TlsMode::Require;
    }
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        return TlsMode::Off;
    }
    // A mistyped value must neither weaken the connection nor pass unnoticed.
    throw DeskError(
        QStringLiteral("Invalid tls setting \"%1\": use off, prefer or require").arg(text));
}

// The pinned certificate as the client library compares it: the SHA-1 digest of the server's
// certificate in hex, here with or without colons, in either case. Connector/C 3.3 checks SHA-1
// fingerprints only, so a SHA-256 one is refused with a message rather than never matching.
QByteArray certificateFingerprint(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    QByteArray hex = text.trimmed().toLatin1().toUpper();
    hex.replace(':', QByteArray());
    const bool isHex =
        std::all_of(hex.cbegin(), hex.cend(), [](char c) { return std::isxdigit(c) != 0; });
    if (isHex && hex.size() == 40) {
        return hex;
    }
    if (isHex && hex.size() == 64) {
        throw DeskError(QStringLiteral(
            "Invalid tls_fingerprint: this client library checks SHA-1 fingerprints only "
            "(openssl x509 -noout -fingerprint -sha1 -in server-cert.pem)"));
    }
    throw DeskError(QStringLiteral("Invalid tls_fingerprint \"%1\": give the SHA-1 fingerprint "
                                   "of the server's certificate (40 hex digits)")
                        .arg(text));
}

qint64 msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1000;
}

}  // namespace

const MariaDbApi& DbDriverLink::api() const {
    return MariaDbApi::load(m_vendorLib);
}

DbConnection::DbConnection(const DbDriverLink& link) : m_link(link) {}

DbConnection::~DbConnection() {
    close();
    for (auto& p : m_params) {
        wipe(p.second);
    }
}

void DbConnection::setDriverName(const QString& name) {
    if (name != m_driverName) {
        close();
        m_driverName = name;
    }
}

QString DbConnection::param(const QString& name) const {
    for (const auto& p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            // A copy of its own, so that the connection's buffer stays unshared and can be
            // wiped.
            return ownCopy(p.second);
        }
    }
    return {};
}

bool DbConnection::hasParam(const QString& name) const {
    for (const auto& p : m_params) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void DbConnection::setParam(const QString& name, const QString& value) {
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        auto& p = m_params[i];
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (p.second == value) {
                return;
            }
            close();
            wipe(p.second);
            m_params.removeAt(i);
            break;
        }
    }
    if (!value.isEmpty()) {
        close();
        m_params.append({name, ownCopy(value)});
    }
}

QString DbConnection::target() const {
    return param(QStringLiteral("Server")) + QLatin1Char(':') + param(QStringLiteral("Port"));
}

void DbConnection::open() {
    if (connected()) {
        return;
    }
    connect();
    m_openedForQuery = false;
}

void DbConnection::openForQuery() {
    if (connected() && !m_openedForQuery) {
        qCDebug(lcData) << "a connection left open by a trial is replaced by a fresh one";
        close();
    }
    if (!connected()) {
        connect();
        m_openedForQuery = true;
    }
}

void DbConnection::connect() {
    // Settings that must not be used: nothing is sent anywhere.
    if (hasParam(QStringLiteral("Refusal"))) {
        throw DeskError(param(QStringLiteral("Refusal")));
    }
    // The client library would take an empty host for this computer, unencrypted.
    if (param(QStringLiteral("Server")).isEmpty()) {
        throw DeskError(QStringLiteral("No database server is set"));
    }
    if (m_driverName.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) != 0) {
        throw DeskError(QStringLiteral("Unknown database driver \"%1\"").arg(m_driverName));
    }
    const MariaDbApi& api = m_link.api();

    unsigned port = 0;
    if (hasParam(QStringLiteral("Port"))) {
        const QString text = param(QStringLiteral("Port"));
        bool ok = false;
        const uint value = text.toUInt(&ok, 10);
        if (!ok || value > 65535 || text.startsWith(QLatin1Char('+'))) {
            throw DeskError(QStringLiteral("Invalid port \"%1\"").arg(text));
        }
        port = value;
    }
    const QString caPath = param(QStringLiteral("TLS_CA"));
    if (!caPath.isEmpty() && !QFileInfo(caPath).isReadable()) {
        // The library would only say that the certificate could not be verified.
        throw DeskError(QStringLiteral("Cannot read the CA file \"%1\" (tls_ca)").arg(caPath));
    }
    const QByteArray ca = caPath.toLocal8Bit();
    const QByteArray fingerprint = certificateFingerprint(param(QStringLiteral("TLS_FINGERPRINT")));
    // A CA file or a pinned certificate asks for a verified server, whatever the mode says.
    const bool verified = !ca.isEmpty() || !fingerprint.isEmpty();
    const TlsMode tls = verified ? TlsMode::Require : tlsMode(param(QStringLiteral("TLS")));
    const QByteArray host = param(QStringLiteral("Server")).toUtf8();
    const QByteArray user = param(QStringLiteral("User_Name")).toUtf8();
    QString passwordText = param(QStringLiteral("Password"));
    QByteArray password = passwordText.toUtf8();
    wipe(passwordText);
    const QByteArray database = param(QStringLiteral("Database")).toUtf8();

    MYSQL* mysql = api.init(nullptr);
    if (!mysql) {
        wipe(password);
        throw DeskError(QStringLiteral("Out of memory while connecting to the database"));
    }
    // Each option gets the type the library reads through its pointer: unsigned int for the
    // waits, the protocol and LOCAL INFILE, my_bool for the TLS switches, a C string for
    // names. A narrower value would let stray bytes decide, for LOCAL INFILE whether a
    // server may ask for any file the operator can read.
    const unsigned int connectTimeout = kConnectTimeout;
    const unsigned int readTimeout = kReadTimeout;
    const unsigned int writeTimeout = kWriteTimeout;
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int localInfile = 0;
    api.options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    api.options(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    api.options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    api.options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    api.options(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    api.options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Only the login methods the service's accounts use: a server that asks for another (the
    // clear-text one above all) gets nothing. An unverified "tls=require" starts with the
    // method that refuses a server without TLS alone, and allows the accounts' methods once
    // the connection is in TLS.
    const bool unverifiedRequire = tls == TlsMode::Require && !verified;
    api.options(mysql, MARIADB_OPT_RESTRICTED_AUTH,
                unverifiedRequire ? TlsRequiredLogin::kName : kLoginMethods);
    if (unverifiedRequire) {
        // The library starts with the default method only when the flags it connects with
        // name pluggable login methods.
        api.options(mysql, MYSQL_DEFAULT_AUTH, TlsRequiredLogin::kName);
    }
    if (tls != TlsMode::Off) {
        // Asks for TLS; without verification the library goes on in clear when the server
        // does not offer it, which "require" refuses below.
        const my_bool enforce = 1;
        api.options(mysql, MYSQL_OPT_SSL_ENFORCE, &enforce);
    }
    if (!ca.isEmpty()) {
        const my_bool verify = 1;
        api.options(mysql, MYSQL_OPT_SSL_CA, ca.constData());
        api.options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    if (!fingerprint.isEmpty()) {
        // Checked by the library during the handshake, before the login is sent; it also
        // refuses a server that offers no TLS at all.
        api.options(mysql, MARIADB_OPT_TLS_PEER_FP, fingerprint.constData());
    }

    QElapsedTimer timer;
    timer.start();
    auto orNull = [](const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); };
    TlsRequiredLogin::begin(api.options, kLoginMethods);
    const bool ok = api.real_connect(
        mysql, orNull(host), orNull(user), orNull(password), orNull(database), port, nullptr,
        CLIENT_MULTI_RESULTS | (unverifiedRequire ? CLIENT_PLUGIN_AUTH : 0));
    wipe(password);
    if (!ok && TlsRequiredLogin::refusedPlainServer()) {
        api.close(mysql);
        qCDebug(lcData).noquote() << "connect to" << target() << "refused before the login: no TLS";
        throw DeskError(QStringLiteral("The server %1 does not offer TLS, which the "
                                       "configuration requires (tls=require)")
                            .arg(target()));
    }
    if (!ok && unverifiedRequire && !TlsRequiredLogin::ran() &&
        api.errno_(mysql) == CR_PLUGIN_NOT_ALLOWED) {
        api.close(mysql);
        qCDebug(lcData).noquote() << "connect to" << target()
                                  << "refused before the login: no pluggable login methods";
        throw DeskError(QStringLiteral("The server %1 does not offer TLS before the login, which "
                                       "the configuration requires (tls=require)")
                            .arg(target()));
    }
    if (!ok) {
        const unsigned int code = api.errno_(mysql);
        const QString message = QString::fromUtf8(api.error(mysql));
        api.close(mysql);
        qCDebug(lcData).noquote() << "connect to" << target() << "failed after" << msSince(timer)
                                  << "us: error" << code << message;
        throw DbError(code, message);
    }
    const char* cipher = api.get_ssl_cipher(mysql);
    if (tls == TlsMode::Require && !cipher) {
        api.close(mysql);
        qCDebug(lcData).noquote() << "connect to" << target() << "refused: no TLS";
        throw DeskError(QStringLiteral("The server %1 does not offer TLS, which the "
                                       "configuration requires (tls=require)")
                            .arg(target()));
    }
    qCDebug(lcData).noquote() << "connect to" << target() << "took" << msSince(timer) << "us,"
                              << (cipher ? QStringLiteral("TLS %1").arg(QLatin1String(cipher))
                                         : QStringLiteral("no TLS"));
    m_api = &api;
    m_mysql = mysql;
}

QString DbConnection::cipher() const {
    if (!m_mysql) {
        return {};
    }
    const char* name = m_api->get_ssl_cipher(m_mysql);
    return name ? QString::fromLatin1(name) : QString();
}

void DbConnection::close() {
    for (DbQuery* query : m_queries) {
        query->close();
    }
    if (m_mysql) {
        QElapsedTimer timer;
        timer.start();
        m_api->close(m_mysql);
        m_mysql = nullptr;
        qCDebug(lcData).noquote() << "close took" << msSince(timer) << "us";
    }
}
