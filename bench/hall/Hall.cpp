// SPDX-License-Identifier: GPL-3.0-or-later
#include "hall/Hall.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <latch>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "hall/Fill.h"
#include "support/Client.h"
#include "support/ProcessStats.h"

namespace {

using Clock = std::chrono::steady_clock;

// Desk numbers start at 0 and wrap after kTenants, so desk 0 is T001, desk 199 is T200 and desk
// 200 is T001 again. The three-digit form has to match the ids fillHall inserts.
std::string tenantOf(int desk) {
    char id[8];
    std::snprintf(id, sizeof id, "T%03d", desk % kTenants + 1);
    return id;
}

// The division comes first, so the counter changes only after a full round of tenants: desks 0 to
// 199 sit at counter 1, 200 to 399 at counter 2, 400 to 599 at counter 3. Desk 450 is T051,
// counter 3. From desk 600 on, tenant and counter pairs repeat.
std::string loketOf(int desk) {
    return std::to_string(desk / kTenants % kLoketsPerTenant + 1);
}

// The first error of a phase, and how many there were.
class Errors {
public:
    // Called from many threads at once. The count is read before it is raised, so only the first
    // error's text is stored and later ones just add to the count.
    void add(const std::exception& e) {
        std::lock_guard lock(m_mutex);
        if (m_count++ == 0) {
            m_first = e.what();
        }
    }
    // Neither getter takes the lock, and first() hands out a reference, so they are for use after
    // the adding threads have been joined, as both callers do.
    long count() const { return m_count; }
    const std::string& first() const { return m_first; }

private:
    std::mutex m_mutex;
    long m_count = 0;
    std::string m_first;
};

// CPU time used so far, in microseconds, by this process (every thread) and by the server.
struct CpuTimes {
    double client = 0;
    double server = 0;

    // A running total, so a single reading means little: callers take one before and one after a
    // run and use the difference.
    static CpuTimes now(int serverPid) { return {cpuMicroseconds(), cpuMicroseconds(serverPid)}; }
};

// What one tightLoop run yields. measureLatency also builds one with just the error fields filled,
// so that it can share reportErrors.
struct LoopResult {
    double perSecond = 0;
    long errors = 0;
    std::string firstError;
    CpuTimes perOp;  // CPU an operation, in microseconds
};

// `threads` threads run `op` on a fresh desk connection each, as fast as they can, for
// `seconds`; operations that end after the deadline do not count.
template <typename Op>
LoopResult tightLoop(const BenchServer& server, int threads, double seconds, Op op) {
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    Errors errors;
    // One more than the workers: the measuring thread arrives too, so the clock starts only when
    // every worker exists and is ready to connect.
    std::latch ready(threads + 1);
    std::vector<BenchServer> desks;
    for (int t = 0; t < threads; ++t) {
        // Filled completely before the first thread starts, because the workers read this vector
        // by reference and growing it could move its elements.
        desks.push_back(server.forDesk(t));
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            ready.arrive_and_wait();
            long mine = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                try {
                    // The connection lives inside the try block, so it is gone again before the
                    // deadline test below: a counted operation includes connecting and closing.
                    Connection c = connectDesk(desks[t]);
                    op(c.get(), t);
                } catch (const std::exception& e) {
                    errors.add(e);
                    // A failed operation is recorded but not counted, and the worker tries again
                    // at once until the stop flag is set.
                    continue;
                }
                // Read again because the deadline may have passed during the operation. Relaxed
                // order is enough, as the flag publishes no other data.
                if (!stop.load(std::memory_order_relaxed)) {
                    ++mine;
                }
            }
            // Each worker counts locally and adds its total once, which keeps the threads from
            // contending for one atomic inside the measured loop.
            done += mine;
        });
    }
    ready.arrive_and_wait();
    const auto start = Clock::now();
    const CpuTimes cpuBefore = CpuTimes::now(server.pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    // Taken before the joins: the operations still finishing are not counted, so the time they
    // need must not lower the rate either.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& th : pool) {
        th.join();
    }
    // Read after the joins, so it also holds the CPU of failed operations and of those that ended
    // after the deadline.
    const CpuTimes cpuAfter = CpuTimes::now(server.pid);
    // At least 1, so that a run in which nothing succeeded does not divide by zero.
    const double ops = std::max(1.0, static_cast<double>(done));
    return {
        static_cast<double>(done) / elapsed,
        errors.count(),
        errors.first(),
        {(cpuAfter.client - cpuBefore.client) / ops, (cpuAfter.server - cpuBefore.server) / ops}};
}

// Prints only when there were errors. The true or false result is what the measure functions pass
// on towards the exit code.
bool reportErrors(const char* what, const LoopResult& r) {
    if (r.errors == 0) {
        return true;
    }
    std::printf("  %s: %ld errors, the first: %s\n", what, r.errors, r.firstError.c_str());
    return false;
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    // Ranks count from 1: for 60 values p99 gives ceil(59.4) = 60, the largest, and for 5 values
    // p50 gives ceil(2.5) = 3, the middle one. The clamp keeps a rank of 0 (p = 0) from wrapping
    // below the first index.
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * sorted.size()));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Sorts the caller's vector in place. measureLatency depends on this when it calls percentile on
// the same vector afterwards.
void printLatencies(const char* what, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-7s %7zu  p50 %6.2f ms  p90 %6.2f ms  p99 %6.2f ms  max %7.2f ms\n", what,
                ms.size(), percentile(ms, 50), percentile(ms, 90), percentile(ms, 99),
                ms.empty() ? 0.0 : ms.back());
}

// Today's queues whose antrian_hari figures differ from a count of antrian.
constexpr const char* kStaleQueues =
    "SELECT COUNT(*) FROM (SELECT t.tenant_id,"
    " (SELECT COUNT(*) FROM antrian w WHERE w.tenant_id = t.tenant_id"
    "   AND w.ar_tanggal = CURDATE() AND w.ar_status = 'waiting') AS sisa,"
    " (SELECT r.ar_id FROM antrian r WHERE r.tenant_id = t.tenant_id"
    "   AND r.ar_tanggal = CURDATE() AND r.ar_status = 'waiting'"
    "   ORDER BY r.ar_nomorurut LIMIT 1) AS siap,"
    " (SELECT c.ar_nomorurut FROM antrian c WHERE c.tenant_id = t.tenant_id"
    "   AND c.ar_tanggal = CURDATE() AND c.ar_status = 'called'"
    "   ORDER BY c.called_at DESC, c.ar_nomorurut DESC LIMIT 1) AS terakhir"
    " FROM tenant t) x"
    " LEFT JOIN antrian_hari h ON h.tenant_id = x.tenant_id AND h.ar_tanggal = CURDATE()"
    " WHERE COALESCE(h.sisa_antrian, 0) <> x.sisa OR NOT (h.siap_id <=> x.siap)"
    " OR NOT (h.terakhir_nomor <=> x.terakhir)";

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

bool measureThroughput(const BenchServer& server, const std::vector<int>& deskCounts,
                       double seconds) {
    bool ok = true;
    // Warms the server's thread cache and the buffer pool before the first figure.
    tightLoop(server, deskCounts.front(), 2.0, [](MYSQL* m, int t) { checkHex(m, tenantOf(t)); });
    std::printf("Throughput, %.0f s per loop (connect, one statement, close; a connection each):\n",
                seconds);
    // The four loops of a desk count run one after another, each joining its threads before it
    // returns, so they never compete with each other for the server.
    for (int desks : deskCounts) {
        const LoopResult floor =
            tightLoop(server, desks, seconds, [](MYSQL* m, int) { selectOne(m); });
        // What any call costs on a fresh connection: the procedure found and run.
        const LoopResult callFloorLoop =
            tightLoop(server, desks, seconds, [](MYSQL* m, int t) { callFloor(m, tenantOf(t)); });
        // The check as the desk sends it, then the same call as a prepared statement, for
        // comparison only.
        const LoopResult check = tightLoop(server, desks, seconds, [](MYSQL* m, int t) {
            // A check without a row is thrown as an error, so that tightLoop reports it instead of
            // counting a check that found nothing.
            if (!checkHex(m, tenantOf(t)).found) {
                throw std::runtime_error("a hall queue is empty");
            }
        });
        const LoopResult bound = tightLoop(server, desks, seconds, [](MYSQL* m, int t) {
            if (!checkBound(m, tenantOf(t)).found) {
                throw std::runtime_error("a hall queue is empty");
            }
        });
        // With a floor of 10000/s and 6500 checks/s the share is 0.65, which meets the target.
        const double share = check.perSecond / floor.perSecond;
        const bool met = share >= 0.60;
        // Connecting and calling a procedure are on both sides here, so what is missing from 1.0
        // is mainly the cost of the check's own body.
        const double callShare = check.perSecond / callFloorLoop.perSecond;
        const bool callMet = callShare >= 0.80;
        std::printf(
            "  %3d desks: floor %6.0f/s (CPU an op: server %4.0f us, load tool %4.0f us), "
            "check %6.0f/s (server %4.0f us, load tool %4.0f us); prepared-statement check "
            "%6.0f/s (server %4.0f us), share %.2f\n",
            desks, floor.perSecond, floor.perOp.server, floor.perOp.client, check.perSecond,
            check.perOp.server, check.perOp.client, bound.perSecond, bound.perOp.server,
            bound.perSecond / floor.perSecond);
        std::printf(
            "RESULT throughput desks=%d floor_per_s=%.0f check_per_s=%.0f share=%.2f "
            "target=0.60 %s\n",
            desks, floor.perSecond, check.perSecond, share, met ? "MET" : "MISSED");
        std::printf(
            "  %3d desks: call floor %6.0f/s (CPU an op: server %4.0f us, load tool %4.0f "
            "us), share of the check %.2f\n",
            desks, callFloorLoop.perSecond, callFloorLoop.perOp.server, callFloorLoop.perOp.client,
            callShare);
        std::printf(
            "RESULT throughput_call desks=%d call_floor_per_s=%.0f check_per_s=%.0f share=%.2f "
            "target=0.80 %s\n",
            desks, callFloorLoop.perSecond, check.perSecond, callShare, callMet ? "MET" : "MISSED");
        // The && stops at the first loop with errors, so one error line at most is printed per
        // desk count. ok stands last so that a failure at an earlier desk count does not suppress
        // this one's report.
        ok = reportErrors("floor", floor) && reportErrors("call floor", callFloorLoop) &&
             reportErrors("check", check) && reportErrors("prepared-statement check", bound) && ok;
    }
    return ok;
}

bool measureLatency(const BenchServer& server, int desks, double seconds, int callEvery) {
    const auto period = std::chrono::microseconds(1000000);
    // One inner vector per desk, with the outer ones sized up front: each thread appends only to
    // its own, so no lock is needed.
    std::vector<std::vector<double>> checkMs(desks), callMs(desks);
    std::atomic<long> skipped{0};
    Errors errors;
    std::latch ready(desks + 1);
    // A plain variable shared with all threads: it is written before the main thread arrives at
    // the latch and read only after the wait, and the latch orders the two.
    Clock::time_point start;
    // Desks start at unrelated moments: each polls at its own point of the second, drawn
    // at random (the same draw every run).
    std::vector<std::chrono::microseconds> phases(desks);
    std::mt19937 random(20240601);
    std::uniform_int_distribution<long> within(0, 999999);
    for (auto& phase : phases) {
        phase = std::chrono::microseconds(within(random));
    }
    std::vector<std::thread> pool;
    for (int d = 0; d < desks; ++d) {
        pool.emplace_back([&, d] {
            const BenchServer desk = server.forDesk(d);
            const QString tenant = QString::fromStdString(tenantOf(d));
            const QString loket = QString::fromStdString(loketOf(d));
            const std::unique_ptr<QueueConnection> client = deskClient(desk);
            ready.arrive_and_wait();
            // Must come after the latch, since start has no value before it.
            const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(seconds));
            auto next = start + phases[d];
            for (long tick = 0;; ++tick) {
                // Sleeps until a fixed point in time, not for a fixed length, so the duration of a
                // check does not push later polls back.
                std::this_thread::sleep_until(next);
                // Tests the due time, not the present: with 60 seconds and no merged polls each
                // desk makes exactly 60 polls, whatever its phase.
                if (next >= end) {
                    break;
                }
                try {
                    auto t0 = Clock::now();
                    const std::optional<QueueState> r =
                        QueueOperation(client->client())->check(tenant);
                    // A check that throws never gets here, so failures show up as errors and not
                    // as latencies.
                    checkMs[d].push_back(msSince(t0));
                    // Adding d spreads the calls over the desks: with callEvery 10, desk 0 calls
                    // on ticks 0 and 10, desk 3 on ticks 7 and 17. Without a state from the check
                    // there is no ticket to call.
                    if (r && (tick + d) % callEvery == 0) {
                        t0 = Clock::now();
                        QueueOperation(client->client())->call(r->readyId, loket);
                        callMs[d].push_back(msSince(t0));
                    }
                } catch (const std::exception& e) {
                    errors.add(e);
                }
                // A poll that falls due while the last one still runs is merged into it,
                // as the desk's timer does.
                next += period;
                // A poll due at 5.2 s that ends at 7.5 s passes over those of 6.2 and 7.2 s, adds
                // 2 to skipped and goes on at 8.2 s, so the desk keeps its phase.
                for (const auto now = Clock::now(); next < now; next += period) {
                    ++skipped;
                }
            }
        });
    }
    // All threads exist before the first poll; the first poll is a second away.
    start = Clock::now() + std::chrono::seconds(1);
    ready.arrive_and_wait();
    // Waits out the lead second so that creating threads and clients is not in the CPU figures.
    std::this_thread::sleep_until(start);
    const CpuTimes cpuBefore = CpuTimes::now(server.pid);
    for (auto& th : pool) {
        th.join();
    }
    const CpuTimes cpuAfter = CpuTimes::now(server.pid);
    // Wall time up to the last join, the same span as the CPU readings. The percentages are of one
    // core, so 90 s of CPU in 60 s prints as 150%.
    const double wallUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    std::vector<double> checks, calls;
    for (int d = 0; d < desks; ++d) {
        checks.insert(checks.end(), checkMs[d].begin(), checkMs[d].end());
        calls.insert(calls.end(), callMs[d].begin(), callMs[d].end());
    }
    std::printf("Latency, %d desks polling once a second for %.0f s (a call every %d polls):\n",
                desks, seconds, callEvery);
    printLatencies("checks", checks);
    printLatencies("calls", calls);
    std::printf("  polls merged into a late one: %ld\n", skipped.load());
    std::printf("  CPU busy: server %.0f%%, load tool %.0f%% (of one core)\n",
                100.0 * (cpuAfter.server - cpuBefore.server) / wallUs,
                100.0 * (cpuAfter.client - cpuBefore.client) / wallUs);
    const double p99 = percentile(checks, 99);
    const bool met = p99 <= 20.0;
    std::printf("RESULT latency desks=%d p50_ms=%.2f p99_ms=%.2f target=20 %s\n", desks,
                percentile(checks, 50), p99, met ? "MET" : "MISSED");
    LoopResult r{0, errors.count(), errors.first(), {}};
    // The checks read antrian_hari, which triggers keep; after a minute of concurrent
    // calls it must still agree with a recount of antrian.
    Connection root = connectRoot(server);
    // The value comes back as text, hence the comparison with "0" below. It is read after all
    // desks have been joined, so no call of this run is still changing the queues.
    const std::string stale = sqlValue(root.get(), kStaleQueues);
    std::printf("  queues whose antrian_hari row differs from a recount: %s\n", stale.c_str());
    return reportErrors("latency", r) && stale == "0";
}
