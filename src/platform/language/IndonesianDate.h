// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Dates and times as the hall shows them to visitors (the ticket, the display), in
// Indonesian whatever the system's locale.
namespace IndonesianDate {

// "Kamis, 17 Desember 2026".
QString longDate(QDate date);
// "14:05".
QString shortTime(QTime time);

}  // namespace IndonesianDate
