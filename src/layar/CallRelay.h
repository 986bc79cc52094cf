// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>

#include "layar/CallEvent.h"
#include "layar/CallFeed.h"

class LayarWindow;
class VoiceQueue;

// From the rows of each poll to the screen and the voice: every new call goes to the screen's
// queue, and the fresh ones to the voice, both in the order the calls were made.
class CallRelay {
public:
    // The voice may be null (no sound).
    CallRelay(LayarWindow& window, VoiceQueue* voice,
              const QHash<qint64, QString>& spokenNames = {});

    void deliver(const QList<CallEvent>& rows, const QDateTime& now);
    const CallFeed& feed() const { return m_feed; }

private:
    CallFeed m_feed;
    LayarWindow& m_window;
    VoiceQueue* m_voice;
    QHash<qint64, QString> m_spokenNames;
};
