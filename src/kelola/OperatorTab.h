// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

#include "queue/QueueTypes.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The "Petugas" tab: the counter operators, who is active at which counter, and the form that
// adds one. It shows what it is given and asks for actions by signals; the database work is the
// worker's.
class OperatorTab : public QWidget {
    Q_OBJECT
public:
    explicit OperatorTab(QWidget* parent = nullptr);

    void showTenants(const QList<AdminTenant>& tenants);
    void showOperators(const QList<AdminOperator>& operators);

signals:
    void addRequested(const AdminOperator& op, const QString& password);
    void activeRequested(const QString& userName, bool active);

private:
    void requestAdd();
    void requestToggle();

    QTableWidget* m_table = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_tenant = nullptr;
    QLineEdit* m_loket = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_toggle = nullptr;
    QList<AdminOperator> m_shown;
};
