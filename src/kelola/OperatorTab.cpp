// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/OperatorTab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* field(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

}  // namespace

OperatorTab::OperatorTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 5);
    m_table->setObjectName(QStringLiteral("tblPetugas"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nama pengguna"),
                                        QStringLiteral("Nama lengkap"), QStringLiteral("Layanan"),
                                        QStringLiteral("Loket"), QStringLiteral("Status")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_table, 1);
    m_toggle = new QPushButton(QStringLiteral("Nonaktifkan / aktifkan yang dipilih"));
    m_toggle->setObjectName(QStringLiteral("btnPetugasAktif"));
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, &OperatorTab::requestToggle);

    auto* form = new QFormLayout;
    m_user = field("edtPetugasUser");
    m_name = field("edtPetugasNama");
    m_tenant = new QComboBox;
    m_tenant->setObjectName(QStringLiteral("cmbPetugasLayanan"));
    m_loket = field("edtPetugasLoket");
    m_password = field("edtPetugasSandi");
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Nama pengguna"), m_user);
    form->addRow(QStringLiteral("Nama lengkap"), m_name);
    form->addRow(QStringLiteral("Layanan"), m_tenant);
    form->addRow(QStringLiteral("Loket"), m_loket);
    form->addRow(QStringLiteral("Kata sandi"), m_password);
    layout->addLayout(form);
    m_add = new QPushButton(QStringLiteral("Tambah petugas"));
    m_add->setObjectName(QStringLiteral("btnPetugasTambah"));
    layout->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, &OperatorTab::requestAdd);
}

void OperatorTab::showTenants(const QList<AdminTenant>& tenants) {
    const QString chosen = m_tenant->currentData().toString();
    m_tenant->clear();
    for (const AdminTenant& t : tenants) {
        if (t.active) {
            m_tenant->addItem(t.id + QStringLiteral(" - ") + t.name, t.id);
        }
    }
    m_tenant->setCurrentIndex(std::max(0, m_tenant->findData(chosen)));
}

void OperatorTab::showOperators(const QList<AdminOperator>& operators) {
    m_shown = operators;
    m_table->setRowCount(static_cast<int>(operators.size()));
    for (int r = 0; r < operators.size(); ++r) {
        const AdminOperator& op = operators.at(r);
        const QStringList cells{op.userName, op.fullName,
                                op.tenantId + QStringLiteral(" - ") + op.tenantName, op.loket,
                                op.active ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif")};
        for (int c = 0; c < cells.size(); ++c) {
            m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    }
    m_table->resizeColumnsToContents();
}

void OperatorTab::requestAdd() {
    AdminOperator op;
    op.userName = m_user->text().trimmed();
    op.fullName = m_name->text().trimmed();
    op.tenantId = m_tenant->currentData().toString();
    op.loket = m_loket->text().trimmed();
    emit addRequested(op, m_password->text());
    m_password->clear();
}

// The selected operator: deactivated when active, reactivated when not.
void OperatorTab::requestToggle() {
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_shown.size()) {
        return;
    }
    const AdminOperator& op = m_shown.at(row);
    emit activeRequested(op.userName, !op.active);
}
