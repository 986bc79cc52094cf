// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/errors/DeskError.h"

// A failure of the server or the client library: its message, and its error code (the
// server's, such as 1213 for a deadlock or 1644 for a SIGNAL of a procedure, or the library's
// 2000s; 0 when the library gave none).
class DbError : public DeskError {
public:
    DbError(unsigned code, const QString& message) : DeskError(message), m_code(code) {}

    unsigned code() const { return m_code; }

private:
    unsigned m_code;
};
