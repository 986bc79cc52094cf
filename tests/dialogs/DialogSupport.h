#pragma once

#include <QByteArray>
#include <QString>

class DeskHarness;
struct Operator;

// Helpers shared by the dialog tests.
namespace DialogSupport {

// A loopback TCP port on which nothing listens (bound once by the system, then released).
int closedPort();

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// Seeds the operator, starts the desk and signs in; fails the test when the desk does not
// reach the signed-in state. The boxes recorded so far are cleared.
void signIn(DeskHarness& desk, const Operator& op);

// How many connections the test server has accepted so far (every desk call opens one).
int serverConnections(DeskHarness& desk);

}  // namespace DialogSupport
