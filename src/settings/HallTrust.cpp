// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/HallTrust.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/SecuritySettings.h"

namespace {

// Judges whether the configuration and the office's recordings under a folder may be used, leaving
// the verdict on each path to SecuritySettings. Both checks first ask whether the name is there at
// all, with lstat, so that a link leading nowhere still counts as present. They differ in the
// outcome: a distrusted configuration is reported as a stop, distrusted recordings only as a note
// with an empty path returned.
bool exists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

}  // namespace

namespace HallTrust {

void checkConfiguration(const QString& folder, SettingsReport& report) {
    const QString file = folder + QStringLiteral("/config/configuration.ini");
    if (!exists(file)) {
        return;
    }
    if (const QString why = SecuritySettings::distrust(file); !why.isEmpty()) {
        report.stop(QStringLiteral("%1 is not used: %2. Only the administrator may change "
                                   "the configuration (owner root, mode 0640 or stricter)")
                        .arg(file, why));
    }
}

QString officeRecordings(const QString& folder, SettingsReport& report) {
    const QString recordings = folder + QStringLiteral("/config/audio");
    if (!exists(recordings)) {
        // The path goes back even though nothing is there: an empty result is kept for recordings
        // that were refused.
        return recordings;
    }
    // The folder as it really is, where a link leads (the folder holding the link is the
    // configuration's, checked with it).
    const QString real = QFileInfo(recordings).canonicalFilePath();
    QString refused = real;
    QString why = real.isEmpty() ? QStringLiteral("it cannot be resolved")
                                 : SecuritySettings::distrustFolder(real);
    // Hidden and system entries are listed as well, so that dot files, FIFOs and broken links do
    // not escape the check.
    const QStringList names = QDir(real).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Stops at the first entry with a reason, which leaves its path in refused for the note. When
    // the link could not be resolved, why is already set and no entry is looked at.
    for (auto name = names.cbegin(); why.isEmpty() && name != names.cend(); ++name) {
        refused = real + QLatin1Char('/') + *name;
        why = SecuritySettings::distrust(refused);
    }
    if (why.isEmpty()) {
        return recordings;
    }
    report.note(QStringLiteral("%1 is not used, the shipped recordings are played: %2: %3. "
                               "Only the administrator may change the office's recordings "
                               "(owner root, mode 0755 or stricter)")
                    .arg(recordings, refused, why));
    return {};
}

}  // namespace HallTrust
