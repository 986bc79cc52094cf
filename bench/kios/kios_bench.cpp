// SPDX-License-Identifier: GPL-3.0-or-later
// kios_bench: the ticket kiosk against the bench server (BENCH_DB_DIR), with the kiosk's
// own flow, its queue service on the queue client and its ticket printer, printing to a
// printer on loopback that answers status requests at once.
//
//   kios_bench press N    N presses, one after the other: from the press to the first byte
//                         of the ticket at the printer (p50, p99), and presses a second
//   kios_bench issue S    the kiosk's queue service alone, tickets back to back for S
//                         seconds: tickets a second, and what the server pays for one (its
//                         CPU time, handler operations, connections)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kios/KiosFlow.h"
#include "kios/ServiceOnClient.h"
#include "support/Client.h"
#include "support/ProcessStats.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTenant = "BENCHKIOS";
constexpr const char* kUser = "bench-kios";
constexpr const char* kPassword = "Bench-Kios-1";

// A printer on 127.0.0.1 that is always ready: it answers each DLE EOT n at once and notes
// when the first ESC @ (the start of a ticket) arrives after each mark().
class FastPrinter {
public:
    FastPrinter() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
            ::listen(m_listen, 8) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FastPrinter() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    int port() const { return m_port; }
    void mark() { m_first = 0; }
    // When the ticket after the last mark() began; zero while it has not.
    Clock::rep firstByte() const { return m_first; }

private:
    void run() {
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        char buffer[8192];
        while (!m_stop) {
            if (::poll(fds.data(), fds.size(), 50) <= 0) {
                continue;
            }
            if (fds[0].revents) {
                const int client = ::accept(m_listen, nullptr, nullptr);
                if (client >= 0) {
                    fds.push_back({client, POLLIN, 0});
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents) {
                    continue;
                }
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    continue;
                }
                answer(fds[i].fd, std::string(buffer, static_cast<size_t>(n)));
            }
            std::erase_if(fds, [](const pollfd& p) { return p.fd < 0; });
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            ::close(fds[i].fd);
        }
    }

    void answer(int fd, const std::string& bytes) {
        if (m_first == 0 && bytes.find("\x1b@") != std::string::npos) {
            m_first = Clock::now().time_since_epoch().count();
        }
        for (size_t at = bytes.find("\x10\x04"); at != std::string::npos && at + 2 < bytes.size();
             at = bytes.find("\x10\x04", at + 3)) {
            const char ready = 0x12;
            (void)::send(fd, &ready, 1, MSG_NOSIGNAL);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Clock::rep> m_first{0};
    std::thread m_thread;
};

// The kiosk's tenant with no ticket today, and its account bound to it.
void prepare(const BenchServer& server) {
    Connection root = connectRoot(server);
    runSql(root.get(), std::string("DELETE FROM antrian WHERE tenant_id = '") + kTenant +
                           "';"
                           "REPLACE INTO tenant (tenant_id, tenant_nama, tenant_huruf) VALUES ('" +
                           kTenant + "', 'Bench Kiosk', 'K');" + "CREATE USER IF NOT EXISTS '" +
                           kUser + "'@'%' IDENTIFIED BY '" + kPassword + "';" +
                           "GRANT EXECUTE ON PROCEDURE antrian.antrian_ambil TO '" + kUser +
                           "'@'%';" + "GRANT EXECUTE ON PROCEDURE antrian.kios_tenant TO '" +
                           kUser + "'@'%';" + "DELETE FROM desk_account_tenant WHERE db_user = '" +
                           kUser + "';" +
                           "INSERT INTO desk_account_tenant (db_user, tenant_id) VALUES ('" +
                           kUser + "', '" + kTenant + "')");
}

ConnectionSettings kioskConnection(const BenchServer& server) {
    ConnectionSettings s;
    s.server = QString::fromStdString(server.host);
    s.port = QString::number(server.port);
    s.user = QString::fromLatin1(kUser);
    s.password = QString::fromLatin1(kPassword);
    s.database = QString::fromStdString(server.database);
    s.tlsCa = QString::fromStdString(server.tlsCa);
    s.tls = server.tlsCa.empty() ? QStringLiteral("off") : QString();
    return s;
}

// The system's client library, as the bench's desks load it.
QString clientLibrary() {
    return QStringLiteral("libmariadb.so.3");
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
    return values[i];
}

int press(const BenchServer& server, int count) {
    FastPrinter printer;
    ServiceOnClient service(clientLibrary(), kioskConnection(server));
    KiosSettings settings;
    settings.tenantIds = {QString::fromLatin1(kTenant)};
    settings.printer =
        PrinterSetting::parse(QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()));
    settings.paper = Paper::Mm80;
    settings.office = QStringLiteral("KANTOR PELAYANAN TERPADU");
    // No pause between a ticket and the next press: the flow's own cost only.
    KiosFlow flow(service, settings, KiosTiming{.showMs = 0, .guardMs = 0, .refreshMs = 3600000});
    flow.start();
    QElapsedTimer waited;
    waited.start();
    while (flow.state() != KiosFlow::State::Ready && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (flow.state() != KiosFlow::State::Ready) {
        std::fprintf(stderr, "kios_bench: the kiosk did not become ready\n");
        return 1;
    }
    std::vector<double> firstByteMs;
    const auto begin = Clock::now();
    for (int i = 0; i < count; ++i) {
        printer.mark();
        const auto pressed = Clock::now();
        flow.press(QString::fromLatin1(kTenant));
        while (flow.state() != KiosFlow::State::Ready ||
               (printer.firstByte() == 0 && flow.state() != KiosFlow::State::Unprinted)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        const auto first = Clock::time_point(Clock::duration(printer.firstByte()));
        firstByteMs.push_back(std::chrono::duration<double, std::milli>(first - pressed).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf(
        "RESULT kios_press presses=%d first_byte_p50_ms=%.2f first_byte_p99_ms=%.2f "
        "presses_per_s=%.1f\n",
        count, percentile(firstByteMs, 0.5), percentile(firstByteMs, 0.99), count / seconds);
    return 0;
}

long long status(MYSQL* root, const char* name) {
    return std::stoll(sqlValue(root, std::string("SELECT VARIABLE_VALUE FROM "
                                                 "information_schema.GLOBAL_STATUS WHERE "
                                                 "VARIABLE_NAME = '") +
                                         name + "'"));
}

// What the server did for a stretch of tickets: its CPU time and the handler operations.
class ServerCost {
public:
    ServerCost(const BenchServer& server, MYSQL* root) : m_server(server), m_root(root) {
        for (const char* c : kCounters) {
            m_before.push_back(status(m_root, c));
        }
        m_cpuBefore = cpuMicroseconds(m_server.pid);
    }
    // Prints the figures per ticket for `tickets` tickets since the object was made.
    void print(const char* name, int tickets, double seconds) const {
        const double cpu = cpuMicroseconds(m_server.pid) - m_cpuBefore;
        std::printf("RESULT %s tickets=%d tickets_per_s=%.1f server_cpu_us_per_ticket=%.0f", name,
                    tickets, tickets / seconds, cpu / tickets);
        // The status queries themselves add a few reads to the first counters.
        for (size_t i = 0; i < m_before.size(); ++i) {
            std::printf(" %s_per_ticket=%.2f", kCounters[i],
                        double(status(m_root, kCounters[i]) - m_before[i]) / tickets);
        }
        std::printf("\n");
    }

private:
    static constexpr const char* kCounters[] = {
        "HANDLER_WRITE", "HANDLER_UPDATE", "HANDLER_READ_KEY", "HANDLER_READ_NEXT", "CONNECTIONS"};
    const BenchServer& m_server;
    MYSQL* m_root;
    std::vector<long long> m_before;
    double m_cpuBefore = 0;
};

// Tickets back to back for `seconds`: the first kDayStart of them as an office's morning
// (the queue short), then the whole run, whose queue grows to thousands.
int issue(const BenchServer& server, int seconds) {
    constexpr int kDayStart = 200;
    ServiceOnClient service(clientLibrary(), kioskConnection(server));
    Connection root = connectRoot(server);
    const ServerCost whole(server, root.get());
    std::optional<ServerCost> morning(std::in_place, server, root.get());
    int tickets = 0;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    const auto since = [&begin] {
        return std::chrono::duration<double>(Clock::now() - begin).count();
    };
    while (Clock::now() < end || tickets < kDayStart) {
        if (!service.issue(QString::fromLatin1(kTenant)).ticket) {
            std::fprintf(stderr, "kios_bench: a ticket was not issued\n");
            return 1;
        }
        if (++tickets == kDayStart) {
            morning->print("kios_issue_first_200", tickets, since());
        }
    }
    whole.print("kios_issue", tickets, since());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    const int amount = argc > 2 ? std::atoi(argv[2]) : 0;
    if ((mode != "press" && mode != "issue") || amount <= 0) {
        std::fprintf(stderr, "usage: kios_bench press N | kios_bench issue SECONDS\n");
        return 2;
    }
    try {
        const BenchServer server = BenchServer::fromEnvironment();
        prepare(server);
        return mode == "press" ? press(server, amount) : issue(server, amount);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kios_bench: %s\n", e.what());
        return 1;
    }
}
