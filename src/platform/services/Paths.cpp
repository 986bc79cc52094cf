// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_override;
}

namespace Paths {

QString installFolder() {
    if (!g_override.isEmpty()) {
        return g_override;
    }
    if (QCoreApplication::instance() == nullptr) {
        // Before the application object exists: the same link the toolkit reads.
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    }
    // Qt reads /proc/self/exe for this.
    return QCoreApplication::applicationDirPath();
}

QString workingFolder() {
    return QDir::currentPath();
}

void setInstallFolderOverride(const QString& folder) {
    g_override = folder;
}

}  // namespace Paths
