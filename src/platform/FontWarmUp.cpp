/*
 * Runs fontconfig's FcInit in the background; destruction blocks until it has finished.
 */
#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include "platform/Background.h"

FontWarmUp::FontWarmUp() : m_done(startInBackground([] { FcInit(); })) {}

FontWarmUp::~FontWarmUp() {
    m_done.wait();
}
