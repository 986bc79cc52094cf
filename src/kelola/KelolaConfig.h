// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "queue/ConnectionSettings.h"

// The office program's settings: [connections] as every program of the hall reads them, and
// [kelola] kantor, the office's name at the head of every report.
struct KelolaConfig {
    ConnectionSettings connections;
    QString office;
    // Why the program cannot reach the service with these settings, for a message.
    QStringList errors;

    // config/configuration.ini of the program's folder, copied from config-default/ at the
    // first start.
    static KelolaConfig read(const QString& folder);
};
