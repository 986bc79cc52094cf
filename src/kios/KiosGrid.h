// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

// How the kiosk's tenant buttons share the space the screen leaves them: columns and rows
// of one page, chosen from the space alone (never from what the buttons would like), so that
// every button stays a comfortable touch target on any screen, portrait or landscape.
struct KiosGrid {
    // A tenant button is never smaller than this, in pixels: about 55 x 25 mm on a 21.5-inch
    // full-HD screen, well above the 15 mm a finger needs.
    static constexpr int kMinButtonWidth = 220;
    static constexpr int kMinButtonHeight = 100;
    // No text on the kiosk's screen is smaller than this, in pixels: about 5.5 mm on a
    // 21.5-inch full-HD screen, readable from a step away.
    static constexpr int kMinTextPx = 22;
    // The space between two buttons.
    static constexpr int kSpacing = 16;

    int columns = 1;
    int rows = 1;
    QSize cell;  // one button's size

    int perPage() const { return columns * rows; }
    int pages(int count) const { return count <= 0 ? 1 : (count + perPage() - 1) / perPage(); }

    // The grid for `count` buttons in `area`: as few pages as the area allows, then the cells
    // whose shape suits a name on two lines best. At least one cell, even where the area is
    // smaller than one button.
    static KiosGrid plan(QSize area, int count);
};
