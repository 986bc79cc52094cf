#include "data/DbLog.h"

Q_LOGGING_CATEGORY(lcDb, "adminloket.db", QtWarningMsg)
