// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "platform/errors/ErrorReport.h"

// Sends Qt's event delivery through a try block: a handler's std::exception is reported and notify
// returns false.
Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ErrorReport::report(e);
    }
    return false;
}
