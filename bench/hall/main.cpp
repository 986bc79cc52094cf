// SPDX-License-Identifier: GPL-3.0-or-later
// Load tool for a whole service hall on the queue service, over Connector/C: every desk a
// thread of its own, every operation a connection of its own, to 127.0.0.1 or spread over
// the addresses in BENCH_DB_HOSTS (the nodes of a cluster).
//
//   hall_load fill                               the hall's data (see Fill.h)
//   hall_load throughput SECONDS DESKS...        checks/s against the SELECT 1 and call floors
//   hall_load latency DESKS SECONDS CALL_EVERY   check latency of desks polling each second
//
// The server is the scripts/testdb folder named by BENCH_DB_DIR.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "hall/Fill.h"
#include "hall/Hall.h"
#include "support/Client.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: hall_load fill\n"
                 "       hall_load throughput SECONDS DESKS...\n"
                 "       hall_load latency DESKS SECONDS CALL_EVERY\n");
    return 2;
}

// A positive whole number of at most `most`, or 0.
long number(const char* text, long most) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= most ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    try {
        // Not thread-safe: once, before any thread connects.
        mysql_library_init(0, nullptr, nullptr);
        const BenchServer server = BenchServer::fromEnvironment();
        if (command == "fill" && argc == 2) {
            fillHall(server);
            return 0;
        }
        if (command == "throughput" && argc >= 4) {
            const long seconds = number(argv[2], 600);
            std::vector<int> desks;
            for (int i = 3; i < argc; ++i) {
                desks.push_back(static_cast<int>(number(argv[i], 900)));
                if (desks.back() == 0) {
                    return usage();
                }
            }
            if (seconds == 0) {
                return usage();
            }
            return measureThroughput(server, desks, static_cast<double>(seconds)) ? 0 : 1;
        }
        if (command == "latency" && argc == 5) {
            const long desks = number(argv[2], 900);
            const long seconds = number(argv[3], 600);
            const long callEvery = number(argv[4], 1000000);
            if (desks == 0 || seconds == 0 || callEvery == 0) {
                return usage();
            }
            return measureLatency(server, static_cast<int>(desks), static_cast<double>(seconds),
                                  static_cast<int>(callEvery))
                       ? 0
                       : 1;
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hall_load: %s\n", e.what());
        return 1;
    }
}
