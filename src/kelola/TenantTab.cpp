// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/TenantTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kelola/AdminTable.h"
#include "kelola/Confirm.h"

namespace {

// Shows the tenants in a table above a form and turns clicks into signals that carry what is
// wanted. showTenants() keeps the list in m_shown, and selected() looks the table's selection up
// in it. A selection fills the form, and typed() reads the form back for adding and changing.
// Nothing here alters the list after a request: the table changes when showTenants() is called
// again.
QLineEdit* field(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

TenantTab::TenantTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 7);
    m_table->setObjectName(QStringLiteral("tblLayanan"));
    // The order of these seven headings must match the order of the cells that showTenants()
    // builds for a row.
    m_table->setHorizontalHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Nama"),
                                        QStringLiteral("Nama singkat"), QStringLiteral("Huruf"),
                                        QStringLiteral("Standar (menit)"), QStringLiteral("Status"),
                                        QStringLiteral("Petugas aktif")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time: the form and both actions on "yang dipilih" work on a single tenant.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_table, 1);
    auto* toggle = button(QStringLiteral("Hentikan / layani lagi yang dipilih"), "btnLayananAktif");
    layout->addWidget(toggle, 0, Qt::AlignLeft);

    // The limits are the service's: it checks them again and answers what it refuses.
    auto* form = new QFormLayout;
    m_id = field("edtLayananKode", 20);
    m_name = field("edtLayananNama", 150);
    m_shortName = field("edtLayananSingkat", 16);
    m_urusan = field("edtLayananUrusan", 255);
    m_letter = field("edtLayananHuruf", 3);
    m_standard = field("edtLayananStandar", 3);
    // An empty field is allowed and leaves typed() as empty text, not as 0.
    m_standard->setPlaceholderText(QStringLiteral("kosong: belum diatur"));
    form->addRow(QStringLiteral("Kode"), m_id);
    form->addRow(QStringLiteral("Nama"), m_name);
    form->addRow(QStringLiteral("Nama singkat (layar)"), m_shortName);
    form->addRow(QStringLiteral("Urusan"), m_urusan);
    form->addRow(QStringLiteral("Huruf nomor"), m_letter);
    form->addRow(QStringLiteral("Standar tunggu (menit)"), m_standard);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* add = button(QStringLiteral("Tambah layanan"), "btnLayananTambah");
    auto* change = button(QStringLiteral("Ubah yang dipilih"), "btnLayananUbah");
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_table, &QTableWidget::itemSelectionChanged, this, &TenantTab::fillForm);
    // Adding takes the form alone, with its "Kode", and needs no selection.
    connect(add, &QPushButton::clicked, this, [this] { emit addRequested(typed()); });
    connect(change, &QPushButton::clicked, this, &TenantTab::requestChange);
    connect(toggle, &QPushButton::clicked, this, &TenantTab::requestToggle);
}

void TenantTab::showTenants(const QList<AdminTenant>& tenants) {
    const AdminTenant* before = selected();
    // The id is copied before m_shown is replaced, because the pointer belongs to the old list and
    // must not be used after that.
    const QString chosen = before != nullptr ? before->id : QString();
    m_shown = tenants;
    // Filling the table and selecting the row again would otherwise emit itemSelectionChanged, and
    // fillForm() would overwrite what is being typed in the form.
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(static_cast<int>(tenants.size()));
    for (int r = 0; r < tenants.size(); ++r) {
        const AdminTenant& t = tenants.at(r);
        const QStringList cells{t.id,
                                t.name,
                                t.shortName,
                                t.letter,
                                t.standard,
                                t.active ? QStringLiteral("Melayani") : QStringLiteral("Berhenti"),
                                QString::number(t.operators)};
        AdminTable::setRow(m_table, r, cells);
        // The selection follows the tenant's id, not its row number, so it stays with the tenant
        // when the new list has another order.
        if (t.id == chosen) {
            m_table->selectRow(r);
        }
    }
    m_table->resizeColumnsToContents();
}

// Spaces around the entries are dropped and the letter is made upper case, so " a " is sent as
// "A". The form has no field for the active state or the number of operators, so these stay as
// AdminTenant sets them.
AdminTenant TenantTab::typed() const {
    AdminTenant t;
    t.id = m_id->text().trimmed();
    t.name = m_name->text().trimmed();
    t.shortName = m_shortName->text().trimmed();
    t.urusan = m_urusan->text().trimmed();
    t.letter = m_letter->text().trimmed().toUpper();
    t.standard = m_standard->text().trimmed();
    return t;
}

const AdminTenant* TenantTab::selected() const {
    return AdminTable::selected(m_table, m_shown);
}

void TenantTab::fillForm() {
    const AdminTenant* t = selected();
    // Without a selection the form keeps its text, so an entry that was begun is not lost.
    if (t == nullptr) {
        return;
    }
    m_id->setText(t->id);
    m_name->setText(t->name);
    m_shortName->setText(t->shortName);
    m_urusan->setText(t->urusan);
    m_letter->setText(t->letter);
    m_standard->setText(t->standard);
}

// The selected tenant with what the form says; its id is the selection's, whatever the form's
// "Kode" holds (an id is never changed).
void TenantTab::requestChange() {
    const AdminTenant* t = selected();
    if (t == nullptr) {
        return;
    }
    AdminTenant changed = typed();
    changed.id = t->id;
    emit changeRequested(changed);
}

void TenantTab::requestToggle() {
    const AdminTenant* t = selected();
    if (t == nullptr) {
        return;
    }
    // The id and the wanted state are copied for the callback below, so that it does not depend on
    // the pointer, which showTenants() makes stale when it replaces the list.
    const QString id = t->id;
    // This is the state asked for, not the present one: a tenant that is serving gives false and
    // gets the question about stopping.
    const bool active = !t->active;
    const QString text = active ? QStringLiteral("Layani lagi \"%1\" (%2)?").arg(t->name, id)
                                : QStringLiteral(
                                      "Hentikan layanan \"%1\" (%2)? Kios dan layar tidak lagi "
                                      "menampilkannya dan tiket baru tidak dapat diambil. Tiket, "
                                      "petugas dan akunnya tetap ada.")
                                      .arg(t->name, id);
    confirm(this, text, [this, id, active] { emit activeRequested(id, active); });
}
