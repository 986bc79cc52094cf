// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/Synthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

using SoundOutput::Clip;

// As scripts/make-voice: the speed, and the level below which an end counts as silence.
constexpr int kWordsPerMinute = 140;
constexpr int kSilence = 164;     // 0.5 % of full scale
constexpr double kPeak = 0.7079;  // -3 dBFS
constexpr int kLeadMs = 50;
constexpr int kTailMs = 100;

// Held by speak() for the whole synthesis, as espeak-ng keeps one voice and one callback for the
// process.
std::mutex g_lock;

// espeak-ng hands over the speech in chunks, each appended to the vector speak() passed as user
// data. The last call has a null `wav` and adds nothing; returning 0 lets the synthesis go on.
int collect(short* wav, int count, espeak_EVENT* events) {
    if (wav != nullptr && count > 0 && events != nullptr) {
        auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
        out->insert(out->end(), wav, wav + count);
    }
    return 0;
}

// The voice's sample rate once the library is ready, or 0.
int start() {
    // Runs once, under speak()'s lock. A failure is kept as 0 and not tried again while the
    // program runs.
    static const int rate = [] {
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (r <= 0 || espeak_SetVoiceByName("id") != EE_OK) {
            return 0;
        }
        espeak_SetSynthCallback(collect);
        espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
        return r;
    }();
    return rate;
}

void shape(Clip& clip) {
    auto& s = clip.samples;
    const auto loud = [](int16_t v) { return std::abs(int{v}) >= kSilence; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    // base() of the reverse iterator is one past the last loud sample, so the range includes that
    // sample. With no loud sample, `first` is the end and `last` the beginning, and the clip is
    // emptied.
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    if (first >= last) {
        s.clear();
        return;
    }
    std::vector<int16_t> out(static_cast<std::size_t>(clip.rate * kLeadMs / 1000), 0);
    int peak = 1;
    std::for_each(first, last, [&](int16_t v) { peak = std::max(peak, std::abs(int{v})); });
    // With a peak of 8000 the gain is about 2.9 and the loudest sample becomes 23196. No sample
    // exceeds the peak, so the scaled values fit 16 bits.
    const double gain = kPeak * 32767 / peak;
    std::transform(first, last, std::back_inserter(out),
                   [gain](int16_t v) { return static_cast<int16_t>(std::lround(v * gain)); });
    out.resize(out.size() + static_cast<std::size_t>(clip.rate * kTailMs / 1000), 0);
    s = std::move(out);
}

}  // namespace

namespace Synthesizer {

std::optional<Clip> speak(const QString& text, Markup markup) {
    const QByteArray utf8 = text.toUtf8();
    const std::lock_guard lock(g_lock);
    const int rate = start();
    if (rate <= 0 || utf8.trimmed().isEmpty()) {
        return {};
    }
    Clip clip{rate, 1, {}};
    const unsigned flags =
        espeakCHARS_UTF8 | (markup == Markup::Phonemes ? unsigned{espeakPHONEMES} : 0U);
    // The size counts the terminating zero. In synchronous mode the call returns after collect()
    // has received everything, so the samples are complete when shape() trims them.
    if (espeak_Synth(utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1, 0, POS_CHARACTER,
                     0, flags, nullptr, &clip.samples) != EE_OK) {
        return {};
    }
    shape(clip);
    if (clip.samples.empty()) {
        return {};
    }
    return clip;
}

}  // namespace Synthesizer
