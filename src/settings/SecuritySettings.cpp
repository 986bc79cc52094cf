// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SecuritySettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/services/Paths.h"
#include "settings/IniFile.h"

namespace {

// Root's, or the running user's own: nobody else could have put it there.
bool ownedByTrustedUser(const struct stat& status) {
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// Tests the owner before the mode, so an entry of another user is reported by its owner even when
// its mode is too open as well. It works on a status already taken, which lets distrustEntry() use
// it for the entry and again for its folder. Empty means neither test objected.
QString unsafeBits(const struct stat& status) {
    if (!ownedByTrustedUser(status)) {
        return QStringLiteral("it belongs to user %1, not to root").arg(status.st_uid);
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: a
        // plain file's 0100664 is shown as 0664.
        return QStringLiteral("its group or other users may change it (mode %1)")
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return {};
}

QString refusedBecause(const QString& path, const QString& why) {
    return QStringLiteral("%1 is not used: %2").arg(path, why);
}

// Why a file (folderWanted: a folder) may not be trusted, empty when it may.
QString distrustEntry(const QString& path, bool folderWanted) {
    struct stat status {};
    // lstat() examines a link itself; stat() would follow it, and the symbolic link test below
    // could never be true.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (S_ISLNK(status.st_mode)) {
        return QStringLiteral("it is a symbolic link");
    }
    if (folderWanted && !S_ISDIR(status.st_mode)) {
        return QStringLiteral("it is not a folder");
    }
    if (!folderWanted && !S_ISREG(status.st_mode)) {
        return QStringLiteral("it is not a plain file");
    }
    if (QString why = unsafeBits(status); !why.isEmpty()) {
        return why;
    }
    // The folder it is in as it really is: whoever may change that may swap it.
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    struct stat folderStatus {};
    // canonicalPath() is empty for a folder that does not exist. Links are already resolved in it,
    // so a plain stat() is enough here.
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &folderStatus) != 0) {
        return QStringLiteral("its folder cannot be examined");
    }
    // A sticky folder (/tmp) lets nobody but the owner, trusted here, rename or remove it.
    const bool sticky = (folderStatus.st_mode & S_ISVTX) != 0 && ownedByTrustedUser(folderStatus);
    // Root's /tmp with mode 1777 passes although others may write it, because it is sticky. A
    // sticky folder of another user is still refused, as `sticky` also asks for a trusted owner.
    if (QString why = unsafeBits(folderStatus); !why.isEmpty() && !sticky) {
        return QStringLiteral("its folder %1: %2").arg(folder, why);
    }
    return {};
}

}  // namespace

namespace SecuritySettings {

QString file() {
    return Paths::installFolder() + QStringLiteral("/security/security.ini");
}

QString distrust(const QString& path) {
    return distrustEntry(path, false);
}

QString distrustFolder(const QString& path) {
    return distrustEntry(path, true);
}

Result read() {
    return read(file());
}

Result read(const QString& path) {
    Result result;
    struct stat status {};
    // ENOENT alone leaves the state Absent. After any other failure, such as a folder that may not
    // be searched, distrust() is left to refuse the file with the system's reason.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT) {
        return result;
    }
    // Set before the checks, so each early return below only has to give its reason; Read is set
    // when all of them have passed. A refused result may already hold values in `tls`, so a caller
    // must go by `state`.
    result.state = Result::State::Refused;
    if (const QString why = distrust(path); !why.isEmpty()) {
        result.reason = refusedBecause(path, why);
        return result;
    }
    IniFile ini(path);
    const QString section = QStringLiteral("connections");
    result.tls.mode = ini.readString(section, QStringLiteral("tls"));
    if (const QString why = ini.refusal(); !why.isEmpty()) {
        result.reason = refusedBecause(path, why);
        return result;
    }
    result.tls.ca = ini.readString(section, QStringLiteral("tls_ca"));
    result.tls.fingerprint = ini.readString(section, QStringLiteral("tls_fingerprint"));
    // An empty tls_ca names no file to examine. A named one must pass the same test as the
    // settings file, and the reason then names both files.
    if (!result.tls.ca.isEmpty()) {
        if (const QString why = distrust(result.tls.ca); !why.isEmpty()) {
            result.reason =
                refusedBecause(result.tls.ca, why) + QStringLiteral(" (tls_ca of %1)").arg(path);
            return result;
        }
    }
    result.state = Result::State::Read;
    return result;
}

}  // namespace SecuritySettings
