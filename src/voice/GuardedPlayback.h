// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/services/SoundOutput.h"

// Playback that cannot hold its caller: the clip plays on a thread of its own, and a clip
// that has not finished after its length plus two seconds (a device or sound server that
// hangs, even inside a system call) is given up and its thread left to end by itself.
namespace GuardedPlayback {

enum class Outcome { Played, Cut };

// Returns when the clip has played, or when it is cut.
Outcome play(SoundOutput::Clip clip);

}  // namespace GuardedPlayback
