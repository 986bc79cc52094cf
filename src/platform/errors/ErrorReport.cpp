// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/errors/ErrorReport.h"

#include "platform/errors/DeskError.h"
#include "platform/widgets/MessageBox.h"

namespace ErrorReport {

// Shows an exception in an error box, its text passed through errorMessage() and then boxText():
// "Failed" becomes "Failed.", while "Failed." stays as it is.
QString boxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void report(const std::exception& e) {
    MessageBox::error(boxText(errorMessage(e)), MessageBox::programTitle());
}

}  // namespace ErrorReport
