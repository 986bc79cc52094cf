// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;

// Turns the edit into a password field that shows "*" for each typed character, whatever
// character the style would choose.
void showTypedAsStars(QLineEdit& edit);
