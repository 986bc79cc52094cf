// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "printer/PrinterLink.h"
#include "printer/PrinterSetting.h"
#include "printer/PrinterStatus.h"
#include "printer/TicketLayout.h"
#include "printer/TicketPrint.h"

// The kiosk's printer. Each call opens the printer, does its work within the timeouts and
// closes it again, so a printer switched off and on again is found on the next call. Calls
// block (for seconds at worst): the kiosk makes them on a worker thread, one at a time.
class TicketPrinter {
public:
    struct Check {
        PrinterState state;
        QString message;  // what was found, for the log
        bool canPrint() const { return ::canPrint(state); }
    };
    struct Result {
        bool printed;
        PrinterState state;  // as found after sending, or what stopped the ticket
        QString message;     // what happened, for the log
    };

    TicketPrinter(PrinterSetting setting, Paper paper, PrinterTimeouts timeouts = {});

    const PrinterSetting& setting() const { return m_setting; }
    // False for the setting "none": the kiosk shows the number and prints nothing.
    bool enabled() const { return m_setting.kind != PrinterSetting::Kind::None; }

    // Whether a ticket can be printed now, asked before a number is issued.
    Check check() const;
    // Prints one ticket. The printer is asked first, and nothing is sent unless it can print;
    // after sending it is asked again, so that a printer that went away or ran out of paper
    // meanwhile is reported as a failure. A printer that answers no status requests counts
    // as having printed once every byte left this machine (on a network printer: every byte
    // acknowledged within the write time); one that answered before the ticket and not
    // after counts as not printed, as it may have stopped reading. A ticket that cannot be laid out
    // (a QR payload over TicketLayout::maxQrBytes) is not sent and reported as Unreachable.
    Result print(const TicketPrint& print) const;

private:
    PrinterSetting m_setting;
    TicketLayout m_layout;
    PrinterTimeouts m_timeouts;
};
