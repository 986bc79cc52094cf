// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

#include "platform/services/SoundOutput.h"

// Playback that cannot hold its caller: the clip plays on a thread of its own, and a clip
// that has not finished after its length plus two seconds (a device or sound server that
// hangs, even inside a system call) is given up and its thread left to end by itself.
namespace GuardedPlayback {

enum class Outcome { Played, Cut, Stopped };

// Returns when the clip has played, when it is cut, or soon after stop becomes true.
Outcome play(SoundOutput::Clip clip, const std::atomic<bool>& stop);

}  // namespace GuardedPlayback
