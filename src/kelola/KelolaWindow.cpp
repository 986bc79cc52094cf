// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/KelolaWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>

#include "kelola/AccountTab.h"
#include "kelola/AdminWorker.h"
#include "kelola/HistoryTab.h"
#include "kelola/OperatorTab.h"
#include "kelola/ReportCharts.h"
#include "kelola/ReportFiles.h"
#include "kelola/ReportPdf.h"
#include "kelola/ReportText.h"
#include "kelola/ReportWorker.h"
#include "kelola/TenantTab.h"
#include "platform/widgets/MessageBox.h"

namespace {

// Shows a report as tables and charts, saves it as PDF, XLSX or CSV, and adds the administration's
// tabs when the account may use them. The constructor builds the widgets and then starts one
// thread for both workers, so their database calls run one after another. The window reaches them
// by queued calls and hears back by signals. Each report request carries a number, and
// showReport() drops an answer that is not the newest's. The report shown last is kept, and save()
// writes that one.
enum Kind { Day, Week, Month, Range };

// Makes a read-only view of one report table, with every cell that is not text set to the right.
// The widget has no parent yet: the layout it is added to gives it one.
QTableWidget* tableWidget(const ReportTable& t) {
    auto* w = new QTableWidget(static_cast<int>(t.rows.size()), static_cast<int>(t.columns.size()));
    w->setObjectName(t.key);
    w->setAccessibleName(t.title);
    w->setHorizontalHeaderLabels(t.columns);
    w->verticalHeader()->hide();
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        for (qsizetype c = 0; c < t.rows.at(r).size(); ++c) {
            const ReportCell& cell = t.rows.at(r).at(c);
            auto* item = new QTableWidgetItem(ReportText::shown(cell));
            if (cell.kind != ReportCell::Kind::Text) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            w->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    w->resizeColumnsToContents();
    // Room for the rows up to a limit: 5 rows ask for 40 + 150 = 190 pixels, while 13 would ask
    // for 430 and get 420.
    w->setMinimumHeight(std::min(420, 40 + 30 * static_cast<int>(t.rows.size())));
    return w;
}

}  // namespace

KelolaWindow::KelolaWindow(const QString& folder, QWidget* parent)
    : QMainWindow(parent), m_config(KelolaConfig::read(folder)) {
    setWindowTitle(QStringLiteral("Kelola Antrian"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    // Comes first because the code below uses m_show and the choices made here.
    buildChoices(layout);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_tabs = new QTabWidget;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* tablesPage = new QWidget;
    m_tables = new QVBoxLayout(tablesPage);
    scroll->setWidget(tablesPage);
    m_tabs->addTab(scroll, QStringLiteral("Tabel"));
    auto* chartsPage = new QWidget;
    auto* charts = new QGridLayout(chartsPage);
    for (int i = 0; i < 3; ++i) {
        auto* view = new QChartView;
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(360, 260);
        // The counters' chart takes the whole second row: a hall has many counters.
        charts->addWidget(view, i / 2, i % 2, 1, i == 2 ? 2 : 1);
        m_charts << view;
    }
    m_tabs->addTab(chartsPage, QStringLiteral("Grafik"));
    layout->addWidget(m_tabs, 1);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("tabsKelola"));
    m_pages->addTab(central, QStringLiteral("Laporan"));
    setCentralWidget(m_pages);
    resize(1000, 700);

    // With unusable settings no worker is made and the thread never starts. "Tampilkan" must be
    // disabled then, since requestReport() would call a worker that does not exist.
    if (!m_config.errors.isEmpty()) {
        m_status->setText(m_config.errors.join(QLatin1Char('\n')));
        m_show->setEnabled(false);
        return;
    }
    const QString library = folder + QStringLiteral("/lib/libmariadb.so.3");
    // Has no parent, because an object with one cannot be moved to another thread; the connection
    // to `finished` deletes it instead.
    m_worker = new ReportWorker(library, m_config.connections);
    startAdministration(library, m_config.connections);
    // Only after both workers have been given the settings. The account tab gets
    // m_config.connections later, from a queued signal, and so without the password.
    m_config.connections.wipePassword();
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &ReportWorker::tenantsLoaded, this, &KelolaWindow::showTenants);
    connect(m_worker, &ReportWorker::made, this, &KelolaWindow::showReport);
    connect(m_worker, &ReportWorker::failed, this, &KelolaWindow::showFailure);
    // Calls posted to the workers before this wait in the thread's queue until its event loop
    // runs.
    m_thread.start();
    // Queued behind AdminWorker::start() and ahead of the first report, which therefore does not
    // wait for the tenants to be chosen from: it is made for today and "Semua layanan".
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->loadTenants(); });
    requestReport();
}

// The administration's worker asks once whether the account may administer; its tabs are
// added only when it may.
void KelolaWindow::startAdministration(const QString& library, const ConnectionSettings& settings) {
    m_admin = new AdminWorker(library, settings);
    m_admin->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_admin, &QObject::deleteLater);
    connect(m_admin, &AdminWorker::access, this, &KelolaWindow::showAdministration);
    connect(m_admin, &AdminWorker::refused, this,
            [](const QString& message) { MessageBox::warning(message); });
    // Connected before the answer comes: the lists follow the access in the same queue.
    connect(m_admin, &AdminWorker::tenantsLoaded, this, &KelolaWindow::showAdminTenants);
    connect(m_admin, &AdminWorker::operatorsLoaded, this, [this](const QList<AdminOperator>& o) {
        // The tabs exist only after showAdministration() has run with true; the same check guards
        // the other lists and the password.
        if (m_operators != nullptr) {
            m_operators->showOperators(o);
        }
    });
    connect(m_admin, &AdminWorker::accountsLoaded, this, [this](const QList<AdminAccount>& a) {
        if (m_accounts != nullptr) {
            m_accounts->showAccounts(a);
        }
    });
    connect(m_admin, &AdminWorker::secretDrawn, this, [this](const AccountSecret& secret) {
        if (m_accounts != nullptr) {
            m_accounts->showSecret(secret);
        }
    });
    connect(m_admin, &AdminWorker::historyLoaded, this, [this](const QList<AdminChange>& c) {
        if (m_history != nullptr) {
            m_history->showChanges(c);
        }
    });
    // Queued, so the procedures run on the worker's thread and not in the window's constructor.
    QMetaObject::invokeMethod(m_admin, [a = m_admin] { a->start(); });
}

// Adds the four tabs and joins their requests to the worker. The worker lives on another thread,
// so each request is queued there and the window stays usable while it runs.
void KelolaWindow::showAdministration(bool admin) {
    // m_operators stands for all four tabs, which are made together: a second true must not add
    // them again. A false leaves the tabs as they are.
    if (!admin || m_operators != nullptr) {
        return;
    }
    m_tenants = new TenantTab;
    m_tenants->setObjectName(QStringLiteral("tabLayanan"));
    m_pages->addTab(m_tenants, QStringLiteral("Layanan"));
    m_operators = new OperatorTab;
    m_operators->setObjectName(QStringLiteral("tabPetugas"));
    m_pages->addTab(m_operators, QStringLiteral("Petugas"));
    m_accounts = new AccountTab(m_config.connections);
    m_accounts->setObjectName(QStringLiteral("tabAkun"));
    m_pages->addTab(m_accounts, QStringLiteral("Akun Program"));
    m_history = new HistoryTab;
    m_history->setObjectName(QStringLiteral("tabRiwayat"));
    m_pages->addTab(m_history, QStringLiteral("Riwayat"));
    connect(m_tenants, &TenantTab::addRequested, m_admin, &AdminWorker::addTenant);
    connect(m_tenants, &TenantTab::changeRequested, m_admin, &AdminWorker::changeTenant);
    connect(m_tenants, &TenantTab::activeRequested, m_admin, &AdminWorker::setTenantActive);
    connect(m_operators, &OperatorTab::addRequested, m_admin, &AdminWorker::addOperator);
    connect(m_operators, &OperatorTab::activeRequested, m_admin, &AdminWorker::setOperatorActive);
    connect(m_operators, &OperatorTab::changeRequested, m_admin, &AdminWorker::changeOperator);
    connect(m_operators, &OperatorTab::passwordRequested, m_admin,
            &AdminWorker::setOperatorPassword);
    connect(m_accounts, &AccountTab::makeRequested, m_admin, &AdminWorker::makeAccount);
    connect(m_accounts, &AccountTab::zoneRequested, m_admin, &AdminWorker::setAccountZone);
    connect(m_accounts, &AccountTab::passwordRequested, m_admin,
            &AdminWorker::redrawAccountPassword);
    connect(m_accounts, &AccountTab::dropRequested, m_admin, &AdminWorker::dropAccount);
}

// Every list of tenants follows the administration's: its tabs' and the report's choice.
void KelolaWindow::showAdminTenants(const QList<AdminTenant>& tenants) {
    // Checking one tab is enough, since the other two used here are made in the same call.
    if (m_tenants == nullptr) {
        return;
    }
    m_tenants->showTenants(tenants);
    m_operators->showTenants(tenants);
    m_accounts->showTenants(tenants);
    // Plain pairs of id and name let this list and the report worker's share fillTenantChoices(),
    // though their types differ.
    QList<std::pair<QString, QString>> choices;
    for (const AdminTenant& t : tenants) {
        choices.append({t.id, t.name});
    }
    fillTenantChoices(choices);
}

// The thread must have ended before m_thread is destroyed. quit() takes effect once the running
// call returns, so closing the window waits for a database call in progress; the workers are
// deleted as the thread finishes.
KelolaWindow::~KelolaWindow() {
    m_thread.quit();
    m_thread.wait();
}

void KelolaWindow::buildChoices(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    m_kind = new QComboBox;
    // The order must match the enum Kind, because period() and periodKindChanged() compare the
    // index with it.
    m_kind->addItems({QStringLiteral("Hari"), QStringLiteral("Minggu"), QStringLiteral("Bulan"),
                      QStringLiteral("Rentang")});
    m_kind->setAccessibleName(QStringLiteral("Periode"));
    m_from = new QDateEdit(QDate::currentDate());
    m_to = new QDateEdit(QDate::currentDate());
    for (QDateEdit* e : {m_from, m_to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    m_from->setAccessibleName(QStringLiteral("Dari"));
    m_to->setAccessibleName(QStringLiteral("Sampai"));
    m_tenant = new QComboBox;
    // This entry stays first: fillTenantChoices() removes entries from index 1 on and falls back
    // to index 0.
    m_tenant->addItem(QStringLiteral("Semua layanan"), QString());
    m_tenant->setAccessibleName(QStringLiteral("Layanan"));
    m_show = new QPushButton(QStringLiteral("Tampilkan"));
    row->addWidget(new QLabel(QStringLiteral("Periode:")));
    row->addWidget(m_kind);
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("sampai")));
    row->addWidget(m_to);
    row->addWidget(new QLabel(QStringLiteral("Layanan:")));
    row->addWidget(m_tenant, 1);
    row->addWidget(m_show);
    for (const char* kind : {"PDF", "XLSX", "CSV"}) {
        auto* b = new QPushButton(QStringLiteral("Simpan ") + QLatin1String(kind));
        // Enabled by showReport(), when there is a report to save.
        b->setEnabled(false);
        // Capturing the bare pointer is enough, as it points to a string literal that lasts as
        // long as the program.
        connect(b, &QPushButton::clicked, this, [this, kind] { save(QLatin1String(kind)); });
        row->addWidget(b);
        m_saveButtons << b;
    }
    layout->addLayout(row);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &KelolaWindow::periodKindChanged);
    connect(m_show, &QPushButton::clicked, this, &KelolaWindow::requestReport);
    // The index was set before the signal was connected, so the end date's state has to be set
    // once by hand.
    periodKindChanged();
}

void KelolaWindow::periodKindChanged() {
    m_to->setEnabled(m_kind->currentIndex() == Range);
}

// The period of the present choices. Only "Rentang" reads the end date; the others are worked out
// from the first date alone. A range is passed on as entered, even with its end before its start,
// and requestReport() has it checked.
ReportPeriod KelolaWindow::period() const {
    const QDate day = m_from->date();
    switch (m_kind->currentIndex()) {
        case Week:
            return ReportPeriod::week(day);
        case Month:
            return ReportPeriod::month(day);
        case Range:
            return {day, m_to->date()};
        default:
            return ReportPeriod::day(day);
    }
}

void KelolaWindow::requestReport() {
    const ReportPeriod p = period();
    const QString problem = ReportPeriod::problem(p.from, p.to);
    if (!problem.isEmpty()) {
        m_status->setText(problem);
        return;
    }
    // Counted only after the period has passed the check, so a refused period does not make a
    // report still under way count as outdated.
    const quint64 request = ++m_request;
    m_status->setText(QStringLiteral("Menyiapkan laporan ..."));
    const QString tenant = m_tenant->currentData().toString();
    // Everything is captured by value, because the call runs later on the worker's thread, when
    // the choices may have changed.
    QMetaObject::invokeMethod(m_worker,
                              [w = m_worker, p, tenant, request] { w->make(p, tenant, request); });
}

void KelolaWindow::showTenants(const QList<ReportTenant>& tenants) {
    QList<std::pair<QString, QString>> choices;
    for (const ReportTenant& t : tenants) {
        choices.append({t.id, t.name});
    }
    fillTenantChoices(choices);
}

// Replaces the tenants on offer and keeps the one chosen. Both workers' lists end here, so it may
// run several times and must not lose the user's choice.
void KelolaWindow::fillTenantChoices(const QList<std::pair<QString, QString>>& idsAndNames) {
    const QString chosen = m_tenant->currentData().toString();
    // Removing and adding entries moves the current index; the blocker keeps those passing changes
    // from being signalled until the function ends.
    const QSignalBlocker quiet(m_tenant);
    while (m_tenant->count() > 1) {
        m_tenant->removeItem(1);
    }
    for (const auto& [id, name] : idsAndNames) {
        m_tenant->addItem(name + QStringLiteral(" (") + id + QLatin1Char(')'), id);
    }
    // findData() gives -1 when the chosen tenant is no longer listed, and max() turns that into 0,
    // "Semua layanan".
    m_tenant->setCurrentIndex(std::max(0, m_tenant->findData(chosen)));
}

void KelolaWindow::showFailure(const QString& message, quint64 request) {
    // A failure of an older request is dropped, as its report is no longer awaited; number 0 is
    // told whatever the newest request is.
    if (request == 0 || request == m_request) {
        m_status->setText(QStringLiteral("Laporan tidak dapat dibuat: ") + message);
    }
}

void KelolaWindow::showReport(const Report& report, quint64 request) {
    // After two quick requests, say 4 and 5, the answer to 4 comes while m_request is 5 and is
    // dropped, so it cannot replace the newer report.
    if (request != m_request) {
        return;
    }
    m_report = report;
    m_haveReport = true;
    for (QPushButton* b : m_saveButtons) {
        b->setEnabled(true);
    }
    // takeAt() hands over the item but does not delete its widget, so both are deleted here. The
    // stretch at the end has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem* item = m_tables->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ReportHeading heading = ReportHeading::of(report, m_config.office);
    // One arg() call with all three texts fills the places at once, so a "%2" inside the office's
    // name would not be taken for a place.
    m_status->setText(QStringLiteral("%1 — Periode: %2 — Dibuat: %3")
                          .arg(m_config.office, heading.period, heading.madeAt) +
                      (report.empty() ? QStringLiteral("\n") + heading.emptyNote : QString()));
    // The old tables are already gone, and the charts are emptied too, so nothing of the report
    // before stays beside the note. The save buttons remain enabled.
    if (report.empty()) {
        for (QChartView* v : m_charts) {
            // The view gives up its old chart without deleting it.
            QChart* old = v->chart();
            v->setChart(new QChart);
            delete old;
        }
        return;
    }
    for (const ReportTable& t : ReportTable::of(report)) {
        auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(t.title));
        m_tables->addWidget(title);
        m_tables->addWidget(tableWidget(t));
        if (t.key == u"per_loket") {
            auto* note = new QLabel(QString::fromUtf8(kServiceEstimateNote));
            note->setWordWrap(true);
            m_tables->addWidget(note);
        }
    }
    m_tables->addStretch();
    // One chart for each view made in the constructor, in the same order: the third goes to the
    // wide view in the second row.
    const QList<QChart*> charts{ReportCharts::perHour(report), ReportCharts::waitPerHour(report),
                                ReportCharts::perCounter(report)};
    for (int i = 0; i < 3; ++i) {
        QChart* old = m_charts.at(i)->chart();
        // The view takes over the new chart and lets go of the old, which is deleted only after
        // the exchange.
        m_charts.at(i)->setChart(charts.at(i));
        delete old;
    }
}

// Writes m_report, not the present choices: if the dates are changed without a new report, the
// file still holds the report on screen and is named after its period.
void KelolaWindow::save(const QString& kind) {
    if (!m_haveReport) {
        return;
    }
    const QString base = QStringLiteral("laporan-%1-%2")
                             .arg(m_report.period.from.toString(Qt::ISODate),
                                  m_report.period.to.toString(Qt::ISODate));
    const QList<ReportTable> tables = ReportTable::of(m_report);
    const ReportHeading heading = ReportHeading::of(m_report, m_config.office);
    QString error;
    if (kind == u"CSV") {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Simpan CSV"));
        // An empty path means the dialog was cancelled, which is no error and leaves the status as
        // it is.
        if (folder.isEmpty()) {
            return;
        }
        error = ReportFiles::writeCsv(tables, folder);
    } else {
        const QString ext = kind.toLower();
        // For "PDF" the proposed name ends in ".pdf" and the filter reads "PDF (*.pdf)".
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Simpan ") + kind, base + QLatin1Char('.') + ext,
            kind + QStringLiteral(" (*.") + ext + QLatin1Char(')'));
        if (file.isEmpty()) {
            return;
        }
        // The kinds come from the three save buttons, so what is neither CSV nor PDF here is XLSX.
        error = kind == u"PDF" ? ReportPdf::write(m_report, tables, heading, file)
                               : ReportFiles::writeXlsx(tables, heading, file);
    }
    // The writers answer with a message, empty when the file was written.
    if (!error.isEmpty()) {
        MessageBox::warning(error);
    } else {
        // Added below the report's heading, which stays; saving twice adds the line twice, and the
        // next request replaces the whole text.
        m_status->setText(m_status->text() + QStringLiteral("\nLaporan disimpan."));
    }
}
