// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/TicketPrinter.h"

#include <memory>

#include "printer/CupsQueue.h"
#include "printer/PrinterError.h"

namespace {

// Both values go into a single arg call, so a percent sign and digit inside a device path or queue
// name is not taken for a placeholder.
QString describe(const PrinterSetting& setting, PrinterState state) {
    return QStringLiteral("printer %1: %2").arg(setting.text(), stateName(state));
}

}  // namespace

TicketPrinter::TicketPrinter(PrinterSetting setting, Paper paper, PrinterTimeouts timeouts)
    : m_setting(std::move(setting)), m_layout(paper), m_timeouts(timeouts) {}

// A PrinterError from any branch becomes an Unreachable answer, so callers look at the state and
// need no handler for it.
TicketPrinter::Check TicketPrinter::check() const {
    try {
        PrinterState state = PrinterState::NotConfigured;
        switch (m_setting.kind) {
            case PrinterSetting::Kind::None:
                break;
            case PrinterSetting::Kind::Cups:
                state = CupsQueue(m_setting.queue, m_timeouts).state();
                break;
            case PrinterSetting::Kind::Device:
                // The link is a temporary: it is closed at the end of this statement, once the
                // state has been worked out, so a print that follows can open the device again.
                state = PrinterLink::openDevice(m_setting.path, m_timeouts)->status().state();
                break;
            case PrinterSetting::Kind::Network:
                state = PrinterLink::connectTcp(m_setting.host, m_setting.port, m_timeouts)
                            ->status()
                            .state();
                break;
        }
        return {state, describe(m_setting, state)};
    } catch (const PrinterError& e) {
        return {PrinterState::Unreachable, e.message()};
    }
}

TicketPrinter::Result TicketPrinter::print(const TicketPrint& print) const {
    const auto result = [this](bool printed, PrinterState state, const QString& what) {
        return Result{printed, state, describe(m_setting, state) + QStringLiteral(": ") + what};
    };
    try {
        // Laying out comes before the printer is touched, so a ticket that cannot be laid out
        // leaves no partial paper. It also comes before the setting is looked at: an oversized QR
        // payload is reported as Unreachable even for the setting "none".
        const QByteArray bytes = m_layout.render(print);
        switch (m_setting.kind) {
            case PrinterSetting::Kind::None:
                return result(false, PrinterState::NotConfigured, QStringLiteral("not printed"));
            case PrinterSetting::Kind::Cups: {
                const CupsQueue queue(m_setting.queue, m_timeouts);
                // The queue is asked only before the job. The state returned with success is
                // therefore the earlier one, and success means that the job was accepted, not that
                // paper came out.
                const PrinterState state = queue.state();
                if (!canPrint(state)) {
                    return result(false, state, QStringLiteral("not sent"));
                }
                queue.print(bytes);
                return result(true, state, QStringLiteral("job accepted"));
            }
            case PrinterSetting::Kind::Device:
            case PrinterSetting::Kind::Network:
                break;
        }
        // Only Device and Network get this far, so the choice between two is complete. The link
        // stays open until the method returns, and both status requests and the ticket use it.
        const std::unique_ptr<PrinterLink> link =
            m_setting.kind == PrinterSetting::Kind::Device
                ? PrinterLink::openDevice(m_setting.path, m_timeouts)
                : PrinterLink::connectTcp(m_setting.host, m_setting.port, m_timeouts);
        const PrinterState before = link->status().state();
        if (!canPrint(before)) {
            return result(false, before, QStringLiteral("not sent"));
        }
        link->deliver(bytes);
        const PrinterState after = link->status().state();
        // The bytes have already left here, unlike at the check before sending: Ready before and
        // PaperOut after is a failure with part of the ticket possibly on paper.
        if (!canPrint(after)) {
            return result(false, after, QStringLiteral("the ticket may be incomplete"));
        }
        // Silent after the ticket, having answered before it: a printer that stopped reading
        // (a full buffer, a jam, hung firmware) answers nothing either.
        if (after == PrinterState::NoAnswer && before != PrinterState::NoAnswer) {
            return result(false, after,
                          QStringLiteral("answered before the ticket and not after: the ticket "
                                         "may not have printed"));
        }
        // Reached with NoAnswer only if the printer was silent before the ticket too.
        return result(true, after, QStringLiteral("printed"));
    } catch (const PrinterError& e) {
        // This also catches an error raised during or after sending, so a false result does not
        // prove that nothing was printed; a caller that prints again may produce a second ticket.
        return {false, PrinterState::Unreachable, e.message()};
    }
}
