// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/LayarApp.h"

#include <QIcon>
#include <QLoggingCategory>
#include <QPixmap>

#include "layar/LayarPoller.h"
#include "platform/errors/DeskError.h"
#include "platform/widgets/Placement.h"
#include "settings/HallTrust.h"
#include "settings/IniFile.h"
#include "settings/Provisioning.h"

Q_LOGGING_CATEGORY(lcLayar, "adminloket.layar", QtWarningMsg)

namespace {

VoiceMode voiceMode(const QString& setting) {
    if (setting == u"chime") {
        return VoiceMode::ChimeOnly;
    }
    return setting == u"off" ? VoiceMode::Off : VoiceMode::On;
}

}  // namespace

LayarApp::Config LayarApp::readConfig(const QString& folder) {
    Config c;
    try {
        Provisioning::provision(folder, HallTrust::kConfigurationMode);
    } catch (const DeskError& e) {
        c.report.note(e.message());
    }
    HallTrust::checkConfiguration(folder, c.report);
    c.officeAudio = HallTrust::officeRecordings(folder, c.report);
    IniFile ini(folder + QStringLiteral("/config/configuration.ini"));
    c.connections = ConnectionSettings::read(ini);
    c.layar = LayarSettings::read(ini, c.report);
    for (const QString& problem : {c.connections.problem, c.connections.missingAccount}) {
        if (!problem.isEmpty()) {
            c.report.stop(problem);
        }
    }
    return c;
}

LayarApp::LayarApp(const QString& folder, QObject* parent)
    : QObject(parent),
      m_config(readConfig(folder)),
      m_window(m_config.layar),
      m_voice(folder + QStringLiteral("/audio"), m_config.officeAudio),
      m_relay(m_window, &m_voice) {
    const QPixmap logo(folder + QStringLiteral("/image/logo.bmp"));
    if (!logo.isNull()) {
        m_window.setWindowIcon(QIcon(logo));
    }
    m_window.showSettingsError(m_config.report.messages.join(QLatin1Char('\n')));
    m_voice.setMode(voiceMode(m_config.layar.voice));
    m_voice.setVolume(m_config.layar.volume);

    m_down.setSingleShot(true);
    m_down.setInterval(kDownAfterMs);
    connect(&m_down, &QTimer::timeout, this, &LayarApp::markDown);
    m_lastAnswer = QDateTime::currentDateTime();

    const ConnectionSettings& c = m_config.connections;
    if (m_config.report.stops) {
        return;
    }
    m_poller =
        new LayarPoller(folder + QStringLiteral("/lib/libmariadb.so.3"), c, m_config.layar.tenants);
    m_config.connections.wipePassword();
    m_poller->moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, m_poller, &LayarPoller::start);
    connect(m_poller, &LayarPoller::calls, this, [this](const QList<CallFeed::NewCall>& calls) {
        m_relay.deliver(calls);
        emit callsArrived(calls);
    });
    connect(m_poller, &LayarPoller::waiting, this, [this](const QList<ZoneTenant>& tenants) {
        // The screen is laid out anew only when a count or a name changed.
        if (tenants == m_waiting) {
            return;
        }
        m_waiting = tenants;
        m_window.setWaiting(tenants);
    });
    connect(m_poller, &LayarPoller::polled, this, &LayarApp::answered);
    connect(m_poller, &LayarPoller::failed, this, &LayarApp::failed);
    m_down.start();
    // Deleted on its thread, after its last poll.
    connect(&m_thread, &QThread::finished, m_poller, &QObject::deleteLater);
    m_thread.start();
}

LayarApp::~LayarApp() {
    m_thread.quit();
    m_thread.wait();
}

void LayarApp::show(bool windowed) {
    if (windowed) {
        m_window.show();
    } else {
        showOnWholeScreen(m_window);
    }
}

void LayarApp::answered() {
    m_lastAnswer = QDateTime::currentDateTime();
    m_lastFailure.clear();
    m_window.setConnected(true);
    m_down.start();
}

void LayarApp::markDown() {
    m_window.setConnected(false, m_lastAnswer);
}

void LayarApp::failed(const QString& why) {
    if (why != m_lastFailure) {
        qCWarning(lcLayar, "The queue service did not answer: %s", qUtf8Printable(why));
        m_lastFailure = why;
    }
}
