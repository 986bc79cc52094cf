// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>

#include "layar/LayarApp.h"
#include "platform/services/Paths.h"

// Starts the hall display: the application object first, then the options, then LayarApp on the
// install folder. For --help or an unknown option process() ends the program itself, so no display
// is built.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("layarantrian"));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Layar Antrian: the hall display of the queue"));
    options.addHelpOption();
    options.addOption(
        {QStringLiteral("windowed"), QStringLiteral("Show a window, not full screen.")});
    options.process(app);

    LayarApp layar(Paths::installFolder());
    layar.show(options.isSet(QStringLiteral("windowed")));
    return QApplication::exec();
}
