// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/GuardedPlayback.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSlack = std::chrono::seconds(2);

// Shared by the caller and the playing thread, which may outlive the caller's wait.
struct Run {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};

}  // namespace

namespace GuardedPlayback {

Outcome play(SoundOutput::Clip clip) {
    auto run = std::make_shared<Run>();
    auto sound = std::make_shared<const SoundOutput::Clip>(std::move(clip));
    const auto deadline = Clock::now() + sound->duration() + kSlack;
    std::thread player([run, sound] {
        SoundOutput::play(*sound);
        const std::lock_guard guard(run->lock);
        run->done = true;
        run->changed.notify_all();
    });
    std::unique_lock guard(run->lock);
    const bool done = run->changed.wait_until(guard, deadline, [&] { return run->done; });
    guard.unlock();
    if (done) {
        player.join();
        return Outcome::Played;
    }
    player.detach();
    return Outcome::Cut;
}

}  // namespace GuardedPlayback
