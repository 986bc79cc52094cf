// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "voice/Fragments.h"

// What the hall hears for one call, as a list of pieces.
namespace CallSpeech {

struct Call {
    QString letter;      // the tenant's letter, or empty
    int number = 0;      // the ticket number
    QString loket;       // the counter: digits are said as a number, anything else as text
    QString spokenName;  // the tenant's name as said in the hall, or empty
    bool recall = false;
};

// A recorded fragment, or a text with no fragment that is synthesised when it plays.
struct Piece {
    std::optional<Fragment> fragment;
    QString text;

    // The fragment's file name without ".wav", or the text in quotes.
    QString describe() const;
    bool operator==(const Piece&) const = default;
};

// The chime, "panggilan ulang" for a recall, "nomor antrian", the letter, the number,
// "silakan ke", "loket", the counter, the spoken name. A letter that is not A-Z, and a number
// or counter number beyond 9999, become text pieces; an empty counter or name is left out.
QList<Piece> pieces(const Call& call);

// The short form said while calls wait: the chime when asked for, "panggilan ulang" for a
// recall, the letter, the number, "loket", the counter, the spoken name.
QList<Piece> shortPieces(const Call& call, bool chime);

// The chime alone.
QList<Piece> chimeOnly();

}  // namespace CallSpeech
