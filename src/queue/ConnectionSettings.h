// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DbConnection;
class IniFile;

// Where the queue service is and how to reach it: the section [connections] of the
// configuration file. Every program of the hall reads it here, so a new key is added once.
struct ConnectionSettings {
    QString server;
    QString port;
    QString user;
    QString password;
    QString database;
    QString tls;
    QString tlsCa;
    QString tlsFingerprint;

    // Why no connection may be made with these settings, ready for a message, empty when one
    // may: a configuration file that exists but cannot be read, one that names no server,
    // or an administrator's security file that is refused (SecuritySettings).
    QString problem;
    // Whether the problem is only that the file, read, names no server: the operator may set
    // one in the connection settings.
    bool serverMissing = false;
    // Why a sign-in cannot succeed: the file names no database account.
    QString missingAccount;

    // The section as one pass over the file reads it; a missing file or key reads as empty.
    // The TLS keys of the administrator's security file, where there is one, replace those of
    // the file.
    static ConnectionSettings read(IniFile& file);

    // Points the connection at the service: the driver, and each setting as the named
    // parameter the connection takes (an empty one removed, so the library's default holds).
    // With a problem or a missing account, every connection attempt fails with its text.
    void applyTo(DbConnection& connection) const;

    // Overwrites the password held here.
    void wipePassword();
};
