// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "layar/CallFeed.h"

class LayarWindow;
class VoiceQueue;

// From the feed's new calls to the screen and the voice, in the order the calls were made:
// a fresh call takes its turn in the latest-call place and is announced; an old one (made
// while the display could not read, or before it started) is listed silently.
class CallRelay {
public:
    // The voice may be null (no sound).
    CallRelay(LayarWindow& window, VoiceQueue* voice);

    void deliver(const QList<CallFeed::NewCall>& calls);
    // The tenants' names as the voice says them after the counter, by tenant id; a zone of
    // one tenant needs none.
    void setSpokenNames(const QHash<QString, QString>& names) { m_spokenNames = names; }

private:
    LayarWindow& m_window;
    VoiceQueue* m_voice;
    QHash<QString, QString> m_spokenNames;
};
