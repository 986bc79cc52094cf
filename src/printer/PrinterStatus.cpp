// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/PrinterStatus.h"

namespace {

// Whether the answer is there, well formed, and has any of the bits.
bool has(const std::optional<uint8_t>& answer, uint8_t bits) {
    return answer && isStatusByte(*answer) && (*answer & bits) != 0;
}

}  // namespace

bool isStatusByte(uint8_t byte) {
    return (byte & 0x93) == 0x12;
}

bool canPrint(PrinterState state) {
    return state == PrinterState::Ready || state == PrinterState::PaperNearEnd ||
           state == PrinterState::NoAnswer;
}

QString stateName(PrinterState state) {
    switch (state) {
        case PrinterState::Ready:
            return QStringLiteral("ready");
        case PrinterState::PaperNearEnd:
            return QStringLiteral("paper near end");
        case PrinterState::NoAnswer:
            return QStringLiteral("no answer to status requests");
        case PrinterState::PaperOut:
            return QStringLiteral("paper out");
        case PrinterState::CoverOpen:
            return QStringLiteral("cover open");
        case PrinterState::Offline:
            return QStringLiteral("offline");
        case PrinterState::Unreachable:
            return QStringLiteral("unreachable");
        case PrinterState::NotConfigured:
            return QStringLiteral("no printer configured");
    }
    return {};
}

PrinterState StatusAnswers::state() const {
    if (!printer || !isStatusByte(*printer)) {
        return PrinterState::NoAnswer;
    }
    // DLE EOT 4 bits 5-6: roll paper end; DLE EOT 2 bit 5: stopped by paper end.
    if (has(paper, 0x60) || has(offline, 0x20)) {
        return PrinterState::PaperOut;
    }
    if (has(offline, 0x04)) {
        return PrinterState::CoverOpen;
    }
    // DLE EOT 1 bit 3: off line; DLE EOT 2 bit 6, DLE EOT 3 bits 2, 3, 5, 6: an error.
    if (has(printer, 0x08) || has(offline, 0x40) || has(error, 0x6C)) {
        return PrinterState::Offline;
    }
    if (has(paper, 0x0C)) {
        return PrinterState::PaperNearEnd;
    }
    return PrinterState::Ready;
}
