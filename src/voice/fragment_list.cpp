// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the voice's fragments for the build to render, one a line:
//   NAME <tab> tone|speech <tab> what espeak-ng reads
#include <cstdio>

#include "voice/Fragments.h"

int main() {
    for (const FragmentSpec& f : fragmentTable()) {
        const char* kind = f.kind == FragmentSpec::Kind::Tone ? "tone" : "speech";
        std::printf("%s\t%s\t%s\n", f.name, kind, f.input);
    }
    return 0;
}
