// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Wipe.h"

#include <string.h>

// Zeroes a buffer that has a single holder through explicit_bzero, a call the compiler may not
// optimise away.
void wipe(QString& text) {
    if (text.isDetached() && !text.isEmpty()) {
        explicit_bzero(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

void wipe(QByteArray& bytes) {
    if (bytes.isDetached() && !bytes.isEmpty()) {
        explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    bytes.clear();
}

QString ownCopy(const QString& text) {
    // Building from pointer and length copies the characters; copying the QString would share its
    // buffer.
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}
