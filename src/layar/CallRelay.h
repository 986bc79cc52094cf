// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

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

    // The voice says a call's tenant by the name the screen shows (LayarWindow::tenantName);
    // the fresh calls of one delivery are handed to it together.
    void deliver(const QList<CallFeed::NewCall>& calls);
    // The call the voice knows by the id, while it is not yet begun or skipped; it is
    // forgotten here.
    std::optional<CallEvent> forget(quint64 voiceId);

private:
    LayarWindow& m_window;
    VoiceQueue* m_voice;
    QHash<quint64, CallEvent> m_announced;
};
