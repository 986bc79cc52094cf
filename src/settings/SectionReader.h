// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class IniFile;

// One key of a section, as a program's table of settings lists it: its name, the name that
// offices' files may still use for it, and what it means when the file leaves it empty. Its
// default is the initial value of the member the key is read into.
struct SettingKey {
    enum class Absent {
        Default,  // the default is taken without a word
        Noted,    // the default is taken and a note says so (a text, a colour)
        Stops,    // the program cannot do its job without it (the zone, the printer)
    };
    const char* name;
    Absent absent = Absent::Default;
    // The key's name before it was renamed; read when the file has no key of the new name.
    const char* oldName = nullptr;
};

// What is wrong in a program's configuration, in the order it was read: every message names
// the file, the section and the key ("FILE: [section] key what"). A note leaves the program
// running on the default; a stop means it cannot work until the file is mended.
struct SettingsReport {
    QStringList messages;
    bool stops = false;

    void note(const QString& message) { messages << message; }
    void stop(const QString& message) {
        messages << message;
        stops = true;
    }
};

// Reads one section of the configuration for every program, under one policy: every bad key
// is reported, each once, and reading goes on; a bad value keeps the default and is noted,
// except where the key's table says the program cannot work without it (it stops then).
class SectionReader {
public:
    SectionReader(IniFile& ini, QString section, SettingsReport& report);

    // The key's value: under its name, or else under its old name; empty when neither is
    // given, which is reported as the key's table says.
    QString text(const SettingKey& key);
    // The key's value into `into` when one is given; the default stays otherwise.
    void text(const SettingKey& key, QString& into);
    // A whole number from low to high; a bad one is noted and the default stays.
    void range(const SettingKey& key, int low, int high, int& into);
    // One of `choices`, matched without regard to case and kept in the case listed; a bad
    // one is noted and the default stays.
    void choice(const SettingKey& key, const QStringList& choices, QString& into);
    // A value `parse` turns into T (nothing when it cannot): a bad one is noted with `what`
    // and the default stays.
    template <typename T, typename Parse>
    void parsed(const SettingKey& key, Parse parse, const QString& what, T& into) {
        const QString v = text(key);
        if (v.isEmpty()) {
            return;
        }
        if (const std::optional<T> value = parse(v)) {
            into = *value;
        } else {
            note(key, what.arg(v));
        }
    }
    // A list of tenant ids (see tenantIds()); a bad list stops the program, as a missing one
    // does, and reads as no tenant.
    QStringList tenants(const SettingKey& key);

    void note(const SettingKey& key, const QString& what);
    void stop(const SettingKey& key, const QString& what);

    // The tenant list rule of every program: ids separated by commas, each as the service
    // keeps it (1 to 20 characters, no blank inside; blanks around an id are dropped), an id
    // listed twice kept once in its first place. An empty part ("A,,B", "A,") or a bad id
    // refuses the whole list: nothing is returned.
    static std::optional<QStringList> tenantIds(const QString& list);
    static constexpr int kTenantIdMax = 20;

private:
    QString message(const SettingKey& key, const QString& what) const;

    IniFile& m_ini;
    QString m_section;
    SettingsReport& m_report;
    // The name the file used for the key read last, for the messages.
    QString m_usedName;
};
