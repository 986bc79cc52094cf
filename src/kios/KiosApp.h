// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QString>
#include <memory>

#include "kios/KiosFlow.h"
#include "kios/KiosSettings.h"
#include "kios/KiosWindow.h"
#include "kios/ServiceOnClient.h"
#include "printer/PrinterLink.h"
#include "settings/SectionReader.h"

// The ticket kiosk as a whole, from its folder: config/configuration.ini (made from
// config-default/ on first start), image/logo.bmp and lib/ (the client library). It reads
// the settings once. When the kiosk can serve, it runs the flow with its screen; when a
// setting it cannot work without (the zone, the printer, the paper, the server, the account)
// is missing or bad, it shows instead a screen that says why, with the file and the key, for
// whoever comes to fix it. Notes on settings that took their default go to the standard error.
class KiosApp {
public:
    explicit KiosApp(const QString& folder, KiosTiming timing = {}, PrinterTimeouts timeouts = {});
    KiosApp(const KiosApp&) = delete;
    KiosApp& operator=(const KiosApp&) = delete;

    // Shows the screen (full screen, or a window) and starts the flow.
    void show(bool windowed);

    const SettingsReport& settingsReport() const { return m_report; }
    // The flow and its screen; null when the kiosk cannot serve.
    KiosFlow* flow() const { return m_flow.get(); }
    KiosWindow* window() const { return m_window.get(); }
    // What is on the screen: the kiosk's window or the problem screen.
    QWidget& screen() const;

private:
    // Made in this order, so that the screen goes before the flow it shows and the flow
    // before the service it uses.
    SettingsReport m_report;
    KiosSettings m_settings;
    std::unique_ptr<ServiceOnClient> m_service;
    std::unique_ptr<KiosFlow> m_flow;
    std::unique_ptr<KiosWindow> m_window;
    std::unique_ptr<QLabel> m_problem;
};
