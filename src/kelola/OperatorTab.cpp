// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/OperatorTab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kelola/AdminTable.h"
#include "platform/widgets/MessageBox.h"

namespace {

// Builds the operators' tab and turns its clicks into signals. Operators given to showOperators
// are kept in m_shown and drawn one per row; selected() leads from the table's selection back to
// an entry of that list, which the form, the change, the new password and the toggle work on.
// Adding needs no selection and reads only the form. Nothing here alters m_shown after a request,
// so the table keeps its old contents until showOperators is called again.
QLineEdit* field(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

QLineEdit* passwordField(const char* name) {
    QLineEdit* e = field(name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

OperatorTab::OperatorTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The five columns are matched by position with the cells built in showOperators, so a column
    // added or moved here must be changed there too.
    m_table = new QTableWidget(0, 5);
    m_table->setObjectName(QStringLiteral("tblPetugas"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nama pengguna"),
                                        QStringLiteral("Nama lengkap"), QStringLiteral("Layanan"),
                                        QStringLiteral("Loket"), QStringLiteral("Status")});
    m_table->verticalHeader()->hide();
    // Cells cannot be edited in place: changes go through the form and its signals. Whole-row,
    // single selection lets selected() stand for one operator at most.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_table, 1);
    auto* toggle = button(QStringLiteral("Nonaktifkan / aktifkan yang dipilih"), "btnPetugasAktif");
    layout->addWidget(toggle, 0, Qt::AlignLeft);

    auto* form = new QFormLayout;
    m_user = field("edtPetugasUser");
    m_name = field("edtPetugasNama");
    m_tenant = new QComboBox;
    m_tenant->setObjectName(QStringLiteral("cmbPetugasLayanan"));
    m_loket = field("edtPetugasLoket");
    m_password = passwordField("edtPetugasSandi");
    form->addRow(QStringLiteral("Nama pengguna"), m_user);
    form->addRow(QStringLiteral("Nama lengkap"), m_name);
    form->addRow(QStringLiteral("Layanan"), m_tenant);
    form->addRow(QStringLiteral("Loket"), m_loket);
    form->addRow(QStringLiteral("Kata sandi (petugas baru)"), m_password);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* add = button(QStringLiteral("Tambah petugas"), "btnPetugasTambah");
    auto* change = button(QStringLiteral("Ubah yang dipilih"), "btnPetugasUbah");
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* passwordBox = new QGroupBox(QStringLiteral("Kata sandi baru untuk petugas yang dipilih"));
    auto* passwordForm = new QFormLayout(passwordBox);
    m_newPassword = passwordField("edtPetugasSandiBaru");
    m_repeated = passwordField("edtPetugasSandiUlang");
    passwordForm->addRow(QStringLiteral("Kata sandi baru"), m_newPassword);
    passwordForm->addRow(QStringLiteral("Ulangi kata sandi"), m_repeated);
    auto* setPassword = button(QStringLiteral("Simpan kata sandi"), "btnPetugasSandi");
    passwordForm->addRow(setPassword);
    layout->addWidget(passwordBox);

    connect(m_table, &QTableWidget::itemSelectionChanged, this, &OperatorTab::fillForm);
    connect(toggle, &QPushButton::clicked, this, &OperatorTab::requestToggle);
    connect(add, &QPushButton::clicked, this, &OperatorTab::requestAdd);
    connect(change, &QPushButton::clicked, this, &OperatorTab::requestChange);
    connect(setPassword, &QPushButton::clicked, this, &OperatorTab::requestPassword);
}

// Refills the choice with the active tenants, keeping the chosen one by its id rather than its
// position. An entry that fillForm added for a stopped tenant goes with the clear.
void OperatorTab::showTenants(const QList<AdminTenant>& tenants) {
    const QString chosen = m_tenant->currentData().toString();
    m_tenant->clear();
    for (const AdminTenant& t : tenants) {
        if (t.active) {
            m_tenant->addItem(t.id + QStringLiteral(" - ") + t.name, t.id);
        }
    }
    // findData gives -1 when the earlier choice is no longer offered; the maximum turns that into
    // 0, the first tenant. With no tenants at all the box stays without a choice.
    m_tenant->setCurrentIndex(std::max(0, m_tenant->findData(chosen)));
}

void OperatorTab::showOperators(const QList<AdminOperator>& operators) {
    // The login name is copied out before m_shown is replaced, because the pointer from selected()
    // refers to an entry of the old list and must not be used after the assignment.
    const AdminOperator* before = selected();
    const QString chosen = before != nullptr ? before->userName : QString();
    m_shown = operators;
    // With the table's signals held back, filling the rows and selecting again do not run
    // fillForm, so a refresh does not overwrite what is being typed in the form.
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(static_cast<int>(operators.size()));
    for (int r = 0; r < operators.size(); ++r) {
        const AdminOperator& op = operators.at(r);
        const QStringList cells{op.userName, op.fullName,
                                op.tenantId + QStringLiteral(" - ") + op.tenantName, op.loket,
                                op.active ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif")};
        AdminTable::setRow(m_table, r, cells);
        // The selection follows the login name, so it stays with the same operator when the new
        // list puts them on another row.
        if (op.userName == chosen) {
            m_table->selectRow(r);
        }
    }
    m_table->resizeColumnsToContents();
}

// Reads the form into a new operator. Only these four fields are set, with the typed ones trimmed;
// the tenant is the id stored with the choice, not its label, and the passwords are left out.
AdminOperator OperatorTab::typed() const {
    AdminOperator op;
    op.userName = m_user->text().trimmed();
    op.fullName = m_name->text().trimmed();
    op.tenantId = m_tenant->currentData().toString();
    op.loket = m_loket->text().trimmed();
    return op;
}

// The result points into m_shown and lasts only until that list is replaced. Callers take null to
// mean that nothing is selected.
const AdminOperator* OperatorTab::selected() const {
    return AdminTable::selected(m_table, m_shown);
}

// Runs on each selection change. With nothing selected the form keeps its text, so a half-typed
// new operator is not lost.
void OperatorTab::fillForm() {
    const AdminOperator* op = selected();
    if (op == nullptr) {
        return;
    }
    m_user->setText(op->userName);
    m_name->setText(op->fullName);
    // A tenant out of service is not offered, but an operator of one keeps it unless another
    // is chosen: offered for this operator until the list is read again.
    if (m_tenant->findData(op->tenantId) < 0) {
        m_tenant->addItem(
            op->tenantId + QStringLiteral(" - ") + op->tenantName + QStringLiteral(" (berhenti)"),
            op->tenantId);
    }
    m_tenant->setCurrentIndex(m_tenant->findData(op->tenantId));
    m_loket->setText(op->loket);
}

// The text is handed over before the field is cleared; the other fields stay filled for a
// correction or a similar operator.
void OperatorTab::requestAdd() {
    emit addRequested(typed(), m_password->text());
    m_password->clear();
}

// The selected operator with the form's name, tenant and counter; the login name is never
// changed, whatever the form's holds.
void OperatorTab::requestChange() {
    const AdminOperator* op = selected();
    if (op == nullptr) {
        return;
    }
    AdminOperator changed = typed();
    changed.userName = op->userName;
    emit changeRequested(changed);
}

void OperatorTab::requestPassword() {
    const AdminOperator* op = selected();
    if (op == nullptr) {
        MessageBox::warning(QStringLiteral("Pilih dahulu petugas yang kata sandinya diganti."));
        return;
    }
    // On a mismatch both fields are emptied and no signal is sent, as it cannot be known which of
    // the two was mistyped.
    if (m_newPassword->text() != m_repeated->text()) {
        m_newPassword->clear();
        m_repeated->clear();
        MessageBox::warning(QStringLiteral("Kedua kata sandi tidak sama. Ketik ulang."));
        return;
    }
    emit passwordRequested(op->userName, m_newPassword->text());
    m_newPassword->clear();
    m_repeated->clear();
}

// The selected operator: deactivated when active, reactivated when not.
void OperatorTab::requestToggle() {
    const AdminOperator* op = selected();
    if (op == nullptr) {
        return;
    }
    emit activeRequested(op->userName, !op->active);
}
