// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "support/BenchServer.h"

// Checks per second of `desks` desks, each a thread that connects, checks its tenant's
// queue and closes in a tight loop, beside two floors: the same loop with SELECT 1, and with
// a CALL of the cheapest procedure (callFloor), for each desk count in turn. Prints a line
// per desk count and floor. Returns false when a loop saw an error; whether the targets
// (checks >= 60% of the SELECT 1 floor, >= 80% of the call floor) are met is printed.
bool measureThroughput(const BenchServer& server, const std::vector<int>& deskCounts,
                       double seconds);

// Check latency when `desks` desks each poll once a second for `seconds`, their phases
// drawn at random over the second; a desk calls the ticket its check offered on one poll in
// `callEvery` (a connection of its own, as the desk does). Prints p50, p90, p99 and max of
// the checks and of the calls, then whether antrian_hari still agrees with a recount.
// Returns false on an error or a disagreement; whether the target (p99 of the checks
// <= 20 ms) is met is printed.
bool measureLatency(const BenchServer& server, int desks, double seconds, int callEvery);
