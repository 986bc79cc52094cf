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

    // The section as one pass over the file reads it; a missing file or key reads as empty.
    static ConnectionSettings read(IniFile& file);

    // Points the connection at the service: the driver, and each setting as the named
    // parameter the connection takes (an empty one removed, so the library's default holds).
    void applyTo(DbConnection& connection) const;

    // Overwrites the password held here.
    void wipePassword();
};
