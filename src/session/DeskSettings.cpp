// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DeskSettings.h"

#include <QFileInfo>

#include "platform/errors/Convert.h"
#include "settings/IniFile.h"
#include "settings/Provisioning.h"

DeskSettings DeskSettings::read() {
    const QString path = Provisioning::configurationFile();
    ::IniFile file(path);
    DeskSettings settings;
    settings.connection = ConnectionSettings::read(file);
    settings.apply = !settings.connection.problem.isEmpty() || QFileInfo(path).isFile();
    if (settings.apply) {
        try {
            settings.interval =
                strToInt(file.readString(QStringLiteral("queue"), QStringLiteral("interval")));
        } catch (const std::exception&) {
            // A mistyped interval leaves the poll as it was; the connection settings count.
        }
    }
    return settings;
}
