// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class DeskHarness;

// Helpers shared by the dialog tests.
namespace DialogSupport {

// A loopback TCP port on which nothing listens (bound once by the system, then released).
int closedPort();

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// How many connections the test server has accepted so far (every desk call opens one).
int serverConnections(DeskHarness& desk);

}  // namespace DialogSupport
