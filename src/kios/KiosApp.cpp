// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosApp.h"

#include <QFileInfo>
#include <QScreen>
#include <cstdio>

#include "platform/errors/DeskError.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Placement.h"
#include "queue/ConnectionSettings.h"
#include "settings/HallTrust.h"
#include "settings/IniFile.h"
#include "settings/Provisioning.h"

namespace {

// Builds the kiosk in the order its parts need each other: configuration files, settings, service,
// flow, window. Problems are gathered in one report along the way, and when it says stop, a plain
// label with the messages takes the window's place. The constructor thus leaves either the window
// or the problem screen set, and screen() and show() rely on that.
const QString kTitle = QStringLiteral("Ambil Antrian");

void say(const QString& text) {
    std::fprintf(stderr, "ambilantrian: %s\n", qPrintable(text));
}

std::unique_ptr<QLabel> problemScreen(const QString& problem) {
    auto screen = std::make_unique<QLabel>();
    screen->setWindowTitle(kTitle);
    screen->setAccessibleName(QStringLiteral("Kios belum siap"));
    screen->setText(QStringLiteral("Kios belum dapat melayani. Mohon hubungi petugas.\n\n") +
                    problem);
    screen->setWordWrap(true);
    screen->setAlignment(Qt::AlignCenter);
    screen->setMargin(48);
    screen->setStyleSheet(QStringLiteral("background: #0b2545; color: #ffd166; font-size: 28px;"));
    return screen;
}

}  // namespace

KiosApp::KiosApp(const QString& folder, KiosTiming timing, PrinterTimeouts timeouts) {
    try {
        Provisioning::provision(folder, HallTrust::kConfigurationMode);
    } catch (const DeskError& e) {
        // Only a note: whether the kiosk can serve is decided below, from the settings that can be
        // read.
        m_report.note(e.message());
    }
    HallTrust::checkConfiguration(folder, m_report);
    IniFile ini(folder + QStringLiteral("/config/configuration.ini"));
    ConnectionSettings connections = ConnectionSettings::read(ini);
    for (const QString& problem : {connections.problem, connections.missingAccount}) {
        if (!problem.isEmpty()) {
            m_report.stop(problem);
        }
    }
    m_settings = KiosSettings::read(ini, m_report);
    // Written out before the stop is tested, so notes reach the standard error whether or not the
    // kiosk can serve.
    for (const QString& message : m_report.messages) {
        say(message);
    }
    if (m_report.stops) {
        m_problem = problemScreen(m_report.messages.join(QLatin1Char('\n')));
        // Leaves the service, the flow and the window null, which is how the other methods
        // recognise a kiosk that cannot serve.
        return;
    }

    m_service = std::make_unique<ServiceOnClient>(folder + QStringLiteral("/lib/libmariadb.so.3"),
                                                  connections);
    // Comes after the service has been constructed from these settings, which needs the password
    // still in them.
    connections.wipePassword();
    m_flow = std::make_unique<KiosFlow>(*m_service, m_settings, timing, timeouts);
    m_window = std::make_unique<KiosWindow>(*m_flow, m_settings.office);
    // The office's logo, which it may replace or remove; its bottom-left colour is see-through.
    const QString logo = folder + QStringLiteral("/image/logo.bmp");
    if (QFileInfo::exists(logo)) {
        try {
            m_window->setLogo(loadTransparentBitmap(logo));
        } catch (const DeskError& e) {
            // A logo that cannot be loaded is reported and left out; the kiosk serves without it.
            say(e.message());
        }
    }
}

QWidget& KiosApp::screen() const {
    if (m_window) {
        return *m_window;
    }
    return *m_problem;
}

void KiosApp::show(bool windowed) {
    QWidget& w = screen();
    if (windowed) {
        QSize size(1024, 768);
        if (const QScreen* s = w.screen()) {
            // On a screen with 1280 x 720 available, the window becomes 1024 x 720.
            size = size.boundedTo(s->availableGeometry().size());
        }
        w.resize(size);
        w.show();
    } else {
        // Fixed to its screen: nothing it shows can make it larger, also where no window
        // manager holds it to the screen.
        if (const QScreen* s = w.screen()) {
            w.setFixedSize(s->geometry().size());
        }
        showOnWholeScreen(w);
    }
    w.activateWindow();
    // The problem screen has no flow, so there is nothing to start.
    if (m_flow) {
        m_flow->start();
    }
}
