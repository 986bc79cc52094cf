// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "queue/ConnectionSettings.h"

// The desk's settings: the section [connections] and the poll's [queue] interval, read
// together from the configuration file in one pass. The desk reads them again each time it
// opens an operation on the queue service, so that an edited file counts at the next one.
struct DeskSettings {
    ConnectionSettings connection;
    // Whether they are to be applied: the file exists, or what it holds cannot be used (every
    // connection attempt then fails with the problem). Without the file the connection and
    // the poll keep what they had.
    bool apply = false;
    // [queue] interval in milliseconds, read only when the settings apply; empty when it is
    // no number, so that only the poll keeps its own.
    std::optional<int> interval;

    static DeskSettings read();
};
