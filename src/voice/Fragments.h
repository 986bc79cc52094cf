// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <span>

// Every recorded piece of the hall's voice. The build renders one WAV file per entry of
// fragmentTable() into the display's audio folder, and the player reads the file of the same
// name, so a name exists in one place only.
enum class Fragment {
    Chime,
    NomorAntrian,
    SilakanKe,
    Loket,
    PanggilanUlang,
    // Number words.
    Nol,
    Satu,
    Dua,
    Tiga,
    Empat,
    Lima,
    Enam,
    Tujuh,
    Delapan,
    Sembilan,
    Sepuluh,
    Sebelas,
    Belas,
    Puluh,
    Seratus,
    Ratus,
    Seribu,
    Ribu,
    // Letter names, A to Z in order.
    HurufA,
    HurufB,
    HurufC,
    HurufD,
    HurufE,
    HurufF,
    HurufG,
    HurufH,
    HurufI,
    HurufJ,
    HurufK,
    HurufL,
    HurufM,
    HurufN,
    HurufO,
    HurufP,
    HurufQ,
    HurufR,
    HurufS,
    HurufT,
    HurufU,
    HurufV,
    HurufW,
    HurufX,
    HurufY,
    HurufZ,
};

struct FragmentSpec {
    enum class Kind { Tone, Speech };

    Fragment fragment;
    const char* name;  // the file is NAME.wav
    Kind kind;
    const char* words;  // what the fragment says, as written Indonesian
    const char* input;  // what espeak-ng reads to say it well (digits, or [[phonemes]])
};

// The whole list, in the order of the enum.
std::span<const FragmentSpec> fragmentTable();

const FragmentSpec& fragmentSpec(Fragment fragment);

// The file of the fragment in the audio folder.
QString fragmentPath(const QString& audioDir, Fragment fragment);
