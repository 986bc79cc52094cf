// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// The days a report covers, both included: at least one day, less than a year from the first.
struct ReportPeriod {
    QDate from;
    QDate to;

    int days() const { return static_cast<int>(from.daysTo(to)) + 1; }

    // The period of two days written "YYYY-MM-DD"; on a bad day or period `error` says why, in
    // Indonesian, and the period returned is not valid.
    static ReportPeriod parse(const QString& from, const QString& to, QString& error);
    // Why these days make no period ("" when they do).
    static QString problem(QDate from, QDate to);
    bool valid() const { return problem(from, to).isEmpty(); }

    // The day, the week (Monday to Sunday) and the month that hold `day`.
    static ReportPeriod day(QDate day) { return {day, day}; }
    static ReportPeriod week(QDate day);
    static ReportPeriod month(QDate day);
};
