// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IcmpClient;

// Probes the database server through the given client: an echo to the host, and when no
// echo reply comes, a connection to the database port (`port` as the configuration holds
// it: empty means the client library's default, 3306; a text that is no port number is not
// tried). serverStatus becomes 1 when the host answered either way and 0 otherwise. An
// error (say, a name that cannot be resolved) shows the plain box "Error saat ping: " with
// its message and leaves serverStatus as it was.
void ProbeServer(const QString& host, const QString& port, IcmpClient& client, int& serverStatus);
