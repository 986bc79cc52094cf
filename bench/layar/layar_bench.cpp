// SPDX-License-Identifier: GPL-3.0-or-later
// The hall display's figures: from a call's commit to the screen and to the first sample of
// its chime, a hall of 100 counters at peak on one display (no call lost or doubled; how far
// the voice falls behind, from the real clips' lengths), the program's idle CPU and the
// server's CPU per display, and the resident memory over a simulated day.
//
//   layar_bench [calls] [hall_seconds] [idle_seconds]   (defaults 100 60 20)
//
// Needs BENCH_DB_DIR (scripts/testdb) with the queue service loaded. The sound goes into a
// capture of this program's own (ALSA's file plugin), never to a speaker.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "layar/CallRelay.h"
#include "layar/LayarApp.h"
#include "platform/services/SoundOutput.h"
#include "support/Client.h"
#include "support/ProcessStats.h"
#include "voice/CallSpeech.h"

namespace {

using Clock = std::chrono::steady_clock;
const QString kDir = QStringLiteral(LAYAR_BUILD_DIR);
const char* const kUser = "bench-layar";
const char* const kPassword = "Bench-Layar-1";
const char* const kTenants[] = {"LYBA", "LYBB"};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

qint64 realtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Two tenants with 5000 tickets each, no calls; the display's account, shared.
void prepare(const BenchServer& server) {
    Connection root = connectRoot(server);
    for (const char* t : kTenants) {
        const std::string id = t;
        runSql(root.get(), "DELETE FROM antrian_panggil WHERE tenant_id = '" + id +
                               "'; DELETE FROM antrian WHERE tenant_id = '" + id +
                               "'; DELETE FROM tenant WHERE tenant_id = '" + id + "'");
        runSql(root.get(), "INSERT INTO tenant (tenant_id, tenant_nama, tenant_huruf) VALUES ('" +
                               id + "', 'Layanan " + id + "', '" + id.substr(3) + "')");
        runSql(root.get(), "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) SELECT '" +
                               id + "', CURDATE(), seq FROM seq_1_to_5000");
    }
    runSql(root.get(),
           std::string("CREATE USER IF NOT EXISTS '") + kUser + "'@'%' IDENTIFIED BY '" +
               kPassword + "'; GRANT EXECUTE ON PROCEDURE antrian.layar_panggilan TO '" + kUser +
               "'@'%'; GRANT EXECUTE ON PROCEDURE antrian.layar_tunggu TO '" + kUser +
               "'@'%'; INSERT IGNORE INTO desk_account_tenant VALUES ('" + kUser + "', '')");
}

// The tickets of a tenant, by number: their ar_id.
std::vector<std::string> tickets(const BenchServer& server, const char* tenant) {
    Connection root = connectRoot(server);
    std::vector<std::string> out(5001);
    MYSQL* m = root.get();
    const std::string q =
        std::string("SELECT ar_nomorurut, ar_id FROM antrian WHERE tenant_id = '") + tenant +
        "' AND ar_tanggal = CURDATE()";
    mysql_real_query(m, q.c_str(), q.size());
    MYSQL_RES* res = mysql_store_result(m);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        out[std::stoul(row[0])] = row[1];
    }
    mysql_free_result(res);
    return out;
}

// A display folder: the configuration for the bench server, the built audio and library.
class Folder {
public:
    explicit Folder(const BenchServer& server) {
        QDir d(m_dir.path());
        d.mkpath(QStringLiteral("config"));
        QFile::link(kDir + "/lib", d.filePath("lib"));
        QFile::link(kDir + "/audio", d.filePath("audio"));
        QFile::copy(kDir + "/layarantrian", d.filePath("layarantrian"));
        QFile f(d.filePath("config/configuration.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[connections]\nserver=127.0.0.1\nport=%1\nuser=%2\npassword=%3\n"
                               "database=antrian\n[layar]\ntenant=%4,%5\noffice=BENCH\n")
                    .arg(server.port)
                    .arg(kUser, kPassword, kTenants[0], kTenants[1])
                    .toUtf8());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// ALSA's default device for this process: every clip into a script that notes when it was
// opened (system clock, ns) and how many bytes it got.
class Capture {
public:
    Capture() {
        const QString script = m_dir.filePath("capture.sh");
        QFile s(script);
        s.open(QIODevice::WriteOnly);
        s.write(QStringLiteral("#!/bin/sh\nstart=$(date +%s%N)\nbytes=$(cat | wc -c)\n"
                               "echo \"$start $bytes\" >> '%1/clips'\n")
                    .arg(m_dir.path())
                    .toUtf8());
        s.close();
        s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
        QFile c(m_dir.filePath("asound.conf"));
        c.open(QIODevice::WriteOnly);
        c.write(QStringLiteral("pcm.!default {\n type file\n slave.pcm { type null }\n"
                               " file \"|%1\"\n format \"wav\"\n}\n")
                    .arg(script)
                    .toUtf8());
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(c.fileName()));
    }
    // The opening times of every clip so far.
    std::vector<qint64> opened() const {
        std::vector<qint64> out;
        QFile f(m_dir.filePath("clips"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    out.push_back(line.split(' ').value(0).toLongLong());
                }
            }
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
};

// Commits calls from a thread of their own, as desks would; records when each returned.
class Desks {
public:
    struct Made {
        std::string ticket;
        Clock::time_point committed;
        qint64 committedNs;
    };

    Desks(const BenchServer& server) : m_server(server) {
        for (const char* t : kTenants) {
            m_tickets.push_back(tickets(server, t));
        }
    }

    // `count` calls over `threads` desks, each waiting `gap()` before its next call.
    template <typename Gap>
    void run(int count, int threads, Gap gap) {
        std::vector<std::thread> desks;
        for (int t = 0; t < threads; ++t) {
            desks.emplace_back([this, t, threads, count, gap] {
                auto client = deskClient(m_server);
                std::mt19937 rng(static_cast<unsigned>(t + 1));
                for (int i = t; i < count; i += threads) {
                    std::this_thread::sleep_for(gap(rng));
                    const int n = m_next++;
                    const std::string& ticket = m_tickets[n % 2][n / 2 + 1];
                    const QString loket = QString::number(1 + n % 100);
                    {
                        QueueOperation op(client->client());
                        op->call(QString::fromStdString(ticket), loket);
                    }
                    const std::lock_guard g(m_lock);
                    m_made.push_back({ticket, Clock::now(), realtimeNs()});
                }
            });
        }
        for (std::thread& d : desks) {
            d.join();
        }
    }
    std::vector<Made> made() {
        const std::lock_guard g(m_lock);
        return m_made;
    }
    void clear() {
        const std::lock_guard g(m_lock);
        m_made.clear();
    }

private:
    BenchServer m_server;
    std::vector<std::vector<std::string>> m_tickets;
    std::atomic<int> m_next{0};
    std::mutex m_lock;
    std::vector<Made> m_made;
};

// Runs the desks on a thread while the event loop turns, until they are done.
template <typename Run>
void whileDesksRun(Run run) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        run();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    t.join();
}

void settle(int msToWait) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < msToWait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Seconds of sound of each piece, from the built fragment files (synthesised pieces count 0).
double seconds(const QList<CallSpeech::Piece>& pieces, std::map<QString, double>& cache) {
    double s = 0;
    for (const CallSpeech::Piece& p : pieces) {
        const QString name = p.describe();
        if (!cache.contains(name)) {
            const auto clip =
                p.fragment ? SoundOutput::decode(kDir + "/audio/" + name + ".wav") : std::nullopt;
            cache[name] = clip ? std::chrono::duration<double>(clip->duration()).count() : 0;
        }
        s += cache[name];
    }
    return s;
}

double callSeconds(const CallSpeech::Call& call, std::map<QString, double>& cache) {
    return seconds(CallSpeech::pieces(call), cache);
}

// The voice's queue as VoiceQueue keeps it, on the clips' lengths: one call at a time, a newer
// call from a counter replaces its call waiting, a call not begun within the age limit is not
// said, the oldest past half the limit give way while the calls behind could not all begin
// within that half said short, and while calls wait each is said short, one chime for the
// burst.
struct VoiceRun {
    std::vector<double> lag;  // of the calls said
    int made = 0;
    int full = 0;
    int replaced = 0;
    int tooLate = 0;
    int behind = 0;
};

VoiceRun simulateVoice(double perMinute, int counters, double ageLimit,
                       std::map<QString, double>& cache) {
    struct Waiting {
        double at;
        CallSpeech::Call call;
    };
    std::mt19937 arrivals(11);
    std::exponential_distribution<double> next(perMinute / 60.0);
    std::mt19937 pick(5);
    VoiceRun run;
    std::deque<Waiting> queue;
    double t = next(arrivals);
    double free = 0;
    double shortLength = 5;
    bool burst = false;
    while (t < 1800 || !queue.empty()) {
        if (!queue.empty() && (t >= 1800 || free <= t)) {
            const double now = free;
            std::erase_if(queue, [&](const Waiting& w) {
                const bool late = now - w.at > ageLimit;
                run.tooLate += late ? 1 : 0;
                return late;
            });
            while (queue.size() > 1 && now - queue.front().at > ageLimit / 2 &&
                   now + shortLength * static_cast<double>(queue.size() - 1) - queue.back().at >
                       ageLimit / 2) {
                queue.pop_front();
                ++run.behind;
            }
            if (queue.empty()) {
                continue;
            }
            const Waiting w = queue.front();
            queue.pop_front();
            const bool shortForm = burst || !queue.empty();
            const bool chime = !burst;
            burst = shortForm;
            run.lag.push_back(now - w.at);
            run.full += shortForm ? 0 : 1;
            const double length = shortForm ? seconds(CallSpeech::shortPieces(w.call, chime), cache)
                                            : callSeconds(w.call, cache);
            if (shortForm && !chime) {
                shortLength = (shortLength * 3 + std::clamp(length, 1.0, 10.0)) / 4;
            }
            free = now + length;
            continue;
        }
        if (queue.empty() && free <= t) {
            burst = false;
            free = t;
        }
        const CallSpeech::Call call{QStringLiteral("A"), 1 + static_cast<int>(pick() % 600),
                                    QString::number(1 + pick() % counters), QString(), false};
        ++run.made;
        const auto same = std::find_if(queue.begin(), queue.end(), [&](const Waiting& w) {
            return w.call.loket == call.loket;
        });
        if (same != queue.end()) {
            ++run.replaced;
            queue.erase(same);
        }
        queue.push_back({t, call});
        t += next(arrivals);
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    Capture capture;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int calls = argc > 1 ? std::atoi(argv[1]) : 100;
    const int hallSeconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 20;
    const int screenSeconds = argc > 4 ? std::atoi(argv[4]) : 120;
    const BenchServer server = BenchServer::fromEnvironment();
    prepare(server);
    Desks desks(server);
    Folder folder(server);

    // 1. Commit to screen: one call at a time, 150 to 650 ms apart, no hold.
    {
        LayarApp layar(folder.path());
        layar.voice().setMode(VoiceMode::Off);
        layar.window().setHoldMs(0);
        layar.show(true);
        std::map<std::string, Clock::time_point> arrived;
        QObject::connect(&layar, &LayarApp::callsArrived, [&](const QList<CallFeed::NewCall>& c) {
            for (const auto& n : c) {
                arrived.emplace(std::to_string(n.call.ticketId), Clock::now());
            }
        });
        settle(1500);
        whileDesksRun([&] {
            desks.run(calls, 1, [](std::mt19937& r) {
                return std::chrono::milliseconds(150 + static_cast<int>(r() % 500));
            });
        });
        settle(1500);
        std::vector<double> latency;
        for (const Desks::Made& m : desks.made()) {
            if (arrived.contains(m.ticket)) {
                latency.push_back(ms(arrived[m.ticket] - m.committed));
            }
        }
        std::printf("commit_to_screen calls=%d seen=%zu p50=%.0fms p99=%.0fms max=%.0fms\n", calls,
                    latency.size(), percentile(latency, 0.5), percentile(latency, 0.99),
                    percentile(latency, 1.0));
        std::printf(
            "RESULT layar_commit_to_screen_p50_ms %.0f\nRESULT layar_commit_to_screen_p99_ms "
            "%.0f\n",
            percentile(latency, 0.5), percentile(latency, 0.99));
        desks.clear();

        // 2. Commit to the first sample of the chime, the speaker idle before each call.
        layar.voice().setMode(VoiceMode::On);
        std::vector<double> chime;
        std::vector<double> perCall;
        for (int i = 0; i < 6; ++i) {
            const std::size_t before = capture.opened().size();
            QElapsedTimer spoken;
            whileDesksRun([&] {
                desks.run(1, 1, [](std::mt19937&) { return std::chrono::milliseconds(0); });
            });
            spoken.start();
            while ((capture.opened().size() == before || layar.voice().pending() > 0) &&
                   spoken.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            const auto opened = capture.opened();
            if (opened.size() > before) {
                chime.push_back((opened[before] - desks.made().back().committedNs) / 1e6);
                perCall.push_back((opened.back() - opened[before]) / 1e6);
            }
            settle(800);
        }
        std::printf(
            "commit_to_chime calls=%zu p50=%.0fms max=%.0fms; first to last clip of a "
            "call p50=%.0fms\n",
            chime.size(), percentile(chime, 0.5), percentile(chime, 1.0), percentile(perCall, 0.5));
        std::printf(
            "RESULT layar_commit_to_chime_p50_ms %.0f\nRESULT layar_commit_to_chime_max_ms %.0f\n",
            percentile(chime, 0.5), percentile(chime, 1.0));
        desks.clear();
    }

    // 3. The hall: 100 counters at 20 calls a minute for 30 minutes is 600 calls; here they
    // come 10 times faster or more, from 4 desks, onto one display. Every call once.
    {
        LayarApp layar(folder.path());
        layar.voice().setMode(VoiceMode::Off);
        layar.window().setHoldMs(0);
        std::map<std::string, int> seen;
        QObject::connect(&layar, &LayarApp::callsArrived, [&](const QList<CallFeed::NewCall>& c) {
            for (const auto& n : c) {
                ++seen[std::to_string(n.call.ticketId)];
            }
        });
        settle(1500);
        seen.clear();
        const int hallCalls = 600;
        const auto gap = std::chrono::milliseconds(hallSeconds * 1000 * 4 / hallCalls);
        whileDesksRun([&] { desks.run(hallCalls, 4, [gap](std::mt19937&) { return gap; }); });
        settle(2000);
        int lost = 0;
        int doubled = 0;
        for (const Desks::Made& m : desks.made()) {
            const int n = seen.contains(m.ticket) ? seen[m.ticket] : 0;
            lost += n == 0 ? 1 : 0;
            doubled += n > 1 ? 1 : 0;
        }
        std::printf("hall calls=%zu over=%ds lost=%d doubled=%d\n", desks.made().size(),
                    hallSeconds, lost, doubled);
        std::printf("RESULT layar_hall_lost %d\nRESULT layar_hall_doubled %d\n", lost, doubled);
        desks.clear();
    }

    // 3b. The screen with its shipped hold, the voice off: Poisson calls at 20, 10 and 5 a
    // minute for `screenSeconds` each. Commit to the last-calls list (the list is filled as the
    // calls arrive), and how far behind its arrival each call reached the big place.
    {
        LayarApp layar(folder.path());
        layar.voice().setMode(VoiceMode::Off);
        std::map<std::string, Clock::time_point> arrived;
        QObject::connect(&layar, &LayarApp::callsArrived, [&](const QList<CallFeed::NewCall>& c) {
            for (const auto& n : c) {
                arrived.emplace(std::to_string(n.call.ticketId), Clock::now());
            }
        });
        layar.show(true);
        settle(1500);
        for (const double rate : {20.0, 10.0, 5.0}) {
            arrived.clear();
            std::vector<double> behind;
            qint64 shown = layar.window().latestCall() ? layar.window().latestCall()->callId : 0;
            const int count = std::max(2, static_cast<int>(rate * screenSeconds / 60));
            std::atomic<bool> done{false};
            std::thread t([&] {
                desks.run(count, 1, [rate](std::mt19937& r) {
                    std::exponential_distribution<double> next(rate / 60000.0);
                    return std::chrono::milliseconds(static_cast<int>(next(r)));
                });
                done = true;
            });
            QElapsedTimer tail;
            while (!done || !tail.isValid() || tail.elapsed() < 8000) {
                if (done && !tail.isValid()) {
                    tail.start();
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                const auto latest = layar.window().latestCall();
                if (latest && latest->callId != shown) {
                    shown = latest->callId;
                    const auto at = arrived.find(std::to_string(latest->ticketId));
                    if (at != arrived.end()) {
                        behind.push_back(ms(Clock::now() - at->second) / 1000.0);
                    }
                }
            }
            t.join();
            std::vector<double> listed;
            int missing = 0;
            for (const Desks::Made& m : desks.made()) {
                if (arrived.contains(m.ticket)) {
                    listed.push_back(ms(arrived[m.ticket] - m.committed));
                } else {
                    ++missing;
                }
            }
            std::printf(
                "screen_hold rate=%.0f/min calls=%zu unlisted=%d commit_to_list p50=%.0fms "
                "p99=%.0fms max=%.0fms big_place shown=%zu behind p50=%.1fs max=%.1fs\n",
                rate, desks.made().size(), missing, percentile(listed, 0.5),
                percentile(listed, 0.99), percentile(listed, 1.0), behind.size(),
                percentile(behind, 0.5), percentile(behind, 1.0));
            desks.clear();
        }
    }

    // 4. The voice's lag at 20 calls a minute (Poisson arrivals) for 30 minutes, from the real
    // clips' lengths plus the measured gap between clips of a call.
    {
        std::map<QString, double> cache;
        std::mt19937 rng(7);
        double total = 0;
        const int sample = 2000;
        std::vector<double> lengths;
        for (int i = 0; i < sample; ++i) {
            const CallSpeech::Call c{QStringLiteral("A"), 1 + static_cast<int>(rng() % 600),
                                     QString::number(1 + rng() % 100), QString(), false};
            lengths.push_back(callSeconds(c, cache));
            total += lengths.back();
        }
        const double mean = total / sample;
        const CallSpeech::Call probe{QStringLiteral("A"), 123, QStringLiteral("12"), QString(),
                                     false};
        const auto pieces = static_cast<double>(CallSpeech::pieces(probe).size());
        std::printf("voice mean_call=%.2fs (%.0f pieces of a typical call)\n", mean, pieces);
        for (const double rate : {20.0, 10.0, 6.0, 5.0}) {
            // The same arrival stream for every rate, stretched; 100 counters, the shipped
            // age limit of 60 s.
            const VoiceRun run = simulateVoice(rate, 100, 60, cache);
            const auto said = static_cast<double>(run.lag.size());
            std::printf(
                "voice rate=%.0f/min made=%d said=%.0f (%.1f %%, %d in full) "
                "replaced=%d too_late=%d behind=%d lag_p50=%.1fs lag_p95=%.1fs "
                "lag_max=%.1fs\n",
                rate, run.made, said, 100.0 * said / run.made, run.full, run.replaced, run.tooLate,
                run.behind, percentile(run.lag, 0.5), percentile(run.lag, 0.95),
                percentile(run.lag, 1.0));
            if (rate == 20.0) {
                std::printf("RESULT layar_voice_lag_max_s_at_20_per_min %.1f\n",
                            percentile(run.lag, 1.0));
            }
        }
        std::printf("RESULT layar_voice_keeps_up_to_calls_per_min %.1f\n", 60.0 / mean);
    }

    // 5. The program idle: its CPU, and the server's with and without it. The zone's last
    // minute of calls is a peak minute (20 calls), which every poll reads again.
    {
        {
            Connection root = connectRoot(server);
            runSql(root.get(), std::string("DELETE FROM antrian_panggil WHERE tenant_id IN ('") +
                                   kTenants[0] + "', '" + kTenants[1] + "')");
        }
        desks.run(20, 1, [](std::mt19937&) { return std::chrono::milliseconds(0); });
        const double serverBefore = cpuMicroseconds(server.pid);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds / 2));
        const double baseline =
            (cpuMicroseconds(server.pid) - serverBefore) / (idleSeconds / 2 * 1e4);
        QProcess program;
        program.start(folder.path() + "/layarantrian", {QStringLiteral("--windowed")});
        program.waitForStarted();
        const auto pid = static_cast<pid_t>(program.processId());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long rssStart = residentKiB(pid);
        const double cpu0 = cpuMicroseconds(pid);
        const double srv0 = cpuMicroseconds(server.pid);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double cpu = (cpuMicroseconds(pid) - cpu0) / (idleSeconds * 1e4);
        const double srv = (cpuMicroseconds(server.pid) - srv0) / (idleSeconds * 1e4);
        const long rssEnd = residentKiB(pid);
        program.terminate();
        program.waitForFinished(10000);
        std::printf(
            "idle program_cpu=%.2f%% server_cpu=%.2f%% (without the display %.2f%%) rss=%ld->%ld "
            "KiB\n",
            cpu, srv, baseline, rssStart, rssEnd);
        std::printf(
            "RESULT layar_idle_cpu_percent %.2f\nRESULT layar_server_cpu_percent_per_display "
            "%.2f\n",
            cpu, srv - baseline);
    }

    // 6. A simulated day: 8 hours of 20 calls a minute through the feed and the screen, each
    // poll the last minute of calls; resident memory every simulated hour.
    {
        LayarSettings s;
        s.tenants = {QStringLiteral("A")};
        s.officeName = QStringLiteral("BENCH");
        LayarWindow window(s);
        window.setHoldMs(0);
        window.setBlinkMs(1);
        CallRelay relay(window, nullptr);
        CallFeed feed;
        const QDateTime start(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC);
        QList<CallEvent> recent;
        std::vector<long> rss{residentKiB()};
        for (int i = 1; i <= 8 * 60 * 20; ++i) {
            CallEvent e;
            e.callId = i;
            e.ticketId = i;
            e.tenantId = QStringLiteral("A");
            e.letter = QStringLiteral("A");
            e.number = i % 9999 + 1;
            e.loket = QString::number(i % 100 + 1);
            e.calledAt = start.addSecs(i * 3);
            recent.append(e);
            while (recent.first().calledAt < e.calledAt.addSecs(-60)) {
                recent.removeFirst();
            }
            relay.deliver(feed.take(recent, e.calledAt));
            QCoreApplication::processEvents();
            if (i % 1200 == 0) {
                rss.push_back(residentKiB());
            }
        }
        std::printf("day rss_kib");
        for (const long r : rss) {
            std::printf(" %ld", r);
        }
        std::printf("\nRESULT layar_day_rss_growth_kib %ld\n", rss.back() - rss[1]);
    }
    return 0;
}
