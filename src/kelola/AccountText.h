// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "queue/QueueTypes.h"

struct ConnectionSettings;

// The programs' database accounts as the office program shows them: the roles the service
// makes accounts for, their names for people, and the configuration a new password goes into.
namespace AccountText {

// desk, layar, kios, laporan: the roles an account can be made for, in the order offered.
QStringList roles();
// "Meja loket", "Layar", "Kios", "Laporan"; an unknown role as it is.
QString roleLabel(const QString& role);

// The lines of that role's program's configuration.ini that sign it in with the account:
// [connections] with the server, port and database of `server` (the office program's own)
// and the account's name and password, and for the display and the kiosk their section with
// `tenant`, the zone they show (`zone`: tenant ids separated by commas). Comments name the
// program and its file.
QString configuration(const AccountSecret& secret, const QString& zone,
                      const ConnectionSettings& server);

}  // namespace AccountText
