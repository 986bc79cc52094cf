// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include "kelola/Report.h"
#include "kelola/ReportFiles.h"
#include "kelola/ReportTable.h"

// The report as a PDF for printing and sending on: A4 portrait, the office as letterhead, the
// period and when it was made, the tables, the charts, "Halaman n dari m" on every page.
// Numbers are written the Indonesian way. Needs a QApplication (the charts are widgets of a
// graphics scene); the offscreen platform does.
namespace ReportPdf {

// "" on success, otherwise why the file could not be written (Indonesian).
QString write(const Report& report, const QList<ReportTable>& tables, const ReportHeading& heading,
              const QString& file);

}  // namespace ReportPdf
