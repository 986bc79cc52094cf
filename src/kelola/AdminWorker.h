// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "queue/ConnectionSettings.h"
#include "queue/QueueTypes.h"

class QueueConnection;

// The administration's database work, on the window's worker thread with a connection of its
// own. start() reads the tenants once: an account refused the administration (1370) is told
// report-only. An action refused by the service answers with its message and changes nothing;
// every action is followed by the lists read again.
class AdminWorker : public QObject {
    Q_OBJECT
public:
    AdminWorker(const QString& clientLibrary, const ConnectionSettings& settings);
    ~AdminWorker() override;

    // Called on the worker's thread (queued).
    void start();
    void addOperator(const AdminOperator& op, const QString& password);
    void setOperatorActive(const QString& userName, bool active);

signals:
    // Whether the account may run the administration procedures.
    void access(bool admin);
    void tenantsLoaded(const QList<AdminTenant>& tenants);
    void operatorsLoaded(const QList<AdminOperator>& operators);
    void historyLoaded(const QList<AdminChange>& changes);
    // An action the service refused, or a failure: its message.
    void refused(const QString& message);

private:
    QueueConnection& db();
    void reload();

    QString m_library;
    ConnectionSettings m_settings;
    std::unique_ptr<QueueConnection> m_db;
};
