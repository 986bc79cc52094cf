// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// server/desk_account.sql run as an office runs it: the mariadb client as root on the test
// server, through its socket.

// A MariaDB string literal of s (backslash escapes are on in the default sql_mode).
QString sqlLiteral(const QString& s);

struct ClientRun {
    int exitCode = -1;
    QString output;
};

// Sources server/desk_account.sql after the given SETs. Without --abort-source-on-error the
// client would report an error in the file yet exit 0.
ClientRun runAccountScript(const QString& sets);

// One account of a role, as the script's settings name it: the user and password, the role
// (desk, kios, layar) and the tenants it is listed with, comma-separated.
struct AccountSettings {
    QString user;
    QString password;
    QString role;
    QString tenants;
};

// Makes (or remakes) the account on the test server's database, from any host; every value
// goes to the script as a quoted literal. Empty on success, the client's output otherwise.
QString makeAccount(const AccountSettings& account);
