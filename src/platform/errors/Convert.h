// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A whole number in the signed 32-bit range, in decimal with an optional leading sign and
// nothing else (no blanks, no units, no separators). Throws DeskError "'<text>' is not a
// valid integer value" otherwise.
int strToInt(const QString& text);
