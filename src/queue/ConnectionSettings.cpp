// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/ConnectionSettings.h"

#include "data/DbConnection.h"
#include "data/Wipe.h"
#include "settings/IniFile.h"

ConnectionSettings ConnectionSettings::read(IniFile& file) {
    const QString section = QStringLiteral("connections");
    ConnectionSettings s;
    s.server = file.readString(section, QStringLiteral("server"));
    s.user = file.readString(section, QStringLiteral("user"));
    s.password = file.readString(section, QStringLiteral("password"));
    s.database = file.readString(section, QStringLiteral("database"));
    s.port = file.readString(section, QStringLiteral("port"));
    s.tls = file.readString(section, QStringLiteral("tls"));
    s.tlsCa = file.readString(section, QStringLiteral("tls_ca"));
    s.tlsFingerprint = file.readString(section, QStringLiteral("tls_fingerprint"));
    return s;
}

void ConnectionSettings::applyTo(DbConnection& connection) const {
    connection.setDriverName(QStringLiteral("MySQL"));
    connection.setParam(QStringLiteral("Server"), server);
    connection.setParam(QStringLiteral("Database"), database);
    connection.setParam(QStringLiteral("User_Name"), user);
    connection.setParam(QStringLiteral("Password"), password);
    connection.setParam(QStringLiteral("Port"), port);
    connection.setParam(QStringLiteral("TLS"), tls);
    connection.setParam(QStringLiteral("TLS_CA"), tlsCa);
    connection.setParam(QStringLiteral("TLS_FINGERPRINT"), tlsFingerprint);
}

void ConnectionSettings::wipePassword() {
    wipe(password);
}
