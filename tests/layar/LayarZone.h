// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "queue/QueueConnection.h"
#include "support/TestServer.h"

// A display's zone on the test server: two tenants of the test's own (letters A and B), a
// display account made by desk_account.sql with the role 'layar' and listed with the zone,
// tickets issued by hand and called through the service's call procedure with the desks'
// account, as a counter calls them.
class LayarZone {
public:
    // `prefix` makes the tenant ids and the account name the test's own.
    explicit LayarZone(const QString& prefix);
    ~LayarZone();

    QString tenantA() const { return m_prefix + QStringLiteral("A"); }
    QString tenantB() const { return m_prefix + QStringLiteral("B"); }
    QString nameA() const { return QStringLiteral("Dinas Kependudukan"); }
    QString nameB() const { return QStringLiteral("Samsat"); }
    QString user() const { return m_prefix.toLower() + QStringLiteral("layar"); }
    QString password() const { return QStringLiteral("Layar-Test-1"); }

    // Runs desk_account.sql for the display account with these SETs added; "" on success,
    // the client's output otherwise.
    QString makeAccount(const QString& tenants, const QString& role = QStringLiteral("layar"));
    // A ticket of today with this number; its ar_id.
    QString ticket(const QString& tenant, int number);
    // Calls the ticket to the counter through admloket_call_new.
    void call(const QString& ticketId, const QString& loket);

    TestServer& root() { return *m_root; }

private:
    QString m_prefix;
    std::unique_ptr<TestServer> m_root;
    QueueConnection m_desk;
};

// A display's folder as the build lays it out: config/configuration.ini written by the
// test, lib/ from the build, audio/ pointing at the given folder of recordings.
class LayarFolder {
public:
    explicit LayarFolder(const QString& audioDir);

    QString path() const { return m_dir.path(); }
    // Writes config/configuration.ini from [connections] and [layar] key-value pairs.
    void writeConfig(const QMap<QString, QString>& connections,
                     const QMap<QString, QString>& layar);
    // The configuration that points at the test server with the zone's display account.
    void writeZoneConfig(const LayarZone& zone, const QString& tenants);

private:
    QTemporaryDir m_dir;
};
