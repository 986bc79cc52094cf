// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "voice/CallSpeech.h"

namespace SoundOutput {
struct Clip;
}

enum class VoiceMode { On, ChimeOnly, Off };

// The hall's voice: calls are announced one at a time, in the order given, on a thread of the
// queue's own, through the ALSA default device. Nothing here waits for the sound. Each piece
// plays the fragment file of its name, read when it plays: the office's own recording from
// the office folder when there is a readable one, else the one shipped in the audio folder.
// A fragment that is missing or unreadable in both, and a piece with no fragment, is
// synthesised; a missing or unreadable chime plays a short beep.
class VoiceQueue : public QObject {
    Q_OBJECT
public:
    // officeAudioDir: the office's recordings, kept apart from the shipped ones so that an
    // upgrade, which replaces the audio folder, leaves them; empty for none.
    explicit VoiceQueue(QString audioDir, QString officeAudioDir = {}, QObject* parent = nullptr);
    // Waits for the clip that plays (its length plus two seconds at most); the rest of its
    // call and the calls still queued are dropped.
    ~VoiceQueue() override;
    VoiceQueue(const VoiceQueue&) = delete;
    VoiceQueue& operator=(const VoiceQueue&) = delete;

    // Queues the call and returns at once; the number identifies it in the signals.
    quint64 announce(const CallSpeech::Call& call);

    // Applies from the next call that starts: off plays nothing, chime-only the chime alone.
    void setMode(VoiceMode mode);
    VoiceMode mode() const { return m_mode; }
    // 0 (silent) to 100 (the files as they are), as a factor on the samples; clamped.
    void setVolume(int volume);
    int volume() const { return m_volume; }

    // Calls queued or being announced.
    int pending() const;

signals:
    // Emitted from the queue's thread; connect with the default (queued) connection.
    void started(quint64 id);
    void finished(quint64 id);
    // A piece whose playback hung and was given up after its length plus two seconds.
    void pieceCut(quint64 id, const QString& piece);

private:
    struct Job {
        quint64 id;
        CallSpeech::Call call;
    };

    void run();
    void say(const Job& job);
    SoundOutput::Clip clipFor(const CallSpeech::Piece& piece) const;

    const QString m_audioDir;
    const QString m_officeAudioDir;
    std::atomic<VoiceMode> m_mode{VoiceMode::On};
    std::atomic<int> m_volume{100};
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    quint64 m_nextId = 1;
    bool m_busy = false;
    std::thread m_worker;
};
