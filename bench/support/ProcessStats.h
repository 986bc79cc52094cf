// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

// Figures of a running process from /proc; 0 names the calling process.
// Resident memory (VmRSS) in KiB, -1 when the process is gone.
long residentKiB(pid_t pid = 0);
// User plus system CPU time so far, in microseconds (clock-tick resolution), all threads.
double cpuMicroseconds(pid_t pid = 0);
