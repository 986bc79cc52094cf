// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;
struct SettingsReport;

// The display's settings, section [layar] of the configuration: each member's key (and the
// older name that files may still use) and its default.
struct LayarSettings {
    QStringList tenants;                   // tenant: the zone's tenant ids (required)
    QString voice = QStringLiteral("on");  // voice (suara): on, chime or off
    int volume = 100;                      // volume: 0 to 100
    int voiceAgeLimit = 60;  // voice_age_limit: seconds, 10 to 600; a call not begun by then
                             // is listed but not said
    QString officeName = QStringLiteral("KANTOR PELAYANAN");  // office (kantor)
    QString runningText;                                      // running_text (teks_berjalan)
    QColor background{0, 0, 0};                               // background_color (warna_latar)
    QColor text{255, 255, 255};                               // text_color (warna_teks)
    QColor number{255, 214, 0};                               // number_color (warna_nomor)
    QColor led{255, 48, 32};                                  // sign_color (warna_led)
    int history = 7;                                          // history (riwayat): 6 to 8 rows

    // Reads [layar] into the report's policy: a missing or bad zone stops the display; a
    // missing office name or a bad value keeps its default and is noted.
    static LayarSettings read(IniFile& ini, SettingsReport& report);
};
