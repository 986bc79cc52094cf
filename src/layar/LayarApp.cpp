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

// Builds the display from its folder and keeps screen, voice and polling thread in step. Settings
// are read first, since the window, the voice and the poller are set up from them. The poller then
// reports by signals: new calls go through the relay, waiting counts to the window, and each
// answer or failure updates the message band. Each answer also restarts the timer that otherwise
// marks the connection down.
Q_LOGGING_CATEGORY(lcLayar, "adminloket.layar", QtWarningMsg)

namespace {

VoiceMode voiceMode(const QString& setting) {
    if (setting == u"chime") {
        return VoiceMode::ChimeOnly;
    }
    // Any value other than "chime" and "off" leaves the full voice on.
    return setting == u"off" ? VoiceMode::Off : VoiceMode::On;
}

}  // namespace

LayarApp::Config LayarApp::readConfig(const QString& folder) {
    Config c;
    try {
        Provisioning::provision(folder, HallTrust::kConfigurationMode);
    } catch (const DeskError& e) {
        // A failed provisioning is only noted; reading goes on with whatever configuration the
        // folder holds.
        c.report.note(e.message());
    }
    HallTrust::checkConfiguration(folder, c.report);
    c.officeAudio = HallTrust::officeRecordings(folder, c.report);
    IniFile ini(folder + QStringLiteral("/config/configuration.ini"));
    c.connections = ConnectionSettings::read(ini);
    c.layar = LayarSettings::read(ini, c.report);
    for (const QString& problem : {c.connections.problem, c.connections.missingAccount}) {
        if (!problem.isEmpty()) {
            // A stop keeps the constructor from creating the poller, while the window still shows
            // the message.
            c.report.stop(problem);
        }
    }
    return c;
}

// The initialisers run in the order the members are declared: m_config must come before the window
// and voice that read it, and those two before the relay that refers to them.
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
    showMessages({});
    m_voice.setMode(voiceMode(m_config.layar.voice));
    m_voice.setVolume(m_config.layar.volume);
    m_voice.setAgeLimit(std::chrono::seconds(m_config.layar.voiceAgeLimit));
    connect(&m_voice, &VoiceQueue::notSpoken, this, &LayarApp::notSpoken);
    // A call that has begun can no longer be reported as not spoken, so its entry is dropped here.
    connect(&m_voice, &VoiceQueue::started, this, [this](quint64 id) { m_relay.forget(id); });
    connect(&m_voice, &VoiceQueue::working, this, [](bool working) {
        if (working) {
            qCWarning(lcLayar, "The voice plays again");
        } else {
            qCWarning(lcLayar,
                      "The voice does not work: the sound device hangs or no thread "
                      "could be made; it tries again every %lld s",
                      static_cast<long long>(VoiceQueue::kRetry.count()));
        }
    });
    connect(&m_voice, &VoiceQueue::pieceCut, this, [](quint64, const QString& piece) {
        qCWarning(lcLayar, "The sound device hung on \"%s\" and was given up",
                  qUtf8Printable(piece));
    });
    connect(&m_voice, &VoiceQueue::refused, this, [](const QString& path) {
        qCWarning(lcLayar,
                  "The recording %s is refused (not a regular WAV file of at most 4 MiB "
                  "that plays); the shipped one plays instead",
                  qUtf8Printable(path));
    });

    m_down.setSingleShot(true);
    m_down.setInterval(kDownAfterMs);
    connect(&m_down, &QTimer::timeout, this, &LayarApp::markDown);
    // Until the first answer, the time of starting stands in for the last one.
    m_lastAnswer = QDateTime::currentDateTime();

    const ConnectionSettings& c = m_config.connections;
    // Without a poller the down timer is not started either, so the screen shows the settings'
    // messages and no connection is marked lost.
    if (m_config.report.stops) {
        return;
    }
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_poller =
        new LayarPoller(folder + QStringLiteral("/lib/libmariadb.so.3"), c, m_config.layar.tenants);
    // Only after the poller has been constructed, as it takes its settings from here.
    m_config.connections.wipePassword();
    m_poller->moveToThread(&m_thread);
    // Polling begins on the worker thread, once its event loop is about to run. The poller's
    // signals come back queued to this object's thread, so the window is touched only there.
    connect(&m_thread, &QThread::started, m_poller, &LayarPoller::start);
    connect(m_poller, &LayarPoller::calls, this, [this](const QList<CallFeed::NewCall>& calls) {
        for (const CallFeed::NewCall& n : calls) {
            if (n.clockBehind) {
                qCWarning(lcLayar,
                          "Call %s at loket %s is stamped %s, behind calls seen before it: the "
                          "servers' clocks disagree",
                          qUtf8Printable(n.call.ticketText()), qUtf8Printable(n.call.loket),
                          qUtf8Printable(n.call.calledAt.toString(Qt::ISODateWithMs)));
            }
        }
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
    // Started before the thread, so that a first poll that hangs is marked down too.
    m_down.start();
    // Deleted on its thread, after its last poll.
    connect(&m_thread, &QThread::finished, m_poller, &QObject::deleteLater);
    m_thread.start();
}

LayarApp::~LayarApp() {
    // The wait must end before the members go, since the poller's thread is one of them. On a
    // thread never started both calls return at once.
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
    // Forgetting the failure lets the same one be logged again if it returns after this answer.
    m_lastFailure.clear();
    showMessages({});
    m_window.setConnected(true);
    // Restarts the full kDownAfterMs: answers 300 ms apart keep the timer from ever running out.
    m_down.start();
}

// The timer is single-shot, so this runs once per silence; the next answer sets the connection up
// again and restarts it.
void LayarApp::markDown() {
    m_window.setConnected(false, m_lastAnswer);
}

void LayarApp::notSpoken(quint64 id, VoiceQueue::Skip why) {
    // Taking the entry out gives the call's details for the log and ends its tracking; an id no
    // longer known is passed over silently.
    const std::optional<CallEvent> call = m_relay.forget(id);
    if (!call) {
        return;
    }
    const char* reason = "";
    switch (why) {
        case VoiceQueue::Skip::Replaced:
            reason = "a newer call from the same loket came while it waited";
            break;
        case VoiceQueue::Skip::Repeated:
            reason = "its first call was still waiting to be said";
            break;
        case VoiceQueue::Skip::TooLate:
            reason = "it could not begin within the voice's age limit";
            break;
        case VoiceQueue::Skip::Behind:
            reason = "the voice was too far behind, and newer calls were said instead";
            break;
    }
    qCWarning(lcLayar, "Call %s at loket %s (%s) was not announced: %s",
              qUtf8Printable(call->ticketText()), qUtf8Printable(call->loket),
              qUtf8Printable(call->calledAt.toString(Qt::ISODateWithMs)), reason);
}

void LayarApp::failed(const QString& why, const QString& fault) {
    // Retries that fail for the same reason log one line, not one per attempt. The connection is
    // not marked down here: that is left to the timer, so a single failed poll followed by a quick
    // answer does not show.
    if (why != m_lastFailure) {
        qCWarning(lcLayar, "The queue service did not answer: %s", qUtf8Printable(why));
        m_lastFailure = why;
    }
    showMessages(fault);
}

void LayarApp::showMessages(const QString& fault) {
    // What only the administrator can mend stands with the settings' messages, in their band.
    QStringList messages = m_config.report.messages;
    if (!fault.isEmpty()) {
        messages.append(fault);
    }
    m_window.showSettingsError(messages.join(QLatin1Char('\n')));
}
