// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Window placement: in the centre of the work area of the window's screen, or of another
// window.
void centreOnScreen(QWidget& window);
void centreOn(QWidget& window, const QWidget& owner);
