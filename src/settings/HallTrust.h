// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <QString>

#include "settings/SectionReader.h"

// The files that steer a hall program (the display, the kiosk) and that the office's
// administrator sets: config/configuration.ini of its folder (which server, which tenants)
// and the office's recordings in config/audio. They are trusted as the security settings
// are (SecuritySettings::distrust): root's or the running user's own, and neither their
// group nor others may change them, nor their folder. Whoever else could change them could
// point the display at a server of their own or plant what it says.
namespace HallTrust {

// The mode of the configuration a hall program copies from its default on a first start.
constexpr mode_t kConfigurationMode = 0640;

// Stops the program, with the reason in the report, when the folder's configuration file
// exists and may not be trusted.
void checkConfiguration(const QString& folder, SettingsReport& report);

// The folder's config/audio when it and every file in it may be trusted, or when it does
// not exist; otherwise empty (the shipped recordings only), with the reason noted.
QString officeRecordings(const QString& folder, SettingsReport& report);

}  // namespace HallTrust
