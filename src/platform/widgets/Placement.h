// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Window placement: in the centre of the work area of the window's screen, or of another
// window.
void centreOnScreen(QWidget& window);
void centreOn(QWidget& window, const QWidget& owner);

// Shows the window over the whole of its screen, also where no window manager carries out
// the full-screen request (a hall PC may run one program alone on a bare X server).
void showOnWholeScreen(QWidget& window);
