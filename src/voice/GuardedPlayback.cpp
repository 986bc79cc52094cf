// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/GuardedPlayback.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Added to the clip's own length: a clip of three seconds is given up after five.
constexpr auto kSlack = std::chrono::seconds(2);

// Shared by the caller and the playing thread, which may outlive the caller's wait.
struct Run {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool played = false;
};

// The last clip given up, while its thread has not ended.
std::mutex g_lock;
// Null when no clip was given up; read and written under g_lock.
std::shared_ptr<Run> g_hung;

// Called by idle() with g_lock held, so the order is g_lock, then the run's lock. play() releases
// the run's lock before it takes g_lock, which keeps the two from waiting on each other.
bool ended(Run& run) {
    const std::lock_guard guard(run.lock);
    return run.done;
}

}  // namespace

namespace GuardedPlayback {

bool idle() {
    const std::lock_guard guard(g_lock);
    if (g_hung && ended(*g_hung)) {
        g_hung.reset();
    }
    return !g_hung;
}

Outcome play(SoundOutput::Clip clip) {
    if (!idle()) {
        return Outcome::Busy;
    }
    auto run = std::make_shared<Run>();
    auto sound = std::make_shared<const SoundOutput::Clip>(std::move(clip));
    const auto deadline = Clock::now() + sound->duration() + kSlack;
    std::thread player;
    try {
        // Captured by value: the thread's own shared pointers keep the run and the samples alive
        // after play() has returned Cut.
        player = std::thread([run, sound] {
            const bool played = SoundOutput::play(*sound);
            const std::lock_guard guard(run->lock);
            run->done = true;
            run->played = played;
            run->changed.notify_all();
        });
    } catch (const std::system_error&) {
        return Outcome::NoThread;
    }
    std::unique_lock guard(run->lock);
    // The predicate covers a clip that ends before the wait begins, and wake-ups without cause.
    const bool done = run->changed.wait_until(guard, deadline, [&] { return run->done; });
    const bool played = run->played;
    guard.unlock();
    if (done) {
        player.join();
        return played ? Outcome::Played : Outcome::Unplayable;
    }
    // A std::thread destroyed while joinable ends the program, so it is detached here and joined
    // above.
    player.detach();
    const std::lock_guard hung(g_lock);
    g_hung = run;
    return Outcome::Cut;
}

}  // namespace GuardedPlayback
