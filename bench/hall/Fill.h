// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/BenchServer.h"

// Replaces the queue service's data with a service hall: 200 tenants (T001 to T200) of
// three counter accounts each (login "T001-1", password "Pw-T001-1", counter 1), 100 past
// days of 50 called tickets per tenant (1 000 000 entries, each with its call), and today
// 60 tickets per tenant of which the first 30 are called; plus the bench tenant and
// account of the single-desk benchmarks (BenchOperator) with 30 called and 30 waiting.
void fillHall(const BenchServer& server);

constexpr int kTenants = 200;
constexpr int kLoketsPerTenant = 3;
constexpr int kPastDays = 100;
constexpr int kTicketsPerPastDay = 50;
constexpr int kTicketsToday = 60;
constexpr int kCalledToday = 30;
