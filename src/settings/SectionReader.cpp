// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SectionReader.h"

#include <algorithm>
#include <utility>

#include "settings/IniFile.h"

// Reads the settings of one section and reports those that are missing or unusable, as a note or a
// stop. Lookups go through text(key), which tries a key's current name, then its old one, and
// leaves the name that counted in m_usedName. message() relies on that, so that a report names the
// key the administrator will find in the file.
SectionReader::SectionReader(IniFile& ini, QString section, SettingsReport& report)
    : m_ini(ini), m_section(std::move(section)), m_report(report) {}

QString SectionReader::text(const SettingKey& key) {
    m_usedName = QLatin1String(key.name);
    QString v = m_ini.readString(m_section, m_usedName);
    if (v.isEmpty() && key.oldName != nullptr) {
        const QString old = QLatin1String(key.oldName);
        v = m_ini.readString(m_section, old);
        // When both names are empty, m_usedName stays on the current one, and the report asks for
        // that.
        if (!v.isEmpty()) {
            m_usedName = old;
        }
    }
    if (v.isEmpty()) {
        if (key.absent == SettingKey::Absent::Noted) {
            note(key, QStringLiteral("tidak diisi"));
        } else if (key.absent == SettingKey::Absent::Stops) {
            stop(key, QStringLiteral("tidak diisi"));
        }
    }
    return v;
}

void SectionReader::text(const SettingKey& key, QString& into) {
    const QString v = text(key);
    // An empty setting leaves the caller's value alone, so a default placed in it beforehand
    // survives.
    if (!v.isEmpty()) {
        into = v;
    }
}

// The closing "%1" is joined on after arg() has filled in the bounds; as part of the same literal
// it would be replaced by low.
void SectionReader::range(const SettingKey& key, int low, int high, int& into) {
    parsed(
        key,
        [low, high](const QString& v) -> std::optional<int> {
            bool ok = false;
            const int n = v.toInt(&ok);
            // Both bounds are allowed: with 1 to 10, "10" passes, while "11", "abc" and a number
            // too large for int give no value.
            return ok && n >= low && n <= high ? std::optional<int>(n) : std::nullopt;
        },
        QStringLiteral("harus angka %1 sampai %2: \"").arg(low).arg(high) + QStringLiteral("%1\""),
        into);
}

void SectionReader::choice(const SettingKey& key, const QStringList& choices, QString& into) {
    QString what = QStringLiteral("harus ");
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            // Three choices a, b and c read "a, b atau c".
            what += i + 1 == choices.size() ? QStringLiteral(" atau ") : QStringLiteral(", ");
        }
        what += choices.at(i);
    }
    parsed(
        key,
        [&choices](const QString& v) -> std::optional<QString> {
            for (const QString& c : choices) {
                if (c.compare(v, Qt::CaseInsensitive) == 0) {
                    // Returns the spelling of the list, not the file's, so that later comparisons
                    // may be exact.
                    return c;
                }
            }
            return std::nullopt;
        },
        what + QStringLiteral(": \"%1\""), into);
}

QStringList SectionReader::tenants(const SettingKey& key) {
    // Whatever the key says about absence, a missing tenant list stops.
    const QString v = text(SettingKey{key.name, SettingKey::Absent::Stops, key.oldName});
    if (v.isEmpty()) {
        return {};
    }
    const std::optional<QStringList> ids = tenantIds(v);
    if (!ids) {
        stop(key, QStringLiteral("bukan daftar tenant: \"%1\" (id tenant 1 sampai %2 huruf tanpa "
                                 "spasi, dipisah koma)")
                      .arg(v)
                      .arg(kTenantIdMax));
        return {};
    }
    return *ids;
}

std::optional<QStringList> SectionReader::tenantIds(const QString& list) {
    QStringList ids;
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString id = part.trimmed();
        // One bad part refuses the whole list, and "a,,b" or a trailing comma makes an empty part.
        if (id.isEmpty() || id.size() > kTenantIdMax ||
            std::any_of(id.cbegin(), id.cend(), [](QChar c) { return c.isSpace(); })) {
            return std::nullopt;
        }
        // Repeated ids are dropped and the order of first appearance is kept: "b, a,b" gives b and
        // a.
        if (!ids.contains(id)) {
            ids << id;
        }
    }
    return ids;
}

void SectionReader::note(const SettingKey& key, const QString& what) {
    m_report.note(message(key, what));
}

void SectionReader::stop(const SettingKey& key, const QString& what) {
    m_report.stop(message(key, what));
}

QString SectionReader::message(const SettingKey& key, const QString& what) const {
    // m_usedName belongs to the last key looked up. If that was a different key, neither name
    // matches and the key's current name is reported.
    const bool read = m_usedName == QLatin1String(key.name) ||
                      (key.oldName != nullptr && m_usedName == QLatin1String(key.oldName));
    const QString name = read ? m_usedName : QString::fromLatin1(key.name);
    return QStringLiteral("%1: [%2] %3 %4").arg(m_ini.path(), m_section, name, what);
}
