// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableWidget>

// A grid of text cells with fixed (header) rows and columns at its top and left. Fixed
// cells are white with bold text and can never hold the current cell.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    void setColCount(int count);
    int colCount() const { return columnCount(); }
    void setRows(int count);
    int rows() const { return rowCount(); }
    void setFixedCols(int count);
    int fixedCols() const { return m_fixedCols; }
    void setFixedRows(int count);
    int fixedRows() const { return m_fixedRows; }
    void setColWidth(int column, int width);
    int colWidth(int column) const;

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    // While on, the columns that are not fixed fit their contents; switching it on sizes
    // them at once.
    void setAutoSize(bool on);

    // The current cell's row; never a fixed row while the grid has other rows.
    int row() const { return currentRow(); }

    static constexpr int kRowHeight = 22;

private:
    void restyle();
    void styleItem(QTableWidgetItem* item, int row, int column) const;
    void keepCurrentOutOfFixedCells();

    int m_fixedCols = 0;
    int m_fixedRows = 0;
    bool m_autoSize = false;
};
