// SPDX-License-Identifier: GPL-3.0-or-later
// ambilantrian: the ticket kiosk. It reads config/configuration.ini of its folder, made from
// config-default/ on first start, and shows one button per tenant of its zone, full screen
// (--windowed: in a window).
#include <QApplication>
#include <QCommandLineParser>

#include "kios/KiosApp.h"
#include "platform/services/Paths.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ambilantrian"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The ticket kiosk of the queue hall."));
    options.addHelpOption();
    options.addOption(
        {QStringLiteral("windowed"), QStringLiteral("Show a window, not full screen.")});
    options.process(app);

    KiosApp kios(Paths::installFolder());
    kios.show(options.isSet(QStringLiteral("windowed")));
    return QApplication::exec();
}
