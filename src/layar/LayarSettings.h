// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// The display's settings, section [layar] of the configuration.
struct LayarSettings {
    QStringList tenants;  // tenant: the zone's tenant ids, comma-separated (required)
    QString voice = QStringLiteral("on");  // suara: on, chime or off
    int volume = 100;                      // volume: 0 to 100
    QString officeName;                    // kantor (required)
    QString runningText;                   // teks_berjalan
    QColor background{0, 0, 0};            // warna_latar
    QColor text{255, 255, 255};            // warna_teks
    QColor number{255, 214, 0};            // warna_nomor
    QColor led{255, 48, 32};               // warna_led
    int history = 7;                       // riwayat: 6 to 8 rows

    // Reads [layar]; a missing required key or a bad value keeps its default and adds a
    // message naming the file and the key.
    static LayarSettings read(IniFile& ini, QStringList& errors);
};
