// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportCommand.h"

#include <QTextStream>

#include "kelola/KelolaConfig.h"
#include "kelola/ReportFiles.h"
#include "kelola/ReportPdf.h"
#include "kelola/ReportSource.h"
#include "platform/errors/DeskError.h"
#include "queue/QueueConnection.h"

// Makes a report from start to end without a window: it checks the options, reads the settings,
// loads the figures and writes the files asked for. Bad options end it before the settings are
// read or a connection is opened, and a failure to load ends it before any file is written.
int ReportCommand::run(const QString& folder) const {
    QTextStream err(stderr);
    QString problem;
    const ReportPeriod period = ReportPeriod::parse(from, to, problem);
    if (!problem.isEmpty()) {
        err << "kelolaantrian: " << problem << Qt::endl;
        return 2;
    }
    if (pdf.isEmpty() && xlsx.isEmpty() && csv.isEmpty()) {
        err << "kelolaantrian: sebutkan paling sedikit satu berkas laporan: --pdf BERKAS, "
               "--xlsx BERKAS atau --csv FOLDER."
            << Qt::endl;
        return 2;
    }
    KelolaConfig config = KelolaConfig::read(folder);
    if (!config.errors.isEmpty()) {
        err << "kelolaantrian: " << config.errors.join(QLatin1Char('\n')) << Qt::endl;
        return 1;
    }
    Report report;
    try {
        // The connection lives only inside this block, so it is gone before the files are written;
        // the report is declared outside to outlast it.
        QueueConnection db(folder + QStringLiteral("/lib/libmariadb.so.3"));
        db.client().apply(config.connections);
        // This has to follow apply, which needs the password.
        config.connections.wipePassword();
        report = ReportSource::load(db.client(), period, tenant);
    } catch (const std::exception& e) {
        err << "kelolaantrian: laporan tidak dapat dibuat: " << errorMessage(e) << Qt::endl;
        return 1;
    }
    if (!tenant.isEmpty() && report.tenants.isEmpty()) {
        err << "kelolaantrian: layanan \"" << tenant
            << "\" tidak dikenal atau tidak dapat dijangkau akun ini." << Qt::endl;
        return 1;
    }
    const QList<ReportTable> tables = ReportTable::of(report);
    const ReportHeading heading = ReportHeading::of(report, config.office);
    // An empty period is only noted: the files are still written and the exit code is not
    // affected.
    if (report.empty()) {
        err << "kelolaantrian: " << heading.emptyNote << Qt::endl;
    }
    QStringList failures;
    if (!pdf.isEmpty()) {
        failures << ReportPdf::write(report, tables, heading, pdf);
    }
    if (!xlsx.isEmpty()) {
        failures << ReportFiles::writeXlsx(tables, heading, xlsx);
    }
    if (!csv.isEmpty()) {
        failures << ReportFiles::writeCsv(tables, csv);
    }
    // A writer that succeeded leaves an empty string here. Each file is tried even when an earlier
    // one failed, so all the failures are reported together.
    failures.removeAll(QString());
    for (const QString& f : failures) {
        err << "kelolaantrian: " << f << Qt::endl;
    }
    return failures.isEmpty() ? 0 : 1;
}
