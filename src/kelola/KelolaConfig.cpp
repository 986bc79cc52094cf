// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/KelolaConfig.h"

#include "platform/errors/DeskError.h"
#include "settings/IniFile.h"
#include "settings/Provisioning.h"

// Prepares the program's folder, reads its configuration file and gathers every problem in
// `errors` instead of throwing a DeskError from the preparation.
KelolaConfig KelolaConfig::read(const QString& folder) {
    KelolaConfig c;
    try {
        Provisioning::provision(folder);
    } catch (const DeskError& e) {
        // Reading goes on after this, so one message can tell this problem and those of the
        // connection together.
        c.errors << e.message();
    }
    IniFile ini(folder + QStringLiteral("/config/configuration.ini"));
    c.connections = ConnectionSettings::read(ini);
    c.office = ini.readString(QStringLiteral("kelola"), QStringLiteral("kantor")).trimmed();
    if (c.office.isEmpty()) {
        c.office = QStringLiteral("KANTOR PELAYANAN");
    }
    for (const QString& problem : {c.connections.problem, c.connections.missingAccount}) {
        if (!problem.isEmpty()) {
            c.errors << problem;
        }
    }
    return c;
}
