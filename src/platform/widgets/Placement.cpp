// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Placement.h"

#include <QScreen>
#include <QWidget>

// Puts a window in the middle of its screen's work area or of another window, or spreads it over
// its whole screen. The two centring functions work alike: create the native window, take its
// frame rectangle, move that rectangle's centre to the target and place the window at its top left
// corner.
void centreOnScreen(QWidget& window) {
    // The native window must exist for its frame to count.
    window.winId();
    const QScreen* screen = window.screen();
    if (!screen) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // For a top-level window move() places the frame, not the area inside it, so the title bar and
    // borders count in the centring.
    window.move(frame.topLeft());
}

void centreOn(QWidget& window, const QWidget& owner) {
    window.winId();
    QRect frame = window.frameGeometry();
    frame.moveCenter(owner.frameGeometry().center());
    window.move(frame.topLeft());
}

void showOnWholeScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        window.setGeometry(screen->geometry());
    }
    window.showFullScreen();
}
