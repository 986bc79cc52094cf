// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BenchServer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Describes the benchmark server from its folder and the environment, then hands out per-desk
// copies through forDesk. The port is required, while a missing pid file or unset variable leaves
// the default in place.
BenchServer BenchServer::fromEnvironment() {
    const char* dir = std::getenv("BENCH_DB_DIR");
    if (dir == nullptr || *dir == '\0') {
        throw std::runtime_error("BENCH_DB_DIR is not set (the folder of scripts/testdb start)");
    }
    BenchServer server;
    std::ifstream portFile(std::string(dir) + "/port");
    // A missing file, unreadable text and port 0 all count as no server.
    if (!(portFile >> server.port) || server.port == 0) {
        throw std::runtime_error(std::string("no server running in ") + dir);
    }
    server.socket = std::string(dir) + "/mysqld.sock";
    std::ifstream(std::string(dir) + "/mysqld.pid") >> server.pid;
    if (const char* ca = std::getenv("BENCH_TLS_CA")) {
        server.tlsCa = ca;
    }
    if (const char* tls = std::getenv("BENCH_TLS")) {
        server.tlsPrefer = std::string(tls) == "prefer";
    }
    if (const char* hosts = std::getenv("BENCH_DB_HOSTS")) {
        std::istringstream words(hosts);
        for (std::string host; words >> host;) {
            server.hosts.push_back(host);
        }
    }
    return server;
}

BenchServer BenchServer::forDesk(int desk) const {
    BenchServer mine = *this;
    if (!hosts.empty()) {
        // Wraps round the list: with three hosts, desk 5 gets index 2, the third. Only the host
        // differs between desks; port and accounts stay shared.
        mine.host = hosts[static_cast<size_t>(desk) % hosts.size()];
    }
    return mine;
}
