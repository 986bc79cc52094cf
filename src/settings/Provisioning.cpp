// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Provisioning.h"

#include <QDir>
#include <QFileInfo>

#include "platform/errors/DeskError.h"
#include "platform/services/Paths.h"
#include "settings/PlainFile.h"

namespace Provisioning {

// Names the configuration file and, when a working folder has none, puts a copy of its default
// there. The target is created last, after its folder exists and the default has been read, so a
// default that cannot be read leaves no configuration behind. Reading goes through PlainFile,
// whose limits on size and file type thus hold for the default too.
QString configurationFile() {
    return Paths::installFolder() + QStringLiteral("/config/configuration.ini");
}

namespace {

bool createFolder(QString folder) {
    // QFileInfo("/a/config/").path() is "/a/config", the folder itself and not its parent, so the
    // slash has to go first. A lone "/" is kept.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    if (QFileInfo(folder).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(folder).path();
    // The root is its own parent, which ends the recursion. The parent is made first because mkdir
    // creates one level only.
    return parent != folder && createFolder(parent) && QDir().mkdir(folder);
}

}  // namespace

bool EnsureDirectory(const QString& path) {
    if (!createFolder(path)) {
        throw DeskError(QStringLiteral("Failed to create directory: %1").arg(path));
    }
    return true;
}

void provision() {
    provision(Paths::workingFolder());
}

void provision(const QString& working, mode_t mode) {
    const QString target = working + QStringLiteral("/config/configuration.ini");
    if (QFileInfo(target).isFile()) {
        return;
    }
    EnsureDirectory(working + QStringLiteral("/config/"));
    const QString source = working + QStringLiteral("/config-default/configuration.ini");
    const PlainFile::Contents contents = PlainFile::read(source);
    if (contents.state == PlainFile::Contents::State::Missing) {
        throw DeskError(
            QStringLiteral("Cannot copy %1 to %2: the file was not found").arg(source, target));
    }
    if (contents.state == PlainFile::Contents::State::Refused) {
        throw DeskError(
            QStringLiteral("Cannot copy %1 to %2: %3").arg(source, target, contents.reason));
    }
    // The copy holds the database password: it gets the mode of a new configuration file,
    // whatever the default copy's mode is.
    try {
        PlainFile::create(target, contents.data, mode);
    } catch (const DeskError& e) {
        throw DeskError(QStringLiteral("Cannot copy %1: %2").arg(source, e.message()));
    }
}

}  // namespace Provisioning
