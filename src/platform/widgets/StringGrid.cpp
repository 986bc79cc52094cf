// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StringGrid.h"

#include <QHeaderView>

#include "platform/widgets/DeskFont.h"

// Wraps a table widget so that its top rows and left columns act as headings. Each change of the
// row, column or fixed counts goes through restyle(), which fills every cell with an item, styles
// it by its position and then moves the current cell out of the fixed area. The same correction
// runs whenever the current cell changes. The counts can therefore be set in any order.
StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, QColor(165, 185, 209));
    // Selected text keeps the ordinary text colour; only the background tells the selection.
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    setPalette(pal);
    connect(this, &QTableWidget::currentCellChanged, this, &StringGrid::keepCurrentOutOfFixedCells);
}

void StringGrid::setColCount(int count) {
    setColumnCount(count);
    restyle();
}

void StringGrid::setRows(int count) {
    setRowCount(count);
    restyle();
}

void StringGrid::setFixedCols(int count) {
    m_fixedCols = count;
    restyle();
}

void StringGrid::setFixedRows(int count) {
    m_fixedRows = count;
    restyle();
}

void StringGrid::setColWidth(int column, int width) {
    // A column of no width is not there at all, for the eye or for a screen reader.
    setColumnHidden(column, width == 0);
    // A hidden column is given no new width, so width 0 only hides it.
    if (width > 0) {
        setColumnWidth(column, width);
    }
}

int StringGrid::colWidth(int column) const {
    return columnWidth(column);
}

QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    // A cell without an item reads as empty text.
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    // The arguments here are column first, while the table's own calls take the row first.
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        styleItem(it, row, column);
        setItem(row, column, it);
    }
    it->setText(text);
    // With auto-size on, each text set measures its whole column again, so a large fill is quicker
    // with it off and switched on afterwards.
    if (m_autoSize && column >= m_fixedCols) {
        resizeColumnToContents(column);
    }
}

void StringGrid::setAutoSize(bool on) {
    m_autoSize = on;
    if (on) {
        for (int c = m_fixedCols; c < columnCount(); ++c) {
            resizeColumnToContents(c);
        }
    }
}

void StringGrid::styleItem(QTableWidgetItem* it, int row, int column) const {
    const bool fixed = row < m_fixedRows || column < m_fixedCols;
    it->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The empty brush clears the white of a cell that was fixed before the counts changed.
    it->setBackground(fixed ? QBrush(Qt::white) : QBrush());
    if (fixed) {
        it->setFont(deskFont(QStringLiteral("Tahoma"), 12, true));
    } else {
        // The font is copied into the item, so a later change of the grid's font reaches existing
        // cells only at the next restyle().
        it->setFont(font());
    }
}

void StringGrid::restyle() {
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = item(r, c);
            if (!it) {
                // Every cell needs an item to carry its flags: without one a fixed cell would have
                // the table's default flags and could be selected.
                it = new QTableWidgetItem;
                setItem(r, c, it);
            }
            styleItem(it, r, c);
        }
    }
    keepCurrentOutOfFixedCells();
}

void StringGrid::keepCurrentOutOfFixedCells() {
    // With no cell outside the fixed area there is nowhere to move to.
    if (rowCount() <= m_fixedRows || columnCount() <= m_fixedCols) {
        return;
    }
    // With no current cell both values are -1, so with one fixed row and no fixed column the
    // current cell becomes row 1, column 0.
    const int r = std::max(currentRow(), m_fixedRows);
    const int c = std::max(currentColumn(), m_fixedCols);
    if (r != currentRow() || c != currentColumn()) {
        // This emits currentCellChanged and so enters this method again; the second pass finds
        // both values in range and stops.
        setCurrentCell(r, c);
    }
}
