// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/SoundOutput.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <QFile>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

SoundOutput::Observer g_observer;

using SoundOutput::Clip;

// The most a sound file may decode to, whatever its header claims: ten seconds, and no more
// samples (all channels counted) than ten seconds of 48 kHz stereo. A longer file plays the
// short default sound instead, so a cue never holds the desk for long or fills its memory.
constexpr int kLongestSeconds = 10;
constexpr sf_count_t kMostSamples = sf_count_t{kLongestSeconds} * 48000 * 2;
// How long a device may lag behind the sound before playback is cut off.
constexpr auto kDeviceSlack = std::chrono::seconds(2);

// The whole file as 16-bit samples, or nothing when it holds no sound libsndfile can read
// or decodes to more than the cap allows.
std::optional<Clip> decodeFile(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    Clip sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    bool fits = false;
    if (sound.rate > 0 && sound.channels > 0) {
        const sf_count_t cap =
            std::min(sf_count_t{kLongestSeconds} * sound.rate, kMostSamples / sound.channels);
        // One frame beyond the cap tells a sound that fits from one that does not; the
        // buffer grows with what is really read, never with what the header announces.
        const sf_count_t limit = cap + 1;
        constexpr sf_count_t kChunk = 4096;
        sf_count_t frames = 0;
        while (frames < limit) {
            const sf_count_t want = std::min(kChunk, limit - frames);
            sound.samples.resize(static_cast<size_t>((frames + want) * sound.channels));
            const sf_count_t read =
                sf_readf_short(file, sound.samples.data() + frames * sound.channels, want);
            if (read <= 0) {
                break;
            }
            frames += read;
        }
        sound.samples.resize(static_cast<size_t>(frames * sound.channels));
        fits = frames <= cap;
    }
    sf_close(file);
    if (!fits || sound.samples.empty()) {
        return {};
    }
    return sound;
}

// A short 880 Hz beep, faded in and out so that it does not click.
const Clip& beep() {
    static const Clip beep = [] {
        Clip sound;
        sound.rate = 22050;
        sound.channels = 1;
        const int frames = sound.rate * 150 / 1000;
        const int fade = sound.rate * 5 / 1000;
        sound.samples.resize(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::min(
                {1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
            const double wave = std::sin(2 * std::numbers::pi * 880 * i / sound.rate);
            sound.samples[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::lround(12000 * envelope * wave));
        }
        return sound;
    }();
    return beep;
}

enum class Result { Played, NoDevice, Unplayable };

class Pcm {
public:
    Pcm() {
        // Non-blocking, so that a stalled device cannot hold the desk beyond our deadlines.
        if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            m_pcm = nullptr;
        }
    }
    ~Pcm() {
        if (m_pcm != nullptr) {
            snd_pcm_close(m_pcm);
        }
    }
    Pcm(const Pcm&) = delete;
    Pcm& operator=(const Pcm&) = delete;

    snd_pcm_t* get() const { return m_pcm; }

private:
    snd_pcm_t* m_pcm = nullptr;
};

// Writes every frame, recovering from under-runs, until done or the deadline passes.
void write(snd_pcm_t* pcm, const Clip& sound, Clock::time_point deadline) {
    snd_pcm_uframes_t written = 0;
    while (written < sound.frames() && Clock::now() < deadline) {
        const snd_pcm_sframes_t n = snd_pcm_writei(
            pcm, sound.samples.data() + written * sound.channels, sound.frames() - written);
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, 100);
        } else if (n < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
                return;
            }
        } else {
            written += static_cast<snd_pcm_uframes_t>(n);
        }
    }
}

// Lets the device play out what it holds, until the deadline at most.
void drain(snd_pcm_t* pcm, Clock::time_point deadline) {
    if (snd_pcm_drain(pcm) == -EAGAIN) {
        while (snd_pcm_state(pcm) == SND_PCM_STATE_DRAINING && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    snd_pcm_drop(pcm);
}

Result playOnDevice(const Clip& sound) {
    Pcm pcm;
    if (pcm.get() == nullptr) {
        return Result::NoDevice;
    }
    constexpr unsigned kLatencyMicroseconds = 100000;
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.rate),
                           1, kLatencyMicroseconds) < 0) {
        return Result::Unplayable;
    }
    const auto start = Clock::now();
    const auto deadline = start + sound.duration() + kDeviceSlack;
    write(pcm.get(), sound, deadline);
    drain(pcm.get(), deadline);
    // A device that takes the samples faster than real time (a file, a null sink) still
    // takes as long as the sound, so that cues played one after another stay apart.
    std::this_thread::sleep_until(start + sound.duration());
    return Result::Played;
}

void silenceAlsaMessages(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

namespace SoundOutput {

void playFile(const QString& path) {
    if (g_observer) {
        g_observer(path);
    }
    if (const std::optional<Clip> sound = decode(path)) {
        if (play(*sound)) {
            return;
        }
    }
    play(defaultClip());
}

Clock::duration Clip::duration() const {
    if (rate <= 0) {
        return {};
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames()) / rate));
}

std::optional<Clip> decode(const QString& path) {
    return decodeFile(path);
}

const Clip& defaultClip() {
    return beep();
}

bool play(const Clip& clip) {
    // ALSA reports a missing device on stderr by itself; the desk stays quiet instead.
    [[maybe_unused]] static const int quiet = snd_lib_error_set_handler(silenceAlsaMessages);
    return playOnDevice(clip) != Result::Unplayable;
}

void setObserver(Observer observer) {
    g_observer = std::move(observer);
}

}  // namespace SoundOutput
