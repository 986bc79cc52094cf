/*
 * Answers the install folder from g_override while that is non-empty, otherwise from Qt; the
 * working folder ignores the override.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;
}

namespace Paths {

QString installFolder() {
    if (!g_override.isEmpty()) {
        return g_override;
    }
    // Qt reads /proc/self/exe for this.
    return QCoreApplication::applicationDirPath();
}

QString workingFolder() { return QDir::currentPath(); }

void setInstallFolderOverride(const QString& folder) { g_override = folder; }

}  // namespace Paths
