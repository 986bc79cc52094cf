// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

#include "kelola/ReportTable.h"

// How the report writes its figures as text: the Indonesian way for people (the screen, the
// PDF), plainly for files read by programs (CSV). Durations are minutes and seconds, rounded
// to the second only here, at the end.
namespace ReportText {

// "1.234".
QString count(qint64 n);
// "09:12", "75:03"; "-" for none.
QString duration(std::optional<double> seconds);
// "81,2 %"; "-" for none.
QString share(std::optional<double> share);

// A cell for people.
QString shown(const ReportCell& cell);
// A cell for a CSV file: counts without separators, durations "mm:ss", shares in percent with
// a point ("81.2"), nothing for none.
QString plain(const ReportCell& cell);

}  // namespace ReportText
