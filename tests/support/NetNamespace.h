// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Runs a test row again in a private network namespace of its own, so that ICMP tests can
// switch loopback and kernel settings without touching the machine's network; or in a
// private mount namespace alone, with files of the test's own laid over the machine's (an
// /etc/hosts that gives a name several addresses, as a DNS name of a cluster has).
//
//   if (!NetNamespace::inside()) {
//       NetNamespace::rerun({.loopbackUp = false});
//       return;
//   }
//   ... the test body, now inside the namespace ...
namespace NetNamespace {

struct Setup {
    // false: the machine's network, and a private mount namespace for `files` alone; the
    // network settings below then do not apply.
    bool network = true;
    bool loopbackUp = true;
    bool answerEcho = true;        // false: the kernel ignores every echo request
    bool datagramSockets = false;  // true: everyone may open ICMP datagram sockets
    // Files laid over the machine's own for the run, as path and content (say, /etc/hosts);
    // the run then has a private mount namespace too.
    QList<std::pair<QString, QByteArray>> files = {};
    // Shell commands run in the namespace after the settings above (say, `ip link add`).
    QStringList commands = {};
};

// True in the re-executed test process.
bool inside();

// Re-executes the current test function and data row under `unshare -n` (and `-m` with
// files; `-m` alone without network) with the given setup, and fails the current test when
// that run fails. Skips the test when this machine does not allow the namespaces.
void rerun(const Setup& setup);

}  // namespace NetNamespace
