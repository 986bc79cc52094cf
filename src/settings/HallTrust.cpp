// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/HallTrust.h"

#include <sys/stat.h>

#include <QFile>

#include "settings/SecuritySettings.h"

namespace {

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
        return recordings;
    }
    if (const QString why = SecuritySettings::distrustFolder(recordings); !why.isEmpty()) {
        report.note(QStringLiteral("%1 is not used, the shipped recordings are played: %2. "
                                   "Only the administrator may change the office's "
                                   "recordings (owner root, mode 0755 or stricter)")
                        .arg(recordings, why));
        return {};
    }
    return recordings;
}

}  // namespace HallTrust
