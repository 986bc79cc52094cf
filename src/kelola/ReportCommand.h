// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The report made from the command line, with no screen (an office's monthly timer):
//   kelolaantrian --laporan --dari 2026-12-01 --sampai 2026-12-31 [--layanan TENANT]
//                 [--pdf FILE] [--xlsx FILE] [--csv FOLDER]
// Messages are Indonesian, on the standard error; the exit code is 0 when every file asked
// for was written, 2 for a bad date or period or a missing option, 1 when the settings, the
// service or a file failed.
struct ReportCommand {
    QString from;
    QString to;
    QString tenant;
    QString pdf;
    QString xlsx;
    QString csv;

    int run(const QString& folder) const;
};
