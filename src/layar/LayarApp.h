// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include "layar/CallRelay.h"
#include "layar/LayarSettings.h"
#include "layar/LayarWindow.h"
#include "queue/ConnectionSettings.h"
#include "settings/SectionReader.h"
#include "voice/VoiceQueue.h"

class LayarPoller;

// The hall display as a whole, from its folder: config/configuration.ini (made from
// config-default/ on first start), audio/, image/ and lib/ (the client library). It reads the
// settings once, shows the screen, and wires the poller's thread to the screen and the voice.
// A bad or missing setting is shown on the screen with its file and key, below the calls;
// the display polls unless a setting it cannot work without (the zone, the server, the
// account) is missing or bad. When no poll has been answered for about a
// second, the screen marks the connection down, with the time of the last answer.
class LayarApp : public QObject {
    Q_OBJECT
public:
    static constexpr int kDownAfterMs = 1000;

    explicit LayarApp(const QString& folder, QObject* parent = nullptr);
    // Stops the poller's thread (a poll under way ends first) and the voice.
    ~LayarApp() override;

    void show(bool windowed);

    LayarWindow& window() { return m_window; }
    VoiceQueue& voice() { return m_voice; }
    const QStringList& settingsErrors() const { return m_config.report.messages; }
    bool polling() const { return m_poller != nullptr; }

signals:
    // The new calls of one poll, after they went to the screen and the voice.
    void callsArrived(const QList<CallFeed::NewCall>& calls);

private:
    // What the configuration says, read once, and what is wrong in it.
    struct Config {
        SettingsReport report;
        LayarSettings layar;
        ConnectionSettings connections;
        QString officeAudio;  // the office's recordings, empty when they may not be trusted
    };
    static Config readConfig(const QString& folder);

    void answered();
    void markDown();
    void failed(const QString& why, const QString& fault);
    void showMessages(const QString& fault);
    void notSpoken(quint64 id, VoiceQueue::Skip why);

    Config m_config;
    LayarWindow m_window;
    VoiceQueue m_voice;
    CallRelay m_relay;
    QThread m_thread;
    LayarPoller* m_poller = nullptr;
    QTimer m_down;
    QList<ZoneTenant> m_waiting;
    QDateTime m_lastAnswer;
    QString m_lastFailure;
};
