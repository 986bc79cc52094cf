// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// What a printer reports about itself, most serious first where several hold.
enum class PrinterState {
    Ready,         // answered, nothing wrong
    PaperNearEnd,  // answered, the roll is nearly used up: it still prints
    NoAnswer,      // does not answer status requests: it may still print
    PaperOut,
    CoverOpen,
    Offline,       // off line or in error for another cause
    Unreachable,   // could not be opened, connected or asked
    NotConfigured  // the setting is "none"
};

// True where a ticket may be sent: Ready, PaperNearEnd and NoAnswer.
bool canPrint(PrinterState state);
// "ready", "paper out", ... for logs and messages.
QString stateName(PrinterState state);

// The answers to the four real-time status requests DLE EOT 1..4; a request left
// unanswered is empty. A byte whose fixed bits (0, 1, 4 and 7) are not those of a status
// byte is taken as no answer.
struct StatusAnswers {
    std::optional<uint8_t> printer;  // DLE EOT 1
    std::optional<uint8_t> offline;  // DLE EOT 2
    std::optional<uint8_t> error;    // DLE EOT 3
    std::optional<uint8_t> paper;    // DLE EOT 4

    PrinterState state() const;
};

// True for a byte that can be an answer to DLE EOT: bit 1 and bit 4 set, bits 0 and 7 clear.
bool isStatusByte(uint8_t byte);
