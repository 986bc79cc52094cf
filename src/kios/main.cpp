// SPDX-License-Identifier: GPL-3.0-or-later
// ambilantrian: the ticket kiosk. It reads config/configuration.ini of its folder, made from
// config-default/ on first start, and shows one button per tenant of its zone, full screen
// (--windowed: in a window).
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>
#include <memory>

#include "data/Tdm.h"
#include "kios/KiosFlow.h"
#include "kios/KiosSettings.h"
#include "kios/KiosWindow.h"
#include "kios/ServiceOnClient.h"
#include "platform/errors/DeskError.h"
#include "platform/services/Paths.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Placement.h"
#include "queue/ConnectionSettings.h"
#include "settings/IniFile.h"
#include "settings/Provisioning.h"

namespace {

const QString kTitle = QStringLiteral("Ambil Antrian");

void show(QWidget& window, bool windowed) {
    if (windowed) {
        window.resize(1024, 768);
        window.show();
    } else {
        showOnWholeScreen(window);
    }
    window.activateWindow();
}

// A kiosk that cannot serve says why on its screen, for whoever comes to fix it, until it is
// closed: the configuration's file and key, or the server's settings.
int showProblem(const QString& problem, bool windowed) {
    std::fprintf(stderr, "ambilantrian: %s\n", qPrintable(problem));
    QLabel screen;
    screen.setWindowTitle(kTitle);
    screen.setAccessibleName(QStringLiteral("Kios belum siap"));
    screen.setText(QStringLiteral("Kios belum dapat melayani. Mohon hubungi petugas.\n\n") +
                   problem);
    screen.setWordWrap(true);
    screen.setAlignment(Qt::AlignCenter);
    screen.setMargin(48);
    screen.setStyleSheet(QStringLiteral("background: #0b2545; color: #ffd166; font-size: 28px;"));
    show(screen, windowed);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ambilantrian"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The ticket kiosk of the queue hall."));
    options.addHelpOption();
    const QCommandLineOption windowedOption(QStringLiteral("windowed"),
                                            QStringLiteral("Show a window, not full screen."));
    options.addOption(windowedOption);
    options.process(app);
    const bool windowed = options.isSet(windowedOption);

    const QString path = Provisioning::configurationFile();
    KiosSettings kios;
    ConnectionSettings connections;
    try {
        Provisioning::provision();
        IniFile file(path);
        connections = ConnectionSettings::read(file);
        if (!connections.problem.isEmpty())
            return showProblem(connections.problem, windowed);
        if (!connections.missingAccount.isEmpty())
            return showProblem(connections.missingAccount, windowed);
        kios = KiosSettings::read(path);
    } catch (const DeskError& e) {
        return showProblem(e.message(), windowed);
    }

    ServiceOnClient service(Tdm::clientLibraryPath(), connections);
    connections.wipePassword();
    KiosFlow flow(service, kios);
    KiosWindow window(flow, kios.office);
    // The office's logo, which it may replace or remove; its bottom-left colour is see-through.
    const QString logo = Paths::installFolder() + QStringLiteral("/image/logo.bmp");
    if (QFileInfo::exists(logo)) {
        try {
            window.setLogo(loadTransparentBitmap(logo));
        } catch (const DeskError& e) {
            std::fprintf(stderr, "ambilantrian: %s\n", qPrintable(e.message()));
        }
    }
    show(window, windowed);
    flow.start();
    return QApplication::exec();
}
