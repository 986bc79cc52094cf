// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

// The rows of the administration's tables: one item a cell, and the listed entry whose row is
// selected.
namespace AdminTable {

inline void setRow(QTableWidget* table, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
}

// The entry of `shown` (the table's rows, in order) that is selected, or nullptr.
template <typename T>
const T* selected(const QTableWidget* table, const QList<T>& shown) {
    const QList<QTableWidgetItem*> items = table->selectedItems();
    if (items.isEmpty()) {
        return nullptr;
    }
    const int row = items.first()->row();
    return row < shown.size() ? &shown.at(row) : nullptr;
}

}  // namespace AdminTable
