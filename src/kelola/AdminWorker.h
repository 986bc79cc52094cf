// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "queue/ConnectionSettings.h"
#include "queue/QueueTypes.h"

class QueueClient;
class QueueConnection;

// The administration's database work, on the window's worker thread with a connection of its
// own. start() reads the tenants once: an account refused the administration (1370) is told
// report-only. An action refused by the service answers with its message and changes nothing;
// every action is followed by the lists read again. A drawn password is handed on once
// (secretDrawn) and never logged.
class AdminWorker : public QObject {
    Q_OBJECT
public:
    AdminWorker(const QString& clientLibrary, const ConnectionSettings& settings);
    ~AdminWorker() override;

    // Called on the worker's thread (queued).
    void start();
    void addOperator(const AdminOperator& op, const QString& password);
    void setOperatorActive(const QString& userName, bool active);
    void changeOperator(const AdminOperator& op);
    void setOperatorPassword(const QString& userName, const QString& password);
    void addTenant(const AdminTenant& tenant);
    void changeTenant(const AdminTenant& tenant);
    void setTenantActive(const QString& tenantId, bool active);
    void makeAccount(const QString& user, const QString& host, const QString& role,
                     const QString& zone);
    void setAccountZone(const QString& user, const QString& zone);
    // `role`: the account's as listed, which the answer does not repeat.
    void redrawAccountPassword(const QString& user, const QString& role);
    void dropAccount(const QString& user);

signals:
    // Whether the account may run the administration procedures.
    void access(bool admin);
    void tenantsLoaded(const QList<AdminTenant>& tenants);
    void operatorsLoaded(const QList<AdminOperator>& operators);
    void historyLoaded(const QList<AdminChange>& changes);
    void accountsLoaded(const QList<AdminAccount>& accounts);
    // A program account's password the server drew, for the window to show once.
    void secretDrawn(const AccountSecret& secret);
    // An action the service refused, or a failure: its message.
    void refused(const QString& message);

private:
    QueueConnection& db();
    // Runs the action on one operation; a refusal is told by its message. The lists are read
    // again either way (a failure to read them told only when the action succeeded).
    template <typename Action>
    void act(Action action);
    void reload(bool quiet);
    void showSecret(const AccountSecret& secret);

    QString m_library;
    ConnectionSettings m_settings;
    std::unique_ptr<QueueConnection> m_db;
};
