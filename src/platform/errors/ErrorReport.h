// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>
#include <utility>

// The application's top-level error report: an error that no handler caught is shown in
// an error box titled with the program's title; the operation ends and the program goes on.
namespace ErrorReport {

// The text of the box: the message, with a full stop appended when its last character
// has a higher code than the full stop.
QString boxText(const QString& message);

void report(const std::exception& e);

// Runs an event handler; an error escaping it goes to the report.
template <typename Handler>
void guard(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        report(e);
    }
}

}  // namespace ErrorReport
