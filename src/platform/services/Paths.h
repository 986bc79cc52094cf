// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The two base folders of every path the desk builds.
namespace Paths {

// The folder of the running executable, without a trailing separator; also known before
// the application object exists.
QString installFolder();

// The process's current folder at the moment of the call.
QString workingFolder();

// Tests run the desk's code from their own executables; they point the install folder
// at a desk folder of their own. An empty path restores the executable's folder.
void setInstallFolderOverride(const QString& folder);

}  // namespace Paths
