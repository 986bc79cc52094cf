// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

#include "queue/QueueTypes.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The "Petugas" tab: the counter operators, who is active at which counter, the form that
// adds one or changes the selected one's name, tenant and counter (selecting an operator fills
// it), and a new password for the selected one, typed twice. It shows what it is given and asks
// for actions by signals; the database work is the worker's. A typed password leaves the fields
// as soon as it is asked for.
class OperatorTab : public QWidget {
    Q_OBJECT
public:
    explicit OperatorTab(QWidget* parent = nullptr);

    void showTenants(const QList<AdminTenant>& tenants);
    void showOperators(const QList<AdminOperator>& operators);

signals:
    void addRequested(const AdminOperator& op, const QString& password);
    void activeRequested(const QString& userName, bool active);
    void changeRequested(const AdminOperator& op);
    void passwordRequested(const QString& userName, const QString& password);

private:
    AdminOperator typed() const;
    const AdminOperator* selected() const;
    void fillForm();
    void requestAdd();
    void requestChange();
    void requestPassword();
    void requestToggle();

    QTableWidget* m_table = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_tenant = nullptr;
    QLineEdit* m_loket = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_repeated = nullptr;
    QList<AdminOperator> m_shown;
};
