// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The private server the benchmarks run against: a scripts/testdb folder named by the
// environment variable BENCH_DB_DIR. Desks reach it over TCP on 127.0.0.1 with the desk
// account; set-up reaches it as root through its socket.
struct BenchServer {
    std::string host = "127.0.0.1";
    unsigned port = 0;
    std::string socket;
    std::string deskUser = "adminloket";
    std::string deskPassword = "desk-test-password";
    std::string database = "antrian";
    int pid = 0;  // mariadbd, from the folder's pid file
    // BENCH_TLS_CA: desks connect with TLS, verified against this CA file; empty: in clear,
    // unless tlsPrefer.
    std::string tlsCa;
    // BENCH_TLS=prefer: desks ask for TLS without verifying the server, as a desk whose
    // configuration has no tls key does.
    bool tlsPrefer = false;
    // BENCH_DB_HOSTS: the addresses the hall's desks are spread over, desk d on the
    // (d mod n)-th (the nodes of a cluster); empty: every desk on `host`.
    std::vector<std::string> hosts;

    // The server as desk d of the hall reaches it.
    BenchServer forDesk(int desk) const;

    // Reads BENCH_DB_DIR/port; throws std::runtime_error when the server is not there.
    static BenchServer fromEnvironment();
};

// The account the single-desk benchmarks sign in with; hall_load fill creates it, with a
// queue that never changes while they run.
struct BenchOperator {
    static constexpr const char* kTenant = "BENCH";
    static constexpr const char* kUser = "bench-desk";
    static constexpr const char* kPassword = "Bench-Desk-1";
    static constexpr const char* kLoket = "7";
    static constexpr int kWaiting = 30;
};
