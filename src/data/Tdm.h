#pragma once

#include "data/DbConnection.h"
#include "data/DbQuery.h"

// The data module: the desk's one connection and one query. Created first at start-up and
// alive until the program ends.
class Tdm {
public:
    // Points the driver link at the install folder's client library.
    Tdm();

    DbDriverLink link1;
    DbConnection fd{link1};
    DbQuery zq1{fd};

    // The host the connection has until the configuration is first applied.
    static constexpr const char* kDefaultHost = "127.0.0.1";
};
