// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/CallSpeech.h"

#include "voice/NumberWords.h"

namespace CallSpeech {

namespace {

Piece fragment(Fragment f) {
    return Piece{f, {}};
}

Piece text(const QString& t) {
    return Piece{std::nullopt, t};
}

void addNumber(int number, QList<Piece>& out) {
    // 123 becomes four fragments (seratus, dua, puluh, tiga); 10000 is above
    // NumberWords::kLargest, so words() returns nothing and it becomes one text piece.
    if (const auto words = NumberWords::words(number)) {
        for (const Fragment f : *words) {
            out << fragment(f);
        }
    } else {
        // espeak-ng reads digits as Indonesian number words.
        out << text(QString::number(number));
    }
}

void addLetter(const QString& letter, QList<Piece>& out) {
    const QString t = letter.trimmed();
    if (t.isEmpty()) {
        return;
    }
    // Only a single character can have a letter fragment: "b" gives HurufB, while "AB" and "7"
    // stay text for the synthesizer.
    const auto f = t.size() == 1 ? NumberWords::letter(t.front()) : std::nullopt;
    out << (f ? fragment(*f) : text(t));
}

void addLoket(const QString& loket, QList<Piece>& out) {
    const QString t = loket.trimmed();
    if (t.isEmpty()) {
        return;
    }
    // toInt() alone would accept a sign, so the digit test keeps "-5" as text. Digits too large
    // for an int clear `ok` and are kept as text too. "007" is said as 7.
    const bool digits =
        std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const int number = t.toInt(&ok);
    if (digits && ok) {
        addNumber(number, out);
    } else {
        out << text(t);
    }
}

}  // namespace

QString Piece::describe() const {
    return fragment ? QString::fromLatin1(fragmentSpec(*fragment).name)
                    : QStringLiteral("\"%1\"").arg(text);
}

QList<Piece> pieces(const Call& call) {
    QList<Piece> out{fragment(Fragment::Chime)};
    if (call.recall) {
        out << fragment(Fragment::PanggilanUlang);
    }
    out << fragment(Fragment::NomorAntrian);
    addLetter(call.letter, out);
    addNumber(call.number, out);
    out << fragment(Fragment::SilakanKe) << fragment(Fragment::Loket);
    addLoket(call.loket, out);
    // Trimmed first, so a name made of blanks adds no piece.
    if (const QString name = call.spokenName.trimmed(); !name.isEmpty()) {
        out << text(name);
    }
    return out;
}

// Drops NomorAntrian and SilakanKe from the full form and keeps the order of the rest.
// VoiceQueue::say() asks for the chime only on the call that opens a burst, so the calls after it
// follow without one.
QList<Piece> shortPieces(const Call& call, bool chime) {
    QList<Piece> out;
    if (chime) {
        out << fragment(Fragment::Chime);
    }
    if (call.recall) {
        out << fragment(Fragment::PanggilanUlang);
    }
    addLetter(call.letter, out);
    addNumber(call.number, out);
    out << fragment(Fragment::Loket);
    addLoket(call.loket, out);
    if (const QString name = call.spokenName.trimmed(); !name.isEmpty()) {
        out << text(name);
    }
    return out;
}

QList<Piece> chimeOnly() {
    return {fragment(Fragment::Chime)};
}

}  // namespace CallSpeech
