// SPDX-License-Identifier: GPL-3.0-or-later
// printer-standin: a network ESC/POS printer on 127.0.0.1 that writes each ticket it cuts
// as a picture (ticket-0001.png, ...) and its text (ticket-0001.txt) into a folder.
//
//   printer-standin --port N --out DIR [--paper 58|80] [--mode MODE]
//
// MODE is ready (the default), near-end, paper-out, cover-open, offline, silent,
// stops-reading or floods. It runs until SIGINT or SIGTERM.
#include <signal.h>

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QSaveFile>
#include <atomic>
#include <cstdio>

#include "PrinterStandIn.h"
#include "TicketPicture.h"

namespace {

const QMap<QString, PrinterStandIn::Mode> modes = {
    {QStringLiteral("ready"), PrinterStandIn::Mode::Ready},
    {QStringLiteral("near-end"), PrinterStandIn::Mode::PaperNearEnd},
    {QStringLiteral("paper-out"), PrinterStandIn::Mode::PaperOut},
    {QStringLiteral("cover-open"), PrinterStandIn::Mode::CoverOpen},
    {QStringLiteral("offline"), PrinterStandIn::Mode::Offline},
    {QStringLiteral("silent"), PrinterStandIn::Mode::Silent},
    {QStringLiteral("stops-reading"), PrinterStandIn::Mode::StopsReading},
    {QStringLiteral("floods"), PrinterStandIn::Mode::Floods}};

int fail(const QString& message) {
    std::fprintf(stderr, "printer-standin: %s\n", qPrintable(message));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures only: no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The stand-in's thread inherits the mask, so only sigwait below sees these.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1."),
                       QStringLiteral("N"), QStringLiteral("9100")});
    options.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder for the tickets."), QStringLiteral("DIR")});
    options.addOption({QStringLiteral("paper"), QStringLiteral("58 or 80 (mm)."),
                       QStringLiteral("MM"), QStringLiteral("80")});
    options.addOption({QStringLiteral("mode"),
                       QStringLiteral("ready, near-end, paper-out, cover-open, offline, silent."),
                       QStringLiteral("MODE"), QStringLiteral("ready")});
    options.process(app);

    bool portOk = false;
    const uint port = options.value(QStringLiteral("port")).toUInt(&portOk);
    const QString paper = options.value(QStringLiteral("paper"));
    const QString out = options.value(QStringLiteral("out"));
    if (!portOk || port > 65535) {
        return fail(QStringLiteral("--port takes 0 to 65535"));
    }
    if (paper != QLatin1String("58") && paper != QLatin1String("80")) {
        return fail(QStringLiteral("--paper takes 58 or 80"));
    }
    if (!modes.contains(options.value(QStringLiteral("mode")))) {
        return fail(QStringLiteral("--mode takes one of: ") +
                    modes.keys().join(QLatin1String(", ")));
    }
    if (out.isEmpty() || !QDir().mkpath(out)) {
        return fail(QStringLiteral("--out must name a folder that can be made"));
    }
    const int dots = paper == QLatin1String("58") ? 384 : 576;
    // Fonts load at the first drawing; done now, the first ticket's status answers are not
    // held up by it.
    PrintedTicket warmUp;
    warmUp.blocks.append(PrintedBlock{PrintedBlock::Kind::Line, {"A", 1, 1, true, 0}, {}});
    drawTicket(warmUp, dots);

    std::atomic<int> written{0};
    try {
        const auto save = [&](const PrintedTicket& ticket) {
            const QString base = QDir(out).filePath(
                QStringLiteral("ticket-%1").arg(++written, 4, 10, QLatin1Char('0')));
            drawTicket(ticket, dots).save(base + QStringLiteral(".png"));
            QSaveFile text(base + QStringLiteral(".txt"));
            if (text.open(QIODevice::WriteOnly)) {
                text.write(ticket.texts().join(QLatin1Char('\n')).toUtf8() + '\n');
                text.commit();
            }
            std::printf("printer-standin: %s.png\n", qPrintable(base));
            std::fflush(stdout);
        };
        PrinterStandIn printer(static_cast<uint16_t>(port), save);
        printer.setMode(modes.value(options.value(QStringLiteral("mode"))));
        std::printf("printer-standin: listening on 127.0.0.1:%u, tickets in %s\n",
                    static_cast<unsigned>(printer.port()), qPrintable(out));
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
