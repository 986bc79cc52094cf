// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/HistoryTab.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kelola/AdminTable.h"

// Lists recorded changes in a read-only table: the constructor fixes five columns, and each
// showChanges() call replaces all the rows with the list it gets, in that list's order.
HistoryTab::HistoryTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 5);
    m_table->setObjectName(QStringLiteral("tblRiwayat"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Waktu"), QStringLiteral("Oleh"),
                                        QStringLiteral("Tindakan"), QStringLiteral("Sasaran"),
                                        QStringLiteral("Rincian")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);
}

void HistoryTab::showChanges(const QList<AdminChange>& changes) {
    // Sets the row count first because setItem() needs an existing row; a shorter list drops the
    // surplus rows.
    m_table->setRowCount(static_cast<int>(changes.size()));
    for (int r = 0; r < changes.size(); ++r) {
        const AdminChange& c = changes.at(r);
        // Same order as the header labels in the constructor.
        const QStringList cells{c.at, c.by, c.action, c.target, c.details};
        AdminTable::setRow(m_table, r, cells);
    }
    m_table->resizeColumnsToContents();
}
