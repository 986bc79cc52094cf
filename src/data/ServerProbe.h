#pragma once

#include <QString>

class IcmpClient;

// One ICMP echo to the host through the given client: serverStatus becomes 1 on an echo
// reply and 0 on any other outcome. An error (say, a name that cannot be resolved) shows
// the plain box "Error saat ping: " with its message and leaves serverStatus as it was.
void ProbeServer(const QString& host, IcmpClient& client, int& serverStatus);
