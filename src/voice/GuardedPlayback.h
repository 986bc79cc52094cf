// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/services/SoundOutput.h"

// Playback that cannot hold its caller: the clip plays on a thread of its own, and a clip
// that has not finished after its length plus two seconds (a device or sound server that
// hangs, even inside a system call) is given up and its thread left to end by itself. While
// such a thread still hangs no other is started, so a device that never returns holds one
// thread, not one for every clip.
namespace GuardedPlayback {

enum class Outcome {
    Played,
    Cut,         // given up after its length plus two seconds
    Unplayable,  // the device would not take the clip's format
    Busy,        // a clip given up before still holds the device; nothing was started
    NoThread,    // the system would not make a thread; nothing was started
};

// Returns when the clip has played, or when it is cut; at once when nothing is started.
Outcome play(SoundOutput::Clip clip);

// No clip given up before still holds the device.
bool idle();

}  // namespace GuardedPlayback
