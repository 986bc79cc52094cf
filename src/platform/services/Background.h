// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/resource.h>

#include <future>
#include <utility>

// Runs work on a thread of its own at the lowest scheduling priority, so that it takes only
// the processor time the user-interface thread leaves over; the result comes through the
// future, whose destruction waits for the work.
template <typename Work>
auto startInBackground(Work work) {
    return std::async(std::launch::async, [work = std::move(work)]() mutable {
        // On Linux the nice value belongs to the calling thread alone.
        setpriority(PRIO_PROCESS, 0, 19);
        return work();
    });
}
