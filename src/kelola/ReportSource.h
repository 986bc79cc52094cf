// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "kelola/Report.h"

class QueueClient;

// Reads a report from the queue service: the tenants (all that the account reaches when
// `tenant` is empty, else that one) and the tickets of the period, in one operation on the
// client's connection. Throws the client's errors.
namespace ReportSource {

Report load(QueueClient& client, const ReportPeriod& period, const QString& tenant);

}  // namespace ReportSource
