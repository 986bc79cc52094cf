// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/Fragments.h"

#include <QDir>
#include <array>

namespace {

using enum Fragment;
// When no recording of a tone can be used, VoiceQueue::clipsFor() falls back to
// SoundOutput::defaultClip(), so a row of this kind needs no words or input.
constexpr auto kTone = FragmentSpec::Kind::Tone;
// A speech row without a usable recording is synthesised from its `input`, which is read with
// phoneme markup on; that is why [[ ]] may stand in that column.
constexpr auto kSpeech = FragmentSpec::Kind::Speech;

// espeak-ng's Indonesian voice reads digits as well-formed number words, but reads the
// written words "empat", "enam" and "belas" with an open e; the schwa is given in its phoneme
// notation, as is the open e of "loket".
constexpr std::array kTable{
    FragmentSpec{Chime, "chime", kTone, "", ""},
    FragmentSpec{NomorAntrian, "nomor-antrian", kSpeech, "nomor antrian", "nomor antrian"},
    FragmentSpec{SilakanKe, "silakan-ke", kSpeech, "silakan ke", "silakan ke"},
    FragmentSpec{Loket, "loket", kSpeech, "loket", "[[l'okEt]]"},
    FragmentSpec{PanggilanUlang, "panggilan-ulang", kSpeech, "panggilan ulang", "panggilan ulang"},
    FragmentSpec{Nol, "nol", kSpeech, "nol", "0"},
    FragmentSpec{Satu, "satu", kSpeech, "satu", "1"},
    FragmentSpec{Dua, "dua", kSpeech, "dua", "2"},
    FragmentSpec{Tiga, "tiga", kSpeech, "tiga", "3"},
    FragmentSpec{Empat, "empat", kSpeech, "empat", "4"},
    FragmentSpec{Lima, "lima", kSpeech, "lima", "5"},
    FragmentSpec{Enam, "enam", kSpeech, "enam", "6"},
    FragmentSpec{Tujuh, "tujuh", kSpeech, "tujuh", "7"},
    FragmentSpec{Delapan, "delapan", kSpeech, "delapan", "8"},
    FragmentSpec{Sembilan, "sembilan", kSpeech, "sembilan", "9"},
    FragmentSpec{Sepuluh, "sepuluh", kSpeech, "sepuluh", "10"},
    FragmentSpec{Sebelas, "sebelas", kSpeech, "sebelas", "11"},
    FragmentSpec{Belas, "belas", kSpeech, "belas", "[[b@l'as]]"},
    FragmentSpec{Puluh, "puluh", kSpeech, "puluh", "puluh"},
    FragmentSpec{Seratus, "seratus", kSpeech, "seratus", "100"},
    FragmentSpec{Ratus, "ratus", kSpeech, "ratus", "ratus"},
    FragmentSpec{Seribu, "seribu", kSpeech, "seribu", "1000"},
    FragmentSpec{Ribu, "ribu", kSpeech, "ribu", "ribu"},
    FragmentSpec{HurufA, "huruf-a", kSpeech, "a", "a"},
    FragmentSpec{HurufB, "huruf-b", kSpeech, "be", "be"},
    FragmentSpec{HurufC, "huruf-c", kSpeech, "ce", "ce"},
    FragmentSpec{HurufD, "huruf-d", kSpeech, "de", "de"},
    FragmentSpec{HurufE, "huruf-e", kSpeech, "e", "e"},
    FragmentSpec{HurufF, "huruf-f", kSpeech, "ef", "ef"},
    FragmentSpec{HurufG, "huruf-g", kSpeech, "ge", "ge"},
    FragmentSpec{HurufH, "huruf-h", kSpeech, "ha", "ha"},
    FragmentSpec{HurufI, "huruf-i", kSpeech, "i", "i"},
    FragmentSpec{HurufJ, "huruf-j", kSpeech, "je", "je"},
    FragmentSpec{HurufK, "huruf-k", kSpeech, "ka", "ka"},
    FragmentSpec{HurufL, "huruf-l", kSpeech, "el", "el"},
    FragmentSpec{HurufM, "huruf-m", kSpeech, "em", "em"},
    FragmentSpec{HurufN, "huruf-n", kSpeech, "en", "en"},
    FragmentSpec{HurufO, "huruf-o", kSpeech, "o", "o"},
    FragmentSpec{HurufP, "huruf-p", kSpeech, "pe", "pe"},
    FragmentSpec{HurufQ, "huruf-q", kSpeech, "ki", "ki"},
    FragmentSpec{HurufR, "huruf-r", kSpeech, "er", "er"},
    FragmentSpec{HurufS, "huruf-s", kSpeech, "es", "[['Es]]"},
    FragmentSpec{HurufT, "huruf-t", kSpeech, "te", "te"},
    FragmentSpec{HurufU, "huruf-u", kSpeech, "u", "u"},
    FragmentSpec{HurufV, "huruf-v", kSpeech, "fe", "fe"},
    FragmentSpec{HurufW, "huruf-w", kSpeech, "we", "we"},
    FragmentSpec{HurufX, "huruf-x", kSpeech, "eks", "eks"},
    FragmentSpec{HurufY, "huruf-y", kSpeech, "ye", "ye"},
    FragmentSpec{HurufZ, "huruf-z", kSpeech, "zet", "zet"},
};

// HurufZ is the last enumerator, with value 48, so the table must have 49 rows. It has to stay
// last: a fragment declared after it would not be counted here, and fragmentSpec() would index
// past the end of the table.
static_assert(kTable.size() == static_cast<std::size_t>(HurufZ) + 1);

// The size check alone would miss two swapped rows. This compares each row's fragment with its
// index at compile time, so a row out of place stops the build instead of making the voice say the
// wrong word. NumberWords computes enumerators by arithmetic (the unit 3 is Satu + 2, Tiga), and
// those values are then used as indexes here as well.
constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].fragment) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inEnumOrder());

}  // namespace

// The span views the constant table, which lives as long as the program, so a caller may keep it.
std::span<const FragmentSpec> fragmentTable() {
    return kTable;
}

// A direct index without a range check: it relies on the two assertions above and on `fragment`
// being a declared enumerator. The reference stays valid for the whole run.
const FragmentSpec& fragmentSpec(Fragment fragment) {
    return kTable[static_cast<std::size_t>(fragment)];
}

// Only builds the path and does not look for the file: "audio" and Empat give "audio/empat.wav".
// VoiceQueue::clipsFor() calls it for the office's folder and then for the program's own, so an
// office replaces a fragment by giving its recording the same name.
QString fragmentPath(const QString& audioDir, Fragment fragment) {
    return QDir(audioDir).filePath(QString::fromLatin1(fragmentSpec(fragment).name) +
                                   QStringLiteral(".wav"));
}
