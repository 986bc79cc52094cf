// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

#include "platform/services/SoundOutput.h"

// Speech made at run time by libespeak-ng's Indonesian voice, for what has no recorded
// fragment. It is shaped as the build shapes the fragments: the silence at both ends
// trimmed, the loudest sample at -3 dBFS, 50 ms of silence before and 100 ms after.
namespace Synthesizer {

// How the text is read: as plain text, or with espeak-ng's phoneme codes in [[ ]] (only for
// texts of our own, never for a configured one).
enum class Markup { None, Phonemes };

// Mono 16-bit speech at the voice's own rate, or nothing when the library cannot start, has
// no Indonesian voice, or the text says nothing. Safe from any thread (calls take turns).
std::optional<SoundOutput::Clip> speak(const QString& text, Markup markup = Markup::None);

}  // namespace Synthesizer
