// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Tdm.h"

#include "data/MariaDbApi.h"
#include "platform/services/Background.h"
#include "platform/services/Paths.h"

// Names the driver and port for the one connection, and gives the link the same library path that
// the early background load uses.
Tdm::Tdm() {
    fd.setParam(QStringLiteral("Port"), QStringLiteral("3030"));
    fd.setDriverName(QStringLiteral("MySQL"));
    link1.setVendorLib(clientLibraryPath());
}

QString Tdm::clientLibraryPath() {
    return Paths::installFolder() + QStringLiteral("/lib/libmariadb.so.3");
}

std::future<void> Tdm::loadClientLibraryAhead() {
    // The path is captured by value because the task may run after this call has returned.
    return startInBackground([path = clientLibraryPath()] {
        try {
            MariaDbApi::load(path).warmUp();
        } catch (const std::exception&) {
            // The first connection loads it again and reports why it cannot.
        }
    });
}
