// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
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
// queue's own, through the ALSA default device. Nothing here waits for the sound.
//
// What waits is kept true to the hall: a newer call from a counter (its number and spoken
// name) replaces that counter's call still waiting; a recall of the ticket that still waits
// adds nothing; a call not begun within the age limit of its making is not said. While two or
// more calls wait each is said in the short form, the chime once at the start of the burst.
// When the voice falls so far behind that the calls waiting could not all begin within half
// the age limit even said short, the oldest past that half give way to the newer ones: the
// calls said are heard while they still matter, and as many are said as before.
//
// Each piece plays the fragment file of its name, read when it plays: the office's own
// recording from the office folder when it is a regular WAV file of at most 4 MiB that the
// device takes, else the one shipped in the audio folder. A fragment that is missing or
// refused in both, and a piece with no fragment, is synthesised; a chime, a short beep.
//
// A clip the device hangs on is given up (pieceCut), the rest of its call dropped, and the
// voice counts as not working (working(false)): calls wait, and age, until the hung clip has
// ended and a pause has passed; then the next call tries again.
class VoiceQueue : public QObject {
    Q_OBJECT
public:
    enum class Skip {
        Replaced,  // a newer call from the same counter came
        Repeated,  // a recall of a ticket whose call still waited
        TooLate,   // not begun within the age limit
        Behind,    // older than half the limit while the calls behind it could not all begin
                   // within that half, even said short: it gave way to them
    };
    Q_ENUM(Skip)

    static constexpr auto kRetry = std::chrono::seconds(5);

    // officeAudioDir: the office's recordings, kept apart from the shipped ones so that an
    // upgrade, which replaces the audio folder, leaves them; empty for none.
    explicit VoiceQueue(QString audioDir, QString officeAudioDir = {}, QObject* parent = nullptr);
    // Waits for the clip that plays (its length plus two seconds at most); the rest of its
    // call and the calls still queued are dropped.
    ~VoiceQueue() override;
    VoiceQueue(const VoiceQueue&) = delete;
    VoiceQueue& operator=(const VoiceQueue&) = delete;

    struct Request {
        CallSpeech::Call call;
        std::chrono::milliseconds age{0};  // how old it already is, by the clock that stamped it
    };
    // Queues the calls together, in the order given, and returns at once; the numbers identify
    // them in the signals.
    QList<quint64> announce(const QList<Request>& calls);
    quint64 announce(const CallSpeech::Call& call,
                     std::chrono::milliseconds age = std::chrono::milliseconds(0)) {
        return announce(QList<Request>{{call, age}}).constFirst();
    }

    // Applies from the next call that starts: off plays nothing, chime-only the chime alone.
    void setMode(VoiceMode mode);
    VoiceMode mode() const { return m_mode; }
    // 0 (silent) to 100 (the files as they are), as a factor on the samples; clamped.
    void setVolume(int volume);
    int volume() const { return m_volume; }
    // A call not begun this long after it was made is not said; applies to calls queued after.
    void setAgeLimit(std::chrono::milliseconds limit) { m_ageLimit = limit; }

    // Calls queued or being announced.
    int pending() const;

signals:
    // Emitted from the queue's thread (notSpoken for Replaced and Repeated from the event loop
    // of the queue's owner, after announce() returned); connect with the default connection.
    void started(quint64 id);
    void finished(quint64 id);
    void notSpoken(quint64 id, VoiceQueue::Skip why);
    // A piece whose playback hung and was given up after its length plus two seconds.
    void pieceCut(quint64 id, const QString& piece);
    // The voice stopped working (a clip hung, no thread could be made) or works again.
    void working(bool working);
    // A recording in the voice's folders that is refused (not a regular WAV file of a
    // reasonable size, or one that does not decode); once for each file.
    void refused(const QString& path);

private:
    using Clock = std::chrono::steady_clock;

    struct Job {
        quint64 id;
        CallSpeech::Call call;
        Clock::time_point made;
        Clock::time_point deadline;
    };
    void run();
    std::deque<Job> takeExpired();
    std::deque<Job> takeBehind();
    void say(const Job& job, bool shortForm, bool chime);
    // What may play for the piece, best first: each is tried until the device takes one.
    QList<SoundOutput::Clip> clipsFor(const CallSpeech::Piece& piece);

    const QString m_audioDir;
    const QString m_officeAudioDir;
    std::atomic<VoiceMode> m_mode{VoiceMode::On};
    std::atomic<int> m_volume{100};
    std::atomic<std::chrono::milliseconds> m_ageLimit{std::chrono::seconds(60)};
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    quint64 m_nextId = 1;
    bool m_busy = false;
    // Worker only: in a burst of short forms; the voice works; when it may try again.
    bool m_burst = false;
    // Worker only: how long a short announcement takes, as the last ones took.
    std::chrono::milliseconds m_shortLength{5000};
    bool m_working = true;
    Clock::time_point m_retryAt;
    QSet<QString> m_refused;
    std::thread m_worker;
};
