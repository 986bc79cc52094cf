// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/LayarSettings.h"

#include <optional>

#include "settings/IniFile.h"
#include "settings/SectionReader.h"

namespace {

using Absent = SettingKey::Absent;

// Missing keys are handled by what each entry here asks for; of the keys whose policy is spelt
// out, this is the one that stops the display.
const SettingKey kTenant{"tenant", Absent::Stops};
const SettingKey kVoice{"voice", Absent::Default, "suara"};
const SettingKey kVolume{"volume"};
const SettingKey kVoiceAgeLimit{"voice_age_limit"};
const SettingKey kOffice{"office", Absent::Noted, "kantor"};
const SettingKey kRunningText{"running_text", Absent::Default, "teks_berjalan"};
const SettingKey kBackground{"background_color", Absent::Default, "warna_latar"};
const SettingKey kText{"text_color", Absent::Default, "warna_teks"};
const SettingKey kNumber{"number_color", Absent::Default, "warna_nomor"};
const SettingKey kSign{"sign_color", Absent::Default, "warna_led"};
const SettingKey kHistory{"history", Absent::Default, "riwayat"};

// The parser gives nullopt for text that is no colour, so `into` keeps the default it came with
// and the message quotes the bad text.
void color(SectionReader& r, const SettingKey& key, QColor& into) {
    r.parsed(
        key,
        [](const QString& v) -> std::optional<QColor> {
            // Colour names such as "red" pass as well as hex forms; "#FFD600" gives 255, 214, 0.
            const QColor c = QColor::fromString(v);
            return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
        },
        QStringLiteral("bukan warna: \"%1\" (contoh: #FFD600)"), into);
}

}  // namespace

LayarSettings LayarSettings::read(IniFile& ini, SettingsReport& report) {
    LayarSettings s;
    SectionReader r(ini, QStringLiteral("layar"), report);
    s.tenants = r.tenants(kTenant);
    r.choice(kVoice, {QStringLiteral("on"), QStringLiteral("chime"), QStringLiteral("off")},
             s.voice);
    r.range(kVolume, 0, 100, s.volume);
    r.range(kVoiceAgeLimit, 10, 600, s.voiceAgeLimit);
    r.text(kOffice, s.officeName);
    r.text(kRunningText, s.runningText);
    color(r, kBackground, s.background);
    color(r, kText, s.text);
    color(r, kNumber, s.number);
    color(r, kSign, s.led);
    // The window divides a fixed height among this many rows: on 720 lines the list has 353 px, so
    // 8 rows get 44 px each, enough for its 30 px text.
    r.range(kHistory, 6, 8, s.history);
    return s;
}
