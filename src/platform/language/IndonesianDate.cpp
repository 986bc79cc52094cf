// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/language/IndonesianDate.h"

#include <array>

namespace IndonesianDate {

// Builds the hall's date and time texts from fixed Indonesian names and patterns; an invalid date
// or time gives an empty string.
QString longDate(QDate date) {
    static constexpr std::array<const char*, 7> days = {"Senin", "Selasa", "Rabu",  "Kamis",
                                                        "Jumat", "Sabtu",  "Minggu"};
    static constexpr std::array<const char*, 12> months = {
        "Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
        "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    // Must precede the lookups: an invalid date has day and month 0, which would index before the
    // arrays.
    if (!date.isValid()) {
        return {};
    }
    // Qt counts days from Monday = 1 and months from January = 1. A Thursday in December reads
    // days[3], "Kamis", and months[11], "Desember".
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(days[date.dayOfWeek() - 1]))
        .arg(date.day())
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year());
}

QString shortTime(QTime time) {
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

}  // namespace IndonesianDate
