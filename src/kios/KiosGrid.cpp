// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// The width-to-height ratio that holds a long name on two lines and its waiting count best.
constexpr double kGoodShape = 3.0;

// N buttons have N - 1 gaps, so one gap is added to the length before dividing: 1048 pixels of
// width give (1048 + 16) / (220 + 16) = 4 columns. Too little length for one button still gives 1.
int fitting(int length, int minimum) {
    return std::max(1, (length + KiosGrid::kSpacing) / (minimum + KiosGrid::kSpacing));
}

// The gaps come off first: 4 columns in 1048 pixels get (1048 - 48) / 4 = 250 each.
int share(int length, int count) {
    return std::max(1, (length - (count - 1) * KiosGrid::kSpacing) / count);
}

}  // namespace

KiosGrid KiosGrid::plan(QSize area, int count) {
    count = std::max(1, count);
    const int maxColumns = fitting(area.width(), kMinButtonWidth);
    const int maxRows = fitting(area.height(), kMinButtonHeight);
    KiosGrid best;
    int bestPages = 0;
    double bestMisfit = 0;
    for (int columns = 1; columns <= std::min(maxColumns, count); ++columns) {
        KiosGrid g;
        g.columns = columns;
        g.rows = std::min(maxRows, (count + columns - 1) / columns);
        g.cell = QSize(share(area.width(), g.columns), share(area.height(), g.rows));
        const int pages = g.pages(count);
        // The logarithm makes a cell twice too wide as bad as one twice too narrow.
        const double misfit =
            std::abs(std::log(double(g.cell.width()) / g.cell.height() / kGoodShape));
        // Zero pages means nothing is chosen yet; on a full tie the fewer columns stay.
        if (bestPages == 0 || pages < bestPages || (pages == bestPages && misfit < bestMisfit)) {
            best = g;
            bestPages = pages;
            bestMisfit = misfit;
        }
    }
    return best;
}
