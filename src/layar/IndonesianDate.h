// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace IndonesianDate {

// "Kamis, 17 Desember 2026"
QString longDate(const QDate& date);

}  // namespace IndonesianDate
