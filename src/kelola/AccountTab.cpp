// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/AccountTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kelola/AccountSecretDialog.h"
#include "kelola/AccountText.h"
#include "kelola/AdminTable.h"
#include "kelola/Confirm.h"

namespace {

// Lists the server's program accounts and collects what is needed to make, change or drop one. The
// tab carries out none of this itself: each button emits a request signal, and results come back
// through showTenants(), showAccounts() and showSecret(). The tick list serves both new and
// existing accounts: zone() reads it, and selecting a table row fills it through showZone().
// m_shown and m_tenants hold the latest lists, and showSecret() uses them to work out the zone
// written into the configuration lines.
QPushButton* button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

AccountTab::AccountTab(const ConnectionSettings& server, QWidget* parent)
    : QWidget(parent), m_server(server) {
    // m_server is a copy that supplies the server's settings for the configuration lines; the
    // connection's own password is not needed for that and is emptied at once.
    m_server.password.clear();
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 6);
    m_table->setObjectName(QStringLiteral("tblAkun"));
    // The order of these headings must match the order of the cells built in showAccounts().
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nama akun"), QStringLiteral("Host"),
                                        QStringLiteral("Program"), QStringLiteral("Zona"),
                                        QStringLiteral("Dibuat"), QStringLiteral("Keadaan")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_table, 1);
    auto* selectedButtons = new QHBoxLayout;
    auto* setZone = button(QStringLiteral("Ubah zona yang dipilih"), "btnAkunZona");
    auto* redraw = button(QStringLiteral("Kata sandi baru"), "btnAkunSandi");
    auto* drop = button(QStringLiteral("Hapus akun"), "btnAkunHapus");
    selectedButtons->addWidget(setZone);
    selectedButtons->addWidget(redraw);
    selectedButtons->addWidget(drop);
    selectedButtons->addStretch();
    layout->addLayout(selectedButtons);

    auto* form = new QFormLayout;
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("edtAkunNama"));
    m_user->setMaxLength(32);
    m_role = new QComboBox;
    m_role->setObjectName(QStringLiteral("cmbAkunPeran"));
    for (const QString& role : AccountText::roles()) {
        // The label is what the operator sees; the role itself travels as item data and is what
        // requestMake() sends.
        m_role->addItem(AccountText::roleLabel(role), role);
    }
    m_host = new QLineEdit(QStringLiteral("%"));
    m_host->setObjectName(QStringLiteral("edtAkunHost"));
    m_host->setMaxLength(60);
    m_host->setToolTip(
        QStringLiteral("%: dari komputer mana pun; 192.168.10.%: dari jaringan itu"));
    m_every = new QCheckBox(QStringLiteral("Semua layanan"));
    m_every->setObjectName(QStringLiteral("chkAkunSemua"));
    m_zone = new QListWidget;
    m_zone->setObjectName(QStringLiteral("lstAkunZona"));
    m_zone->setMaximumHeight(140);
    form->addRow(QStringLiteral("Nama akun"), m_user);
    form->addRow(QStringLiteral("Program"), m_role);
    form->addRow(QStringLiteral("Host"), m_host);
    form->addRow(QStringLiteral("Zona"), m_every);
    form->addRow(QString(), m_zone);
    layout->addLayout(form);
    auto* make = button(QStringLiteral("Buat akun"), "btnAkunBuat");
    layout->addWidget(make, 0, Qt::AlignLeft);

    // The ticks survive while the list is disabled, so unticking the box brings the earlier choice
    // back.
    connect(m_every, &QCheckBox::toggled, m_zone, &QWidget::setDisabled);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &AccountTab::showZone);
    connect(make, &QPushButton::clicked, this, &AccountTab::requestMake);
    connect(setZone, &QPushButton::clicked, this, &AccountTab::requestZone);
    connect(redraw, &QPushButton::clicked, this, &AccountTab::requestPassword);
    connect(drop, &QPushButton::clicked, this, &AccountTab::requestDrop);
}

// Every tenant can be ticked; the ticks stay across a list read again.
void AccountTab::showTenants(const QList<AdminTenant>& tenants) {
    // The ticks are gathered by id before clear() destroys the items. An id missing from the new
    // list is dropped.
    QStringList ticked;
    for (int i = 0; i < m_zone->count(); ++i) {
        if (m_zone->item(i)->checkState() == Qt::Checked) {
            ticked << m_zone->item(i)->data(Qt::UserRole).toString();
        }
    }
    m_tenants = tenants;
    m_zone->clear();
    for (const AdminTenant& t : tenants) {
        auto* item = new QListWidgetItem(t.id + QStringLiteral(" - ") + t.name +
                                         (t.active ? QString() : QStringLiteral(" (berhenti)")));
        // The id is kept apart from the label, which also holds the name and perhaps a suffix, so
        // zone() never has to take the label apart.
        item->setData(Qt::UserRole, t.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(t.id) ? Qt::Checked : Qt::Unchecked);
        m_zone->addItem(item);
    }
}

void AccountTab::showAccounts(const QList<AdminAccount>& accounts) {
    const AdminAccount* before = selected();
    // The name is copied before m_shown is replaced, because the pointer refers to the old list
    // and would dangle afterwards.
    const QString chosen = before != nullptr ? before->user : QString();
    m_shown = accounts;
    // Selecting the row again would otherwise emit itemSelectionChanged and run showZone(),
    // overwriting ticks the operator may be changing.
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(static_cast<int>(accounts.size()));
    for (int r = 0; r < accounts.size(); ++r) {
        const AdminAccount& a = accounts.at(r);
        const QStringList cells{
            a.user,
            a.host,
            AccountText::roleLabel(a.role),
            a.shared ? QStringLiteral("semua layanan") : a.zone,
            a.madeAt,
            a.exists ? QStringLiteral("Ada") : QStringLiteral("Tidak ada lagi di server")};
        AdminTable::setRow(m_table, r, cells);
        if (a.user == chosen) {
            m_table->selectRow(r);
        }
    }
    m_table->resizeColumnsToContents();
}

// Ticked ids in list order, joined by commas: ticks on A1 and C3 give "A1,C3", the form showZone()
// splits again. With the box for all services ticked the result is empty, whatever is ticked below
// it.
QString AccountTab::zone() const {
    if (m_every->isChecked()) {
        return QString();
    }
    QStringList ids;
    for (int i = 0; i < m_zone->count(); ++i) {
        if (m_zone->item(i)->checkState() == Qt::Checked) {
            ids << m_zone->item(i)->data(Qt::UserRole).toString();
        }
    }
    return ids.join(QLatin1Char(','));
}

// The callers take null to mean that no account is selected. The pointer must not be kept past the
// next showAccounts(), which replaces the list.
const AdminAccount* AccountTab::selected() const {
    return AdminTable::selected(m_table, m_shown);
}

// The selected account's zone, ticked, for a change.
void AccountTab::showZone() {
    const AdminAccount* a = selected();
    // With nothing selected the ticks stay as they are, so a zone being put together for a new
    // account is not lost.
    if (a == nullptr) {
        return;
    }
    // Skipping empty parts makes an empty zone yield no ids at all instead of a single empty one.
    const QStringList ids = a->zone.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A change here also enables or disables the tick list, through the toggled connection made in
    // the constructor.
    m_every->setChecked(a->shared);
    for (int i = 0; i < m_zone->count(); ++i) {
        QListWidgetItem* item = m_zone->item(i);
        item->setCheckState(ids.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                              : Qt::Unchecked);
    }
}

void AccountTab::requestMake() {
    // Name and zone are remembered because the password may arrive before the new account appears
    // in the list; showSecret() then falls back on them.
    m_madeUser = m_user->text().trimmed();
    m_madeZone = zone();
    emit makeRequested(m_madeUser, m_host->text().trimmed(), m_role->currentData().toString(),
                       m_madeZone);
}

void AccountTab::requestZone() {
    const AdminAccount* a = selected();
    if (a != nullptr) {
        // Sends the ticks as they stand now, which may differ from the zone listed for the
        // account.
        emit zoneRequested(a->user, zone());
    }
}

void AccountTab::requestPassword() {
    const AdminAccount* a = selected();
    if (a == nullptr) {
        return;
    }
    // The callback works on copies: it may run after the list has been read again, when the
    // pointer into the old list would no longer be valid.
    const QString user = a->user;
    const QString role = a->role;
    confirm(this,
            QStringLiteral("Buat kata sandi baru untuk akun %1? Kata sandi lamanya langsung tidak "
                           "berlaku: program yang memakainya harus diberi kata sandi baru.")
                .arg(user),
            [this, user, role] { emit passwordRequested(user, role); });
}

void AccountTab::requestDrop() {
    const AdminAccount* a = selected();
    if (a == nullptr) {
        return;
    }
    // Copied for the same reason as in requestPassword().
    const QString user = a->user;
    confirm(
        this,
        QStringLiteral("Hapus akun %1? Program yang memakainya tidak dapat masuk lagi.").arg(user),
        [this, user] { emit dropRequested(user); });
}

// The zone of the account the password is for: as asked for a new account, as listed for one
// made before; every tenant in service when it is shared.
void AccountTab::showSecret(const AccountSecret& secret) {
    // The remembered zone is only a starting value; an entry in the list for the same account
    // replaces it in the loop below.
    QString zoneIds = secret.user == m_madeUser ? m_madeZone : QString();
    for (const AdminAccount& a : m_shown) {
        if (a.user == secret.user) {
            zoneIds = a.shared ? QString() : a.zone;
        }
    }
    // An empty zone is written out in full. With A and B active and C stopped, a shared account
    // gets "A,B", whereas an account listed with "A,C" keeps that zone unchanged.
    if (zoneIds.isEmpty()) {
        QStringList ids;
        for (const AdminTenant& t : m_tenants) {
            if (t.active) {
                ids << t.id;
            }
        }
        zoneIds = ids.join(QLatin1Char(','));
    }
    // No delete is needed, since the dialog removes itself on closing. open() returns at once, so
    // this method ends while the dialog is still on the screen.
    auto* dialog =
        new AccountSecretDialog(secret.user + QLatin1Char('@') + secret.host,
                                AccountText::configuration(secret, zoneIds, m_server), this);
    dialog->open();
}
