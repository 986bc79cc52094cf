// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "kelola/Report.h"

// A cell of a report table, typed so that each output writes it its own way: the screen and
// the PDF in the Indonesian way ("1.234", "81,2 %", "09:12"), the workbook as a number, a
// share or a duration, the CSV files plainly. An empty value has nothing to be computed from.
struct ReportCell {
    enum class Kind { Text, Count, Duration, Share };
    Kind kind = Kind::Text;
    QString text;
    std::optional<double> value;  // a count, seconds, or a share from 0 to 1

    static ReportCell label(const QString& t) { return {Kind::Text, t, std::nullopt}; }
    static ReportCell count(int n) { return {Kind::Count, {}, static_cast<double>(n)}; }
    static ReportCell duration(std::optional<double> s) { return {Kind::Duration, {}, s}; }
    static ReportCell share(std::optional<double> s) { return {Kind::Share, {}, s}; }
};

// One table of the report: the same rows on the screen, in the PDF, as a sheet of the
// workbook and as a CSV file.
struct ReportTable {
    QString key;    // the sheet's and the CSV file's name: "layanan", "per_jam", ...
    QString title;  // its heading, Indonesian
    QStringList columns;
    QList<QList<ReportCell>> rows;

    // The report's tables, in the order they are shown: per tenant and the whole hall, per
    // hour, per counter and, for a period of several days, per day.
    static QList<ReportTable> of(const Report& report);
};

// The note every output carries under the counter table.
inline const char* const kServiceEstimateNote =
    "Perkiraan waktu layanan: waktu dari satu panggilan pertama ke panggilan pertama berikutnya "
    "di loket yang sama pada hari yang sama; jeda lebih dari 60 menit dianggap istirahat dan "
    "tidak dihitung. Ini perkiraan, bukan waktu layanan yang diukur.";
