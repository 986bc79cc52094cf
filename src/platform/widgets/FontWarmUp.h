// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <future>

// Loads the system's font configuration on a thread of its own, so that it overlaps the
// start of the application object instead of delaying the first text the window measures.
// The toolkit's font database reads the same configuration. Waits for the thread when
// destroyed.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::future<void> m_done;
};
