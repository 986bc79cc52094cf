// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include "kelola/ReportTable.h"

// What heads every copy of a report: the office (the letterhead), the period and when it was
// made, in Indonesian.
struct ReportHeading {
    QString office;
    QString period;     // "Senin, 1 Desember 2026 – Rabu, 31 Desember 2026"
    QString madeAt;     // "1 Januari 2027 07:00"
    QString emptyNote;  // "Tidak ada antrian ..." for a period without tickets, else empty

    static ReportHeading of(const Report& report, const QString& office);
};

// The report as files for other programs. Each returns "" on success, otherwise why the file
// could not be written (Indonesian, for a message).
namespace ReportFiles {

// One CSV file a table, named after its key ("layanan.csv", ...), in `folder` (made when
// missing): UTF-8, comma-separated, a header row, numbers written plainly.
QString writeCsv(const QList<ReportTable>& tables, const QString& folder);

// An .xlsx workbook: one sheet a table with counts as numbers, durations as durations
// ([mm]:ss) and shares as percentages, then a sheet "Keterangan" with the heading.
QString writeXlsx(const QList<ReportTable>& tables, const ReportHeading& heading,
                  const QString& file);

}  // namespace ReportFiles
