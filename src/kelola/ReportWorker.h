// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "kelola/Report.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueTypes.h"

class QueueConnection;

// The window's database work, on a thread of its own with a connection of its own: it reads
// the tenants and makes reports when asked, and answers with signals. Each answer carries the
// number of the request it answers, so that the window shows only the latest.
class ReportWorker : public QObject {
    Q_OBJECT
public:
    ReportWorker(const QString& clientLibrary, const ConnectionSettings& settings);
    ~ReportWorker() override;

    // Called on the worker's thread (queued).
    void loadTenants();
    void make(const ReportPeriod& period, const QString& tenant, quint64 request);

signals:
    void tenantsLoaded(const QList<ReportTenant>& tenants);
    void made(const Report& report, quint64 request);
    void failed(const QString& message, quint64 request);

private:
    QueueConnection& db();

    QString m_library;
    ConnectionSettings m_settings;
    std::unique_ptr<QueueConnection> m_db;
};
