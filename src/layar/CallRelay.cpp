// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/CallRelay.h"

#include "layar/LayarWindow.h"
#include "voice/VoiceQueue.h"

// Splits each delivery between screen and voice. Calls that are not fresh are only listed; fresh
// ones go to the screen and, when there is a voice, are remembered under its ids until forget()
// takes them out.
CallRelay::CallRelay(LayarWindow& window, VoiceQueue* voice) : m_window(window), m_voice(voice) {}

void CallRelay::deliver(const QList<CallFeed::NewCall>& calls) {
    QList<VoiceQueue::Request> said;
    QList<CallEvent> saidCalls;
    for (const CallFeed::NewCall& n : calls) {
        if (!n.fresh) {
            m_window.listCall(n.call);
            continue;
        }
        m_window.enqueueCall(n.call);
        said << VoiceQueue::Request{{.letter = n.call.letter,
                                     .number = n.call.number,
                                     .loket = n.call.loket,
                                     .spokenName = m_window.tenantName(n.call.tenantId),
                                     .recall = n.call.recall},
                                    n.age};
        saidCalls << n.call;
    }
    // The screen has already been given every call here, so a missing voice costs only the sound.
    if (m_voice == nullptr || said.isEmpty()) {
        return;
    }
    // The calls of one poll wait together, so that the voice sees them all at once.
    const QList<quint64> ids = m_voice->announce(said);
    // Ids are matched to calls by position, so said and saidCalls must be filled in step.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        m_announced.insert(ids.at(i), saidCalls.at(i));
    }
}

std::optional<CallEvent> CallRelay::forget(quint64 voiceId) {
    const auto at = m_announced.constFind(voiceId);
    if (at == m_announced.constEnd()) {
        return std::nullopt;
    }
    // Copied before the erase, which ends the life of the entry the iterator points to.
    const CallEvent call = *at;
    m_announced.erase(at);
    return call;
}
