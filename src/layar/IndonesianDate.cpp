// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/IndonesianDate.h"

#include <array>

namespace IndonesianDate {

// Takes the names from fixed tables, whatever the system's locale. Qt numbers Monday and January
// as 1, hence the minus one. The date must be valid: an invalid one gives 0, and at() throws on
// the index.
QString longDate(const QDate& date) {
    static constexpr std::array<const char*, 7> kDays{"Senin", "Selasa", "Rabu",  "Kamis",
                                                      "Jumat", "Sabtu",  "Minggu"};
    static constexpr std::array<const char*, 12> kMonths{
        "Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
        "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    return QStringLiteral("%1, %2 %3 %4")
        .arg(QLatin1String(kDays.at(date.dayOfWeek() - 1)))
        .arg(date.day())
        .arg(QLatin1String(kMonths.at(date.month() - 1)))
        .arg(date.year());
}

}  // namespace IndonesianDate
