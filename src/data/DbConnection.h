// SPDX-License-Identifier: GPL-3.0-or-later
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
// Database, User_Name, Password, and TLS, TLS_CA for transport security). Closed at rest; a
// query opens it when it runs.
//
// TLS is "off", "prefer" (also when absent: encrypted whenever the server offers it) or
// "require" (the server must offer it, or the attempt fails before any call is sent). TLS_CA
// names a PEM file of certificate authorities; with it the connection requires TLS and
// verifies the server's certificate and host name against that file. TLS_FINGERPRINT pins
// the server's certificate by its SHA-1 fingerprint; it too requires TLS. Logins use only the
// methods of the service's accounts (native password, ed25519). Refusal, when set, fails every
// attempt with its text before anything is sent; so does an empty Server: no host is assumed.
class DbConnection {
public:
    // Waits of the client library, in seconds: an unreachable or frozen server fails the
    // call instead of freezing the window. The connect timeout covers the TCP handshake and
    // the server's greeting, and is spent on each address of a name that stays silent before
    // the next is tried: a server on the LAN answers in milliseconds, and two seconds still
    // allow for one lost SYN (resent after one second).
    static constexpr unsigned kConnectTimeout = 2;
    static constexpr unsigned kReadTimeout = 10;
    static constexpr unsigned kWriteTimeout = 10;

    explicit DbConnection(const DbDriverLink& link);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    void setDriverName(const QString& name);
    const QString& driverName() const { return m_driverName; }

    // An empty value removes the parameter. A change closes an open connection first. The
    // connection keeps a copy of its own of each value and wipes it when it is replaced.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;

    bool connected() const { return m_mysql != nullptr; }
    // Connects with the current parameters; throws DeskError with the server's or the
    // library's message. A connection opened here (a trial) is not used for a query: the
    // next query closes it and connects afresh, since the server may have dropped it since.
    void open();
    // Closes the connection and the queries on it; closing a closed connection does nothing.
    void close();

    // The cipher of the open connection, empty when it is not encrypted.
    QString cipher() const;

    st_mysql* handle() const { return m_mysql; }
    const MariaDbApi& api() const { return *m_api; }

private:
    friend class DbQuery;
    void attach(DbQuery* query) { m_queries.append(query); }
    void detach(DbQuery* query) { m_queries.removeAll(query); }
    // For a query about to run: a connection of its own, opened now unless a query opened it.
    void openForQuery();
    void connect();
    QString target() const;

    const DbDriverLink& m_link;
    QString m_driverName;
    QList<QPair<QString, QString>> m_params;
    st_mysql* m_mysql = nullptr;
    const MariaDbApi* m_api = nullptr;
    bool m_openedForQuery = false;
    QList<DbQuery*> m_queries;
};
