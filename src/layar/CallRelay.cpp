// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallRelay.h"

#include "layar/LayarWindow.h"
#include "voice/VoiceQueue.h"

CallRelay::CallRelay(LayarWindow& window, VoiceQueue* voice,
                     const QHash<qint64, QString>& spokenNames)
    : m_window(window), m_voice(voice), m_spokenNames(spokenNames) {}

void CallRelay::deliver(const QList<CallEvent>& rows, const QDateTime& now) {
    for (const CallFeed::NewCall& n : m_feed.take(rows, now)) {
        m_window.enqueueCall(n.call);
        if (n.fresh && m_voice != nullptr) {
            m_voice->announce({.letter = n.call.letter,
                               .number = n.call.number,
                               .counter = n.call.counter,
                               .spokenName = m_spokenNames.value(n.call.tenantId),
                               .recall = n.call.recall});
        }
    }
}
