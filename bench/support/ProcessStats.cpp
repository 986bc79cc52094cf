// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProcessStats.h"

#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string procFile(pid_t pid, const char* name) {
    return (pid == 0 ? std::string("/proc/self/") : "/proc/" + std::to_string(pid) + "/") + name;
}

}  // namespace

long residentKiB(pid_t pid) {
    std::ifstream status(procFile(pid, "status"));
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long value = -1;
            status >> value;
            return value;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
}

double cpuMicroseconds(pid_t pid) {
    std::ifstream stat(procFile(pid, "stat"));
    std::string text;
    std::getline(stat, text);
    // The command may hold spaces: fields are counted after its closing parenthesis, where
    // the state is field 3; utime and stime are fields 14 and 15.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::stod(field);
        }
    }
    return ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
