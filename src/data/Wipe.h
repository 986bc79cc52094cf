// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Overwrites a text's buffer with zeros and empties it, so that a password it held does not
// linger in freed memory. A buffer shared with another holder (or a literal) is only let go:
// writing into it would change the other holder's text.
void wipe(QString& text);
void wipe(QByteArray& bytes);

// A copy with a buffer of its own, which wipe() can then overwrite.
QString ownCopy(const QString& text);
