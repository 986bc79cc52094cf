// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>

#include "kelola/KelolaWindow.h"
#include "kelola/ReportCommand.h"
#include "platform/services/Paths.h"

// Starts the program in one of two ways: with "--laporan" it makes a report and ends with the
// command's result as exit code, otherwise it opens the window and runs the event loop. The
// arguments are looked through by hand first, because Qt chooses its platform when QApplication is
// constructed, before the parser has run.
int main(int argc, char** argv) {
    // The report from the command line needs no screen: its charts are drawn offscreen.
    for (int i = 1; i < argc; ++i) {
        // A platform already set in the environment is kept, so the caller can still choose
        // another one.
        if (qstrcmp(argv[i], "--laporan") == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelolaantrian"));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Kelola Antrian: laporan pelayanan antrian kantor"));
    options.addHelpOption();
    const QCommandLineOption report(QStringLiteral("laporan"),
                                    QStringLiteral("Buat laporan tanpa layar, lalu keluar."));
    const QCommandLineOption from(QStringLiteral("dari"), QStringLiteral("Tanggal awal."),
                                  QStringLiteral("TTTT-BB-HH"));
    const QCommandLineOption to(QStringLiteral("sampai"), QStringLiteral("Tanggal akhir."),
                                QStringLiteral("TTTT-BB-HH"));
    const QCommandLineOption tenant(QStringLiteral("layanan"),
                                    QStringLiteral("Satu layanan (tenant); tanpa ini semua."),
                                    QStringLiteral("TENANT"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Berkas PDF."),
                                 QStringLiteral("BERKAS"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), QStringLiteral("Buku kerja Excel."),
                                  QStringLiteral("BERKAS"));
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("Folder berkas CSV."),
                                 QStringLiteral("FOLDER"));
    options.addOptions({report, from, to, tenant, pdf, xlsx, csv});
    // Ends the program itself after "--help" or on an option it does not know, so the code below
    // runs with valid options only.
    options.process(app);

    if (options.isSet(report)) {
        // The values are given by position and must keep the order of ReportCommand's fields. An
        // option that was not given arrives as an empty string.
        const ReportCommand command{options.value(from), options.value(to),   options.value(tenant),
                                    options.value(pdf),  options.value(xlsx), options.value(csv)};
        return command.run(Paths::installFolder());
    }
    KelolaWindow window(Paths::installFolder());
    window.show();
    return QApplication::exec();
}
