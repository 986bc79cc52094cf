// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include "PrintedTicket.h"

// Draws a decoded ticket as the paper would look: `dots` wide (384 for 58 mm, 576 for
// 80 mm), each line in a 12 x 24 dot cell per character times its magnification, the QR
// code drawn by libqrencode at the module size sent, and a dashed line where it was cut.
// Needs a QGuiApplication for its fonts.
QImage drawTicket(const PrintedTicket& ticket, int dots);
