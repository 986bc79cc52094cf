#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct MariaDbApi;
struct st_mysql;
class DbQuery;

// Which client library the connection loads, and when: at the first connection attempt.
class DbDriverLink {
public:
    void setVendorLib(const QString& path) { m_vendorLib = path; }
    const QString& vendorLib() const { return m_vendorLib; }

    // Loads the library on first use; throws DeskError naming the path when it cannot.
    const MariaDbApi& api() const;

private:
    QString m_vendorLib;
};

// The one connection of the desk: a driver name and named text parameters (Server, Port,
// Database, User_Name, Password). Closed at rest; a query opens it when it runs.
class DbConnection {
public:
    // Waits of the client library, in seconds: an unreachable or frozen server fails the
    // call instead of freezing the window.
    static constexpr unsigned kConnectTimeout = 5;
    static constexpr unsigned kReadTimeout = 10;
    static constexpr unsigned kWriteTimeout = 10;

    explicit DbConnection(const DbDriverLink& link);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    void setDriverName(const QString& name);
    const QString& driverName() const { return m_driverName; }

    // An empty value removes the parameter. A change closes an open connection first.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;

    bool connected() const { return m_mysql != nullptr; }
    // Connects with the current parameters; throws DeskError with the server's or the
    // library's message.
    void open();
    // Closes the connection and the queries on it; closing a closed connection does nothing.
    void close();

    st_mysql* handle() const { return m_mysql; }
    const MariaDbApi& api() const { return *m_api; }

private:
    friend class DbQuery;
    void attach(DbQuery* query) { m_queries.append(query); }
    void detach(DbQuery* query) { m_queries.removeAll(query); }

    const DbDriverLink& m_link;
    QString m_driverName;
    QList<QPair<QString, QString>> m_params;
    st_mysql* m_mysql = nullptr;
    const MariaDbApi* m_api = nullptr;
    QList<DbQuery*> m_queries;
};
