// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one queue check, as Google Benchmark measures it, in one run: the floor
// (plain Connector/C doing the same work in two forms that keep values data: a prepared
// statement and a hex-literal text query) beside the desk's own check path.
//
// Every iteration is one whole check: connect over TCP to 127.0.0.1, call
// admloket_notyetcalled_cek for the bench tenant, read the row, close. The desk iteration
// is TfMain::btnCheckClick() of a real, shown, signed-in main window (offscreen platform
// unless QT_QPA_PLATFORM says otherwise), configuration file re-read included, followed by
// the event processing it causes.
//
// Needs BENCH_DB_DIR and the data of `hall_load fill`; with BENCH_TLS_CA every connection
// (floors and desk) uses TLS verified against that CA file. Google Benchmark flags apply.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "desk/TfMain.h"
#include "support/BenchDesk.h"
#include "support/Client.h"

namespace {

constexpr const char* kBound = "floor_bound_execute_direct";
constexpr const char* kHex = "floor_hex_text_query";
constexpr const char* kDesk = "desk_btnCheckClick";

// Prints as the console reporter does and keeps the median of each benchmark's
// repetitions, real and CPU time, in microseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Median {
        double real = 0;
        double cpu = 0;
    };

    // Plain text, no colours: the output goes into logs.
    MedianReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed = true;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                       run.GetAdjustedCPUTime()};
            }
        }
    }

    std::map<std::string, Median> medians;
    bool failed = false;
};

template <typename Check>
void floorCheck(benchmark::State& state, const BenchServer& server, Check check) {
    const std::string tenant = BenchOperator::kTenant;
    for (auto _ : state) {
        Connection c = connectDesk(server);
        const CheckResult r = check(c.get(), tenant);
        c.close();
        if (r.waiting != BenchOperator::kWaiting) {
            state.SkipWithError("the bench queue changed under the benchmark");
            break;
        }
    }
}

void deskCheck(benchmark::State& state, BenchDesk& desk) {
    TfMain& w = desk.window();
    const int boxes = desk.boxCount();
    const int sounds = desk.soundCount();
    for (auto _ : state) {
        w.btnCheckClick();
        // Whatever the check left to the event loop (painting that was only scheduled)
        // belongs to its cost too.
        QCoreApplication::processEvents();
    }
    if (desk.boxCount() != boxes) {
        state.SkipWithError(("the desk showed a box: " + desk.lastBox().toStdString()).c_str());
    } else if (desk.soundCount() != sounds || w.state().SisaAntrian != BenchOperator::kWaiting) {
        state.SkipWithError("the desk saw the bench queue change");
    }
}

// Google Benchmark's own flags, with this benchmark's defaults in front so that flags
// given on the command line win.
std::vector<char*> withDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=1";
    std::vector<char*> args{argv[0], repetitions, interleave, minTime};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::vector<char*> args = withDefaults(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 2;
    }

    try {
        const BenchServer server = BenchServer::fromEnvironment();
        // A timer interval of an hour: no tick of its own comes during the run.
        BenchDesk desk(server, 3600 * 1000);
        desk.startAndSignIn();
        desk.silenceNextCue();
        desk.window().btnCheckClick();

        auto common = [](benchmark::internal::Benchmark* b) {
            b->UseRealTime()->Unit(benchmark::kMicrosecond);
        };
        common(benchmark::RegisterBenchmark(
            kBound, [&](benchmark::State& s) { floorCheck(s, server, checkBound); }));
        common(benchmark::RegisterBenchmark(
            kHex, [&](benchmark::State& s) { floorCheck(s, server, checkHex); }));
        common(
            benchmark::RegisterBenchmark(kDesk, [&](benchmark::State& s) { deskCheck(s, desk); }));

        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        if (reporter.failed || reporter.medians.size() != 3) {
            std::fprintf(stderr, "check_bench: a benchmark failed or did not report a median\n");
            return 1;
        }

        const auto& m = reporter.medians;
        const bool boundFaster = m.at(kBound).real <= m.at(kHex).real;
        const auto& floor = m.at(boundFaster ? kBound : kHex);
        const auto& d = m.at(kDesk);
        const double ratio = d.real / floor.real;
        std::printf(
            "\nOne check, median of the repetitions (wall time; client CPU in brackets):\n");
        std::printf("  floor, bound (execute_direct)  %8.1f us  (%6.1f us CPU)\n",
                    m.at(kBound).real, m.at(kBound).cpu);
        std::printf("  floor, hex literal text query  %8.1f us  (%6.1f us CPU)\n", m.at(kHex).real,
                    m.at(kHex).cpu);
        std::printf("  floor (a) = %s\n", boundFaster ? "bound" : "hex");
        std::printf("  desk (b), btnCheckClick        %8.1f us  (%6.1f us CPU)\n", d.real, d.cpu);
        std::printf("RESULT check%s floor_us=%.1f desk_us=%.1f ratio=%.3f target=1.15 %s\n",
                    server.tlsCa.empty() ? "" : "_tls", floor.real, d.real, ratio,
                    ratio <= 1.15 ? "MET" : "MISSED");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "check_bench: %s\n", e.what());
        return 1;
    }
}
