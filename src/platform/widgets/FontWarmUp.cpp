// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include "platform/services/Background.h"

// Runs fontconfig's FcInit in the background and holds its future until destruction.
FontWarmUp::FontWarmUp() : m_done(startInBackground([] { FcInit(); })) {}

FontWarmUp::~FontWarmUp() {
    m_done.wait();
}
