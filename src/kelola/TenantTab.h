// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

#include "queue/QueueTypes.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

// The "Layanan" tab: every tenant, in service or not, with its active operators, and the form
// that adds one or changes the selected one. Selecting a tenant fills the form with it. Taking
// a tenant out of service (or back) is asked first. It shows what it is given and asks for
// actions by signals; the database work is the worker's.
class TenantTab : public QWidget {
    Q_OBJECT
public:
    explicit TenantTab(QWidget* parent = nullptr);

    void showTenants(const QList<AdminTenant>& tenants);

signals:
    void addRequested(const AdminTenant& tenant);
    void changeRequested(const AdminTenant& tenant);
    void activeRequested(const QString& tenantId, bool active);

private:
    AdminTenant typed() const;
    const AdminTenant* selected() const;
    void fillForm();
    void requestChange();
    void requestToggle();

    QTableWidget* m_table = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_shortName = nullptr;
    QLineEdit* m_urusan = nullptr;
    QLineEdit* m_letter = nullptr;
    QLineEdit* m_standard = nullptr;
    QList<AdminTenant> m_shown;
};
