// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

#include "voice/Fragments.h"

// Indonesian number words (terbilang) and letter names, as fragments of the hall's voice.
namespace NumberWords {

constexpr int kLargest = 9999;

// The words of 0 to 9999: 123 is seratus, dua, puluh, tiga. Nothing outside that range.
std::optional<QList<Fragment>> words(int number);

// The words as written text: "seratus dua puluh tiga".
QString text(const QList<Fragment>& words);

// The spoken name of a letter, A to Z in either case: B is "be".
std::optional<Fragment> letter(QChar c);

}  // namespace NumberWords
