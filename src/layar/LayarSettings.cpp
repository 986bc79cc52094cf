// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/LayarSettings.h"

#include "settings/IniFile.h"

namespace {

const QString kSection = QStringLiteral("layar");

class Reader {
public:
    Reader(IniFile& ini, QStringList& errors) : m_ini(ini), m_errors(errors) {}

    QString value(const char* key) { return m_ini.readString(kSection, QLatin1String(key)); }

    void fail(const char* key, const QString& what) {
        m_errors << QStringLiteral("%1: [layar] %2 %3").arg(m_ini.path(), QLatin1String(key), what);
    }

    void required(const char* key, QString& into) {
        const QString v = value(key);
        if (v.isEmpty()) {
            fail(key, QStringLiteral("tidak diisi"));
        } else {
            into = v;
        }
    }

    void color(const char* key, QColor& into) {
        const QString v = value(key);
        if (v.isEmpty()) {
            return;
        }
        const QColor c = QColor::fromString(v);
        if (c.isValid()) {
            into = c;
        } else {
            fail(key, QStringLiteral("bukan warna: \"%1\" (contoh: #FFD600)").arg(v));
        }
    }

    void range(const char* key, int low, int high, int& into) {
        const QString v = value(key);
        if (v.isEmpty()) {
            return;
        }
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok && n >= low && n <= high) {
            into = n;
        } else {
            fail(key, QStringLiteral("harus angka %1 sampai %2: \"%3\"").arg(low).arg(high).arg(v));
        }
    }

private:
    IniFile& m_ini;
    QStringList& m_errors;
};

}  // namespace

LayarSettings LayarSettings::read(IniFile& ini, QStringList& errors) {
    LayarSettings s;
    Reader r(ini, errors);

    const QString tenants = r.value("tenant");
    if (tenants.isEmpty()) {
        r.fail("tenant", QStringLiteral("tidak diisi"));
    }
    // Tenant ids are the service's own texts (at most 20 characters, no comma or blank).
    QStringList ids;
    for (const QString& part : tenants.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (id.isEmpty() || id.size() > 20 || id.contains(QLatin1Char(' '))) {
            r.fail("tenant", QStringLiteral("bukan daftar tenant: \"%1\"").arg(tenants));
            ids.clear();
            break;
        }
        if (!ids.contains(id)) {
            ids << id;
        }
    }
    s.tenants = ids;

    const QString voice = r.value("suara").toLower();
    if (voice == u"on" || voice == u"chime" || voice == u"off") {
        s.voice = voice;
    } else if (!voice.isEmpty()) {
        r.fail("suara", QStringLiteral("harus on, chime atau off: \"%1\"").arg(voice));
    }
    r.range("volume", 0, 100, s.volume);
    r.required("kantor", s.officeName);
    s.runningText = r.value("teks_berjalan");
    r.color("warna_latar", s.background);
    r.color("warna_teks", s.text);
    r.color("warna_nomor", s.number);
    r.color("warna_led", s.led);
    r.range("riwayat", 6, 8, s.history);
    return s;
}
