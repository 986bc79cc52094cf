// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of GUI programs on an X display (DISPLAY): from the moment a program is
// spawned to the moment its first top-level window is mapped, and to the first drawing
// into that window (X DAMAGE), with the program's resident memory half a second later.
//
//   startup_probe REPS NAME=PROGRAM [NAME=PROGRAM...]
//
// Each program runs once to warm the caches, then REPS times, the programs taking turns.
// A program runs in its own folder with its output dropped, and is ended with SIGTERM once
// its memory was read. Prints every run, the medians, and the first program's median over
// each other program's.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ProcessStats.h"

// Measures start-up by watching the root window's events on one X connection that stays open for
// the whole benchmark. main parses the name and path pairs and calls XSession::run for one program
// at a time; run spawns the child, follow turns the event stream into a Run, and end stops and
// reaps the child before the next one starts. Programs must not overlap, because follow takes the
// first ordinary window mapped on the display as the child's, without checking its owner. The
// figures of the counted runs gather in each Program, from which main prints medians and ratios.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The four vectors grow together, one entry per counted run, so equal indexes belong to the same
// run.
struct Program {
    std::string name;
    std::string path;
    std::vector<double> mappedMs, drawnMs, cpuMs, rssKiB;
};

struct Run {
    double mappedMs = 0;
    double drawnMs = 0;
    double cpuMs = 0;  // the program's user and system time when it first drew
    int width = 0;
    int height = 0;
    long rssKiB = 0;
};

// Stands in for Xlib's default handler, which ends the process on a protocol error. A window can
// vanish between its CreateNotify and a request that names it, and that must not stop the
// benchmark.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class XSession {
public:
    XSession() : m_dpy(XOpenDisplay(nullptr)) {
        if (m_dpy == nullptr) {
            throw std::runtime_error("cannot open the X display (DISPLAY)");
        }
        int errorBase = 0;
        if (!XDamageQueryExtension(m_dpy, &m_damageEvent, &errorBase)) {
            throw std::runtime_error("the X server has no DAMAGE extension");
        }
        XSetErrorHandler(ignoreXErrors);
        // Reports the creation and mapping of the root window's direct children, which is how
        // follow notices a new top-level window.
        XSelectInput(m_dpy, DefaultRootWindow(m_dpy), SubstructureNotifyMask);
        XSync(m_dpy, False);
    }
    ~XSession() { XCloseDisplay(m_dpy); }

    // Spawns the program and follows it until its window is drawn and its memory read.
    Run run(const std::string& path) {
        // A late event of the previous program would otherwise be taken for the new one's first
        // window.
        drain();
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        // The clock starts before the spawn, so process creation and loading count towards both
        // times.
        const auto start = Clock::now();
        const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            throw std::runtime_error("cannot start " + path);
        }
        Run result;
        try {
            follow(pid, start, result);
        } catch (...) {
            end(pid);
            throw;
        }
        end(pid);
        return result;
    }

private:
    void follow(pid_t pid, Clock::time_point start, Run& result) {
        const auto deadline = start + std::chrono::seconds(30);
        std::map<Window, Damage> damages;
        Window mapped = None;
        std::optional<Clock::time_point> drawn;
        while (!drawn) {
            XEvent ev;
            if (!next(ev, deadline, pid)) {
                throw std::runtime_error("no window drawn within 30 s");
            }
            // Taken before any further X request, so the round trip of XGetWindowAttributes does
            // not add to the measured time.
            const auto now = Clock::now();
            if (ev.type == CreateNotify && !ev.xcreatewindow.override_redirect) {
                // The watch is requested at creation rather than at mapping, so that it is in
                // place as early as possible before the first drawing.
                damages[ev.xcreatewindow.window] =
                    XDamageCreate(m_dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
                XFlush(m_dpy);
            } else if (ev.type == MapNotify && !ev.xmap.override_redirect && mapped == None) {
                mapped = ev.xmap.window;
                result.mappedMs = msBetween(start, now);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_dpy, mapped, &attributes)) {
                    result.width = attributes.width;
                    result.height = attributes.height;
                }
            } else if (ev.type == m_damageEvent + XDamageNotify) {
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                // Damage to another window, or to this one before its MapNotify was read, does not
                // count as the first drawing.
                if (d.drawable == mapped) {
                    drawn = now;
                    result.cpuMs = cpuMicroseconds(pid) / 1000.0;
                }
                // With XDamageReportNonEmpty an event comes only when the damage goes from empty
                // to non-empty. Unless it is emptied here, a window damaged before its mapping
                // would never report the drawing that follows.
                XDamageSubtract(m_dpy, d.damage, None, None);
            }
        }
        result.drawnMs = msBetween(start, *drawn);
        // Half a second for what follows the first frame, then the memory.
        XEvent ev;
        // The events themselves are dropped; the loop only lets time pass while next still notices
        // a program that ends. A first drawing at 180 ms puts the memory reading at about 680 ms.
        while (next(ev, *drawn + std::chrono::milliseconds(500), pid)) {
        }
        result.rssKiB = residentKiB(pid);
        for (const auto& [window, damage] : damages) {
            XDamageDestroy(m_dpy, damage);
        }
        XSync(m_dpy, False);
    }

    // The next X event before the deadline; false at the deadline. Throws when the
    // program has ended.
    bool next(XEvent& ev, Clock::time_point deadline, pid_t pid) {
        while (XPending(m_dpy) == 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                throw std::runtime_error("the program ended before its window was drawn");
            }
            const double left = msBetween(Clock::now(), deadline);
            if (left <= 0) {
                return false;
            }
            pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
            // Waits at most 50 ms at a time so that the waitpid above soon sees an ended program.
            // The added 1 rounds up: with 0.4 ms left it waits 1 ms instead of spinning on a zero
            // timeout.
            poll(&fd, 1, std::min(static_cast<int>(left) + 1, 50));
        }
        XNextEvent(m_dpy, &ev);
        return true;
    }

    // Allows 200 waits of 10 ms, about two seconds, for a clean exit before SIGKILL. The waitpid
    // calls also reap the child, so that no zombie stays behind between runs.
    static void end(pid_t pid) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return;
            }
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    void drain() {
        // XSync returns once the server has handled all earlier requests, so the events they
        // caused are already queued when the loop empties the queue.
        XSync(m_dpy, False);
        while (XPending(m_dpy) > 0) {
            XEvent ev;
            XNextEvent(m_dpy, &ev);
        }
    }

    Display* m_dpy;
    int m_damageEvent = 0;
};

// Sorts its own copy, leaving the caller's values in run order. The vector must not be empty,
// which main ensures by refusing a REPS below 1. For 210, 190, 200 and 240 the middle pair is 200
// and 210, giving 205.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for text that is not a number, so such a REPS ends in the usage message too.
    const int reps = argc >= 3 ? std::atoi(argv[1]) : 0;
    if (reps <= 0) {
        std::fprintf(stderr, "usage: startup_probe REPS NAME=PROGRAM [NAME=PROGRAM...]\n");
        return 2;
    }
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first equals sign splits the argument, so a path may contain further ones:
        // desk=/opt/a=b gives the name desk and the path /opt/a=b.
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || arg.find('/') == std::string::npos) {
            std::fprintf(stderr, "startup_probe: %s is not NAME=PATH\n", argv[i]);
            return 2;
        }
        programs.push_back({arg.substr(0, eq), arg.substr(eq + 1), {}, {}, {}, {}});
    }
    try {
        XSession display;
        // The warm-up results are dropped, so the medians cover only the counted rounds.
        for (Program& p : programs) {
            display.run(p.path);
        }
        // Taking turns within a round spreads a slow change in machine load over all programs
        // instead of letting it fall on one.
        for (int r = 0; r < reps; ++r) {
            for (Program& p : programs) {
                const Run run = display.run(p.path);
                std::printf(
                    "  %-8s run %2d: mapped %6.1f ms, drawn %6.1f ms (CPU %5.0f ms), %dx%d, "
                    "rss %ld KiB\n",
                    p.name.c_str(), r + 1, run.mappedMs, run.drawnMs, run.cpuMs, run.width,
                    run.height, run.rssKiB);
                p.mappedMs.push_back(run.mappedMs);
                p.drawnMs.push_back(run.drawnMs);
                p.cpuMs.push_back(run.cpuMs);
                p.rssKiB.push_back(static_cast<double>(run.rssKiB));
            }
        }
        for (const Program& p : programs) {
            std::printf(
                "RESULT startup %s mapped_ms=%.1f drawn_ms=%.1f cpu_ms=%.0f rss_kib=%.0f "
                "(median of %d)\n",
                p.name.c_str(), median(p.mappedMs), median(p.drawnMs), median(p.cpuMs),
                median(p.rssKiB), reps);
        }
        for (size_t i = 1; i < programs.size(); ++i) {
            // The verdict rests on the drawn time alone; the mapped ratio is only printed. Medians
            // of 240 and 200 ms give 1.20 and MET, 330 and 200 ms give 1.65 and MISSED.
            const double ratio = median(programs[0].drawnMs) / median(programs[i].drawnMs);
            std::printf("RESULT startup ratio %s/%s drawn=%.2f mapped=%.2f target=1.5 %s\n",
                        programs[0].name.c_str(), programs[i].name.c_str(), ratio,
                        median(programs[0].mappedMs) / median(programs[i].mappedMs),
                        ratio <= 1.5 ? "MET" : "MISSED");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_probe: %s\n", e.what());
        return 1;
    }
}
