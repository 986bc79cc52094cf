// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "settings/PlainFile.h"

// The configuration file's place, and putting a default copy there on first start.
namespace Provisioning {

// Install folder + "/config/configuration.ini": the file the desk reads and writes.
QString configurationFile();

// When the working folder has no config/configuration.ini file, creates config/ there and
// copies config-default/configuration.ini into it, never overwriting; the copy gets
// PlainFile::kNewFileMode. A default copy that is not a plain file is not copied. Errors pass
// through as DeskError.
void provision();
// The same for the given folder and mode: a hall program keeps its configuration beside
// itself, and only its owner may change it (HallTrust refuses it otherwise).
void provision(const QString& folder, mode_t mode = PlainFile::kNewFileMode);

// True when the folder exists at the end; creates missing folders outermost first.
// Throws DeskError "Failed to create directory: <path>" when a creation fails.
bool EnsureDirectory(const QString& path);

}  // namespace Provisioning
