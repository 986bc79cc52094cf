// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Blocking WAV playback on the ALSA default device.
namespace SoundOutput {

// Plays the file and returns when the sound has finished. A file that cannot be decoded
// or played, or that holds more than ten seconds of sound, plays a short default sound
// instead; where nothing can be played at all the call returns at once. Never throws, never
// shows anything.
void playFile(const QString& path);

// Decoded sound: 16-bit samples, channels interleaved.
struct Clip {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    std::size_t frames() const {
        return channels <= 0 ? 0 : samples.size() / static_cast<std::size_t>(channels);
    }
    std::chrono::steady_clock::duration duration() const;
};

// The whole file, or nothing when it holds no sound libsndfile can read or more than ten
// seconds of it.
std::optional<Clip> decode(const QString& path);

// The short beep played in place of a sound that cannot be played.
const Clip& defaultClip();

// Plays the clip on the ALSA default device and returns when it has finished, or when the
// device lags more than two seconds behind it. False when the device would not take the clip's
// format; true otherwise, also when there is no device at all.
bool play(const Clip& clip);

// Tests observe every playback request through this; the sound still plays.
using Observer = std::function<void(const QString& path)>;
void setObserver(Observer observer);

}  // namespace SoundOutput
