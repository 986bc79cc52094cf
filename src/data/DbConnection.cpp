#include "data/DbConnection.h"

#include "data/DbQuery.h"
#include "data/MariaDbApi.h"
#include "platform/errors/DeskError.h"

const MariaDbApi& DbDriverLink::api() const {
    return MariaDbApi::load(m_vendorLib);
}

DbConnection::DbConnection(const DbDriverLink& link) : m_link(link) {}

DbConnection::~DbConnection() {
    close();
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
            return p.second;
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
    if (hasParam(name) == !value.isEmpty() && param(name) == value) {
        return;
    }
    close();
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        if (m_params.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            m_params.removeAt(i);
            break;
        }
    }
    if (!value.isEmpty()) {
        m_params.append({name, value});
    }
}

void DbConnection::open() {
    if (connected()) {
        return;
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
    const QByteArray host = param(QStringLiteral("Server")).toUtf8();
    const QByteArray user = param(QStringLiteral("User_Name")).toUtf8();
    const QByteArray password = param(QStringLiteral("Password")).toUtf8();
    const QByteArray database = param(QStringLiteral("Database")).toUtf8();

    MYSQL* mysql = api.init(nullptr);
    if (!mysql) {
        throw DeskError(QStringLiteral("Out of memory while connecting to the database"));
    }
    const unsigned connectTimeout = kConnectTimeout;
    const unsigned readTimeout = kReadTimeout;
    const unsigned writeTimeout = kWriteTimeout;
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const my_bool noLocalInfile = 0;
    api.options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    api.options(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    api.options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    api.options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    api.options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);
    api.options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");

    auto orNull = [](const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); };
    if (!api.real_connect(mysql, orNull(host), orNull(user), orNull(password), orNull(database),
                          port, nullptr, CLIENT_MULTI_RESULTS)) {
        const QString message = QString::fromUtf8(api.error(mysql));
        api.close(mysql);
        throw DeskError(message);
    }
    m_api = &api;
    m_mysql = mysql;
}

void DbConnection::close() {
    for (DbQuery* query : m_queries) {
        query->close();
    }
    if (m_mysql) {
        m_api->close(m_mysql);
        m_mysql = nullptr;
    }
}
