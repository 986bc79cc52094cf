// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QThread>

#include "kelola/KelolaConfig.h"
#include "kelola/Report.h"
#include "queue/QueueTypes.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class AccountTab;
class AdminWorker;
class HistoryTab;
class OperatorTab;
class TenantTab;
class ReportWorker;

// The office program's window, "Kelola Antrian": the report of a period (a day, a week, a
// month or a range) for every tenant or one, as tables and charts, saved as PDF, workbook or
// CSV files. The reports are made by a worker on its own thread; the window never waits. An
// account with the administrator's role also sees the administration's tabs, whose work is done
// by a second worker on the same thread.
class KelolaWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit KelolaWindow(const QString& folder, QWidget* parent = nullptr);
    ~KelolaWindow() override;

    // The period the choices describe.
    ReportPeriod period() const;

private:
    void buildChoices(QVBoxLayout* layout);
    void periodKindChanged();
    void requestReport();
    void showReport(const Report& report, quint64 request);
    void showFailure(const QString& message, quint64 request);
    void showTenants(const QList<ReportTenant>& tenants);
    // The report's tenant choice: "Semua layanan" and these, the choice kept when it stays.
    void fillTenantChoices(const QList<std::pair<QString, QString>>& idsAndNames);
    void showAdminTenants(const QList<AdminTenant>& tenants);
    void save(const QString& kind);
    void startAdministration(const QString& library, const ConnectionSettings& settings);
    void showAdministration(bool admin);

    KelolaConfig m_config;
    QThread m_thread;
    ReportWorker* m_worker = nullptr;
    AdminWorker* m_admin = nullptr;
    QTabWidget* m_pages = nullptr;
    TenantTab* m_tenants = nullptr;
    OperatorTab* m_operators = nullptr;
    AccountTab* m_accounts = nullptr;
    HistoryTab* m_history = nullptr;
    quint64 m_request = 0;
    Report m_report;
    bool m_haveReport = false;

    QComboBox* m_kind = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_tenant = nullptr;
    QPushButton* m_show = nullptr;
    QList<QPushButton*> m_saveButtons;
    QLabel* m_status = nullptr;
    QTabWidget* m_tabs = nullptr;
    QVBoxLayout* m_tables = nullptr;
    QList<QChartView*> m_charts;
};
