// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

#include "queue/ConnectionSettings.h"
#include "queue/QueueTypes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

// The "Akun Program" tab: the database accounts of the desks, displays, kiosks and reports made
// here, and the form that makes one for a role, a host and a zone (tenants ticked, or every
// tenant), changes the selected one's zone, draws it a new password or removes it (both asked
// first). A drawn password is shown once, in the lines of its program's configuration, pointed
// at the server the office program uses (`server`, without a password). It shows what it is
// given and asks for actions by signals; the database work is the worker's.
class AccountTab : public QWidget {
    Q_OBJECT
public:
    AccountTab(const ConnectionSettings& server, QWidget* parent = nullptr);

    void showTenants(const QList<AdminTenant>& tenants);
    void showAccounts(const QList<AdminAccount>& accounts);
    void showSecret(const AccountSecret& secret);

signals:
    void makeRequested(const QString& user, const QString& host, const QString& role,
                       const QString& zone);
    void zoneRequested(const QString& user, const QString& zone);
    void passwordRequested(const QString& user, const QString& role);
    void dropRequested(const QString& user);

private:
    // The ticked tenants' ids separated by commas, empty for every tenant.
    QString zone() const;
    const AdminAccount* selected() const;
    void showZone();
    void requestMake();
    void requestZone();
    void requestPassword();
    void requestDrop();

    ConnectionSettings m_server;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_user = nullptr;
    QComboBox* m_role = nullptr;
    QLineEdit* m_host = nullptr;
    QCheckBox* m_every = nullptr;
    QListWidget* m_zone = nullptr;
    QList<AdminAccount> m_shown;
    QList<AdminTenant> m_tenants;
    // The account asked for last and its zone: its password comes before the list shows it.
    QString m_madeUser;
    QString m_madeZone;
};
