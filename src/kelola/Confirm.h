// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks before an action that takes something away (a tenant out of service, an account
// removed): a box over `parent` with "Ya" and "Batal" that does not block the window; `yes`
// runs only when "Ya" is pressed. The box is named "dlgKonfirmasi", its buttons "btnYa" and
// "btnBatal".
void confirm(QWidget* parent, const QString& text, std::function<void()> yes);
