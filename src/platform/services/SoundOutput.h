// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Blocking WAV playback on the ALSA default device.
namespace SoundOutput {

// Plays the file and returns when the sound has finished. A file that cannot be decoded
// or played, or that holds more than ten seconds of sound, plays a short default sound
// instead; where nothing can be played at all the call returns at once. Never throws, never
// shows anything.
void playFile(const QString& path);

// Tests observe every playback request through this; the sound still plays.
using Observer = std::function<void(const QString& path)>;
void setObserver(Observer observer);

}  // namespace SoundOutput
