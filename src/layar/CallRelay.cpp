// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallRelay.h"

#include "layar/LayarWindow.h"
#include "voice/VoiceQueue.h"

CallRelay::CallRelay(LayarWindow& window, VoiceQueue* voice) : m_window(window), m_voice(voice) {}

void CallRelay::deliver(const QList<CallFeed::NewCall>& calls) {
    for (const CallFeed::NewCall& n : calls) {
        if (!n.fresh) {
            m_window.listCall(n.call);
            continue;
        }
        m_window.enqueueCall(n.call);
        if (m_voice != nullptr) {
            m_voice->announce({.letter = n.call.letter,
                               .number = n.call.number,
                               .loket = n.call.loket,
                               .spokenName = m_window.tenantName(n.call.tenantId),
                               .recall = n.call.recall});
        }
    }
}
