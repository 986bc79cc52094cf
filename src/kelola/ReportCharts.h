// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kelola/Report.h"

class QChart;

// The report's charts, drawn by Qt Charts, for the window and the PDF alike. Each is a new
// chart the caller owns.
namespace ReportCharts {

// Tickets taken and visitors called per hour (bars).
QChart* perHour(const Report& report);
// The 90th-percentile wait per hour, in minutes (a line; hours with nobody called left out).
QChart* waitPerHour(const Report& report);
// Visitors called per counter (bars) and the estimated service time, median, in minutes.
QChart* perCounter(const Report& report);

}  // namespace ReportCharts
