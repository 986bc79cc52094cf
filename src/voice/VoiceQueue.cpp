// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/VoiceQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/services/SoundOutput.h"
#include "voice/GuardedPlayback.h"
#include "voice/Synthesizer.h"

using SoundOutput::Clip;

namespace {

// Larger than any fragment a person records (ten seconds of 48 kHz stereo is under 2 MiB).
constexpr off_t kLargestRecording = off_t{4} << 20;

// How long the worker sleeps at most while the voice does not work.
constexpr auto kWatch = std::chrono::milliseconds(500);

// The bounds of the short form's measured length: a device that plays nothing, or one cut
// after hanging, says nothing of how long the next will take.
constexpr std::chrono::milliseconds kShortLeast{1000};
constexpr std::chrono::milliseconds kShortMost{10000};

enum class Recording { Absent, Refused, Accepted };

// Whether the file is one the voice may read without blocking: opened without waiting for a
// writer, a regular file of a reasonable size with a WAV header. A FIFO, a device or a folder
// in its place is refused.
Recording check(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? Recording::Absent : Recording::Refused;
    }
    struct stat st {};
    char head[12] = {};
    const bool wav = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     st.st_size <= kLargestRecording &&
                     ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                     std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
    ::close(fd);
    return wav ? Recording::Accepted : Recording::Refused;
}

// A counter is its number and the tenant's name said with it.
bool sameCounter(const CallSpeech::Call& a, const CallSpeech::Call& b) {
    return a.loket == b.loket && a.spokenName == b.spokenName;
}

bool sameTicket(const CallSpeech::Call& a, const CallSpeech::Call& b) {
    return sameCounter(a, b) && a.letter == b.letter && a.number == b.number;
}

}  // namespace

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

QList<quint64> VoiceQueue::announce(const QList<Request>& calls) {
    QList<quint64> ids;
    QList<std::pair<quint64, Skip>> skipped;
    {
        const std::lock_guard guard(m_lock);
        const std::chrono::milliseconds limit = m_ageLimit;
        for (const Request& r : calls) {
            const quint64 id = m_nextId++;
            ids << id;
            const auto same = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) {
                return sameCounter(j.call, r.call);
            });
            if (same != m_jobs.end() && r.call.recall && sameTicket(same->call, r.call)) {
                skipped << std::pair{id, Skip::Repeated};
                continue;
            }
            if (same != m_jobs.end()) {
                skipped << std::pair{same->id, Skip::Replaced};
                m_jobs.erase(same);
            }
            const Clock::time_point made = Clock::now() - r.age;
            m_jobs.push_back(Job{id, r.call, made, made + limit});
        }
    }
    m_wake.notify_one();
    // Told from the event loop, once the caller knows the ids it was given.
    for (const auto& [id, why] : skipped) {
        QMetaObject::invokeMethod(
            this, [this, id, why] { emit notSpoken(id, why); }, Qt::QueuedConnection);
    }
    return ids;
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

std::deque<VoiceQueue::Job> VoiceQueue::takeExpired() {
    std::deque<Job> late;
    const auto now = Clock::now();
    std::erase_if(m_jobs, [&](const Job& j) {
        if (j.deadline >= now) {
            return false;
        }
        late.push_back(j);
        return true;
    });
    return late;
}

std::deque<VoiceQueue::Job> VoiceQueue::takeBehind() {
    std::deque<Job> behind;
    const auto now = Clock::now();
    while (m_jobs.size() > 1) {
        const Job& oldest = m_jobs.front();
        const auto half = (oldest.deadline - oldest.made) / 2;
        const auto newestStart = now + m_shortLength * static_cast<int>(m_jobs.size() - 1);
        if (now - oldest.made <= half || newestStart - m_jobs.back().made <= half) {
            break;
        }
        behind.push_back(oldest);
        m_jobs.pop_front();
    }
    return behind;
}

void VoiceQueue::run() {
    std::unique_lock guard(m_lock);
    while (true) {
        if (m_jobs.empty()) {
            m_burst = false;
        }
        m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop) {
            return;
        }
        const bool resting = !m_working && (Clock::now() < m_retryAt || !GuardedPlayback::idle());
        if (resting) {
            m_wake.wait_for(guard, kWatch, [this] { return m_stop.load(); });
        }
        if (const std::deque<Job> late = takeExpired(); !late.empty()) {
            guard.unlock();
            for (const Job& j : late) {
                emit notSpoken(j.id, Skip::TooLate);
            }
            guard.lock();
            continue;
        }
        if (!resting) {
            if (const std::deque<Job> behind = takeBehind(); !behind.empty()) {
                guard.unlock();
                for (const Job& j : behind) {
                    emit notSpoken(j.id, Skip::Behind);
                }
                guard.lock();
                continue;
            }
        }
        if (resting || m_jobs.empty()) {
            continue;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // A call that waited behind others, or that others wait behind, is said short; the
        // chime opens the burst, or the call in full.
        const bool shortForm = m_burst || !m_jobs.empty();
        const bool chime = !m_burst;
        m_burst = shortForm;
        m_busy = true;
        guard.unlock();
        emit started(job.id);
        const auto begun = Clock::now();
        say(job, shortForm, chime);
        if (shortForm && !chime && m_working) {
            // A hung device's cut is no measure of the voice; the estimate follows the last few.
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun);
            m_shortLength = (m_shortLength * 3 + std::clamp(took, kShortLeast, kShortMost)) / 4;
        }
        emit finished(job.id);
        guard.lock();
        m_busy = false;
    }
}

void VoiceQueue::say(const Job& job, bool shortForm, bool chime) {
    const VoiceMode mode = m_mode;
    if (mode == VoiceMode::Off) {
        return;
    }
    QList<CallSpeech::Piece> pieces;
    if (mode == VoiceMode::ChimeOnly) {
        pieces = CallSpeech::chimeOnly();
    } else {
        pieces =
            shortForm ? CallSpeech::shortPieces(job.call, chime) : CallSpeech::pieces(job.call);
    }
    for (const CallSpeech::Piece& piece : pieces) {
        if (m_stop) {
            return;
        }
        for (Clip& clip : clipsFor(piece)) {
            const int volume = m_volume;
            if (volume < 100) {
                for (int16_t& s : clip.samples) {
                    s = static_cast<int16_t>(std::lround(s * volume / 100.0));
                }
            }
            const GuardedPlayback::Outcome outcome = GuardedPlayback::play(std::move(clip));
            if (outcome == GuardedPlayback::Outcome::Unplayable) {
                continue;
            }
            if (outcome == GuardedPlayback::Outcome::Played) {
                if (!m_working) {
                    m_working = true;
                    emit working(true);
                }
                break;
            }
            if (outcome == GuardedPlayback::Outcome::Cut) {
                emit pieceCut(job.id, piece.describe());
            }
            // The rest of the call waits for a device that hangs or a thread that cannot be
            // made; the next call tries again after a pause.
            m_retryAt = Clock::now() + kRetry;
            if (m_working) {
                m_working = false;
                emit working(false);
            }
            return;
        }
    }
}

QList<Clip> VoiceQueue::clipsFor(const CallSpeech::Piece& piece) {
    QList<Clip> out;
    const auto add = [&out](std::optional<Clip> clip) {
        if (clip && !clip->samples.empty()) {
            out << std::move(*clip);
        }
    };
    if (!piece.fragment) {
        add(Synthesizer::speak(piece.text));
        return out;
    }
    for (const QString& dir : {m_officeAudioDir, m_audioDir}) {
        if (dir.isEmpty()) {
            continue;
        }
        const QString path = fragmentPath(dir, *piece.fragment);
        const Recording r = check(path);
        std::optional<Clip> recorded =
            r == Recording::Accepted ? SoundOutput::decode(path) : std::nullopt;
        if (r != Recording::Absent && !recorded && !m_refused.contains(path)) {
            m_refused.insert(path);
            emit refused(path);
        }
        add(std::move(recorded));
    }
    const FragmentSpec& spec = fragmentSpec(*piece.fragment);
    if (spec.kind == FragmentSpec::Kind::Tone) {
        add(SoundOutput::defaultClip());
    } else {
        add(Synthesizer::speak(QString::fromUtf8(spec.input), Synthesizer::Markup::Phonemes));
    }
    return out;
}
