// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/VoiceQueue.h"

#include <algorithm>
#include <cmath>

#include "platform/services/SoundOutput.h"
#include "voice/GuardedPlayback.h"
#include "voice/Synthesizer.h"

using SoundOutput::Clip;

VoiceQueue::VoiceQueue(QString audioDir, QString officeAudioDir, QObject* parent)
    : QObject(parent),
      m_audioDir(std::move(audioDir)),
      m_officeAudioDir(std::move(officeAudioDir)),
      m_worker([this] { run(); }) {}

VoiceQueue::~VoiceQueue() {
    {
        const std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

quint64 VoiceQueue::announce(const CallSpeech::Call& call) {
    quint64 id = 0;
    {
        const std::lock_guard guard(m_lock);
        id = m_nextId++;
        m_jobs.push_back(Job{id, call});
    }
    m_wake.notify_one();
    return id;
}

void VoiceQueue::setMode(VoiceMode mode) {
    m_mode = mode;
}

void VoiceQueue::setVolume(int volume) {
    m_volume = std::clamp(volume, 0, 100);
}

int VoiceQueue::pending() const {
    const std::lock_guard guard(m_lock);
    return static_cast<int>(m_jobs.size()) + (m_busy ? 1 : 0);
}

void VoiceQueue::run() {
    std::unique_lock guard(m_lock);
    while (true) {
        m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop) {
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        guard.unlock();
        emit started(job.id);
        say(job);
        emit finished(job.id);
        guard.lock();
        m_busy = false;
    }
}

void VoiceQueue::say(const Job& job) {
    const VoiceMode mode = m_mode;
    if (mode == VoiceMode::Off) {
        return;
    }
    const QList<CallSpeech::Piece> pieces =
        mode == VoiceMode::On ? CallSpeech::pieces(job.call) : CallSpeech::chimeOnly();
    for (const CallSpeech::Piece& piece : pieces) {
        if (m_stop) {
            return;
        }
        Clip clip = clipFor(piece);
        if (clip.samples.empty()) {
            continue;
        }
        const int volume = m_volume;
        if (volume < 100) {
            for (int16_t& s : clip.samples) {
                s = static_cast<int16_t>(std::lround(s * volume / 100.0));
            }
        }
        if (GuardedPlayback::play(std::move(clip)) == GuardedPlayback::Outcome::Cut) {
            emit pieceCut(job.id, piece.describe());
        }
    }
}

Clip VoiceQueue::clipFor(const CallSpeech::Piece& piece) const {
    if (!piece.fragment) {
        return Synthesizer::speak(piece.text).value_or(Clip{});
    }
    for (const QString& dir : {m_officeAudioDir, m_audioDir}) {
        if (dir.isEmpty()) {
            continue;
        }
        if (auto recorded = SoundOutput::decode(fragmentPath(dir, *piece.fragment))) {
            return std::move(*recorded);
        }
    }
    const FragmentSpec& spec = fragmentSpec(*piece.fragment);
    if (spec.kind == FragmentSpec::Kind::Tone) {
        return SoundOutput::defaultClip();
    }
    return Synthesizer::speak(QString::fromUtf8(spec.input), Synthesizer::Markup::Phonemes)
        .value_or(Clip{});
}
