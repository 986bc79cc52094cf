// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory of the desk over a working day. The real desk runs in this process: a
// shown, signed-in main window (on the platform QT_QPA_PLATFORM names) whose own queue
// timer checks the bench tenant's queue at a short interval. VmRSS is read after the
// sign-in and after every 1 000 checks; the baseline is the minimal Qt program's VmRSS
// once its window is drawn (min_window --rss, on the same platform).
//
//   desk_memory MIN_WINDOW [CHECKS [INTERVAL_MS]]      (defaults 10000 and 1)
//
// Needs BENCH_DB_DIR and the data of `hall_load fill`.

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "desk/TfMain.h"
#include "platform/services/Timer.h"
#include "support/BenchDesk.h"
#include "support/ProcessStats.h"
#include "support/WindowControl.h"

namespace {

constexpr int kStep = 1000;

long minimalProgramKiB(const QString& program) {
    QProcess p;
    p.start(program, {QStringLiteral("--rss")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        throw std::runtime_error("min_window --rss failed");
    }
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (!out.startsWith("rss_kib ")) {
        throw std::runtime_error("min_window --rss printed no figure");
    }
    return out.mid(8).toLong();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: desk_memory MIN_WINDOW [CHECKS [INTERVAL_MS]]\n");
        return 2;
    }
    const int checks = argc > 2 ? std::max(kStep, QByteArray(argv[2]).toInt()) : 10000;
    const int interval = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    try {
        const long minimal = minimalProgramKiB(QString::fromLocal8Bit(argv[1]));
        BenchDesk desk(BenchServer::fromEnvironment(), interval);
        desk.startAndSignIn();
        desk.silenceNextCue();
        const long signedIn = residentKiB();

        // Read right after the desk's own handler of the tick that made the count.
        TfMain& w = desk.window();
        std::map<int, long> after;
        Timer* poll = control<Timer>(w, "tmrQueue");
        QObject::connect(poll, &Timer::timeout, &app, [&] {
            if (w.state().CheckCounter % kStep == 0 && !after.contains(w.state().CheckCounter)) {
                after[w.state().CheckCounter] = residentKiB();
            }
            if (w.state().CheckCounter >= checks) {
                poll->setEnabled(false);
                QApplication::quit();
            }
        });
        app.exec();
        if (desk.boxCount() != 0) {
            throw std::runtime_error("the desk showed a box: " + desk.lastBox().toStdString());
        }
        if (desk.soundCount() != 0 || w.state().SisaAntrian != BenchOperator::kWaiting) {
            throw std::runtime_error("the bench queue changed while the desk checked it");
        }

        std::printf("Desk memory (VmRSS), a check every %d ms:\n", interval);
        std::printf("  minimal Qt program, window drawn  %7ld KiB\n", minimal);
        std::printf("  desk after sign-in                %7ld KiB\n", signedIn);
        long highest = signedIn;
        for (const auto& [count, kib] : after) {
            std::printf("  desk after %5d checks           %7ld KiB\n", count, kib);
            highest = std::max(highest, kib);
        }
        const long first = after.at(kStep);
        const long last = after.at(checks / kStep * kStep);
        const long growth = last - first;
        const int between = checks / kStep * kStep - kStep;
        const double ratio = static_cast<double>(highest) / static_cast<double>(minimal);
        std::printf("RESULT memory desk_kib=%ld minimal_kib=%ld ratio=%.2f target=1.5 %s\n",
                    highest, minimal, ratio, ratio <= 1.5 ? "MET" : "MISSED");
        // Noise: a page-granular heap moves by some hundred KiB; 1% of the size allows that.
        const bool flat = static_cast<double>(growth) <= 0.01 * static_cast<double>(first);
        std::printf(
            "RESULT memory growth %d->%d checks: %+ld KiB (%+.1f bytes a check) "
            "target=flat(<=1%%) %s\n",
            kStep, kStep + between, growth,
            between ? static_cast<double>(growth) * 1024.0 / between : 0.0,
            flat ? "MET" : "MISSED");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desk_memory: %s\n", e.what());
        return 1;
    }
}
