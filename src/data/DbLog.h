// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The database layer's trace: each connect, call and close with its duration, whether the
// connection is encrypted, and the outcome. Off unless switched on, for instance with
// QT_LOGGING_RULES="adminloket.*=true". It never carries a bound value or a password.
Q_DECLARE_LOGGING_CATEGORY(lcData)
