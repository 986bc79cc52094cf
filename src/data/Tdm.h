// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <future>

#include "data/DbConnection.h"
#include "data/DbQuery.h"

// The data module: the desk's one connection and one query. Created first at start-up and
// alive until the program ends.
class Tdm {
public:
    // Points the driver link at the install folder's client library.
    Tdm();

    // The install folder's client library.
    static QString clientLibraryPath();
    // Loads and sets up that library on a thread of its own, at the lowest priority, so that
    // it is ready when the first connection needs it; callable before the application
    // object exists. Quiet: a library that cannot be loaded is reported by that connection,
    // which tries again.
    static std::future<void> loadClientLibraryAhead();

    DbDriverLink link1;
    DbConnection fd{link1};
    DbQuery zq1{fd};
};
