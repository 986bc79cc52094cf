// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Runs a test row again in a private mount namespace whose /etc/hosts is the given text, so
// that a test can give a host name several addresses (as a DNS name with one record per
// cluster node has) without touching the machine's name lookup.
//
//   if (!PrivateHosts::inside()) {
//       PrivateHosts::rerun("127.0.0.1 db\n127.0.0.2 db\n");
//       return;
//   }
//   ... the test body, now resolving "db" to both addresses ...
namespace PrivateHosts {

// True in the re-executed test process.
bool inside();

// Re-executes the current test function and data row under `unshare -m` with `hosts` bound
// over /etc/hosts, and fails the current test when that run fails. Skips the test when this
// machine does not allow a private mount namespace.
void rerun(const QString& hosts);

}  // namespace PrivateHosts
