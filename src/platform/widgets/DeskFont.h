// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// The desk's fonts are Windows fonts ("Segoe UI", "Segoe UI Semibold", "Tahoma"). Where a
// family is not installed, the first installed of its metric-compatible stand-ins takes its
// place, so that labels keep the widths their places were made for; the font then names the
// installed family, which spares every text a font-matching detour through the missing one.
// User-interface thread.
QFont deskFont(const QString& family, int pixelSize, bool bold = false);
