// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

    // The voice says a call's tenant by the name the screen shows (LayarWindow::tenantName).
    void deliver(const QList<CallFeed::NewCall>& calls);

private:
    LayarWindow& m_window;
    VoiceQueue* m_voice;
};
