// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DbLog.h"

// Defines the trace category; its warning threshold silences qCDebug by default.
Q_LOGGING_CATEGORY(lcData, "adminloket.data", QtWarningMsg)
