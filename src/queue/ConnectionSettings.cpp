// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/ConnectionSettings.h"

#include "data/DbConnection.h"
#include "data/Wipe.h"
#include "settings/IniFile.h"
#include "settings/SecuritySettings.h"

#include <QFileInfo>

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
    // A refused file gets this one message, and the checks for a server and an account are
    // skipped, as they would only blame missing keys.
    if (const QString why = file.refusal(); !why.isEmpty()) {
        s.problem =
            QStringLiteral("The configuration file %1 cannot be read: %2").arg(file.path(), why);
    } else if (QFileInfo(file.path()).isFile()) {
        // Checked only for a file that exists. A missing one leaves the server empty with no
        // problem set.
        if (s.server.isEmpty()) {
            s.serverMissing = true;
            s.problem = QStringLiteral("No database server is set in %1 ([connections] server)")
                            .arg(file.path());
        }
        // Kept apart from the problem, since both can hold at once; applyTo then reports the
        // problem first.
        if (s.user.isEmpty()) {
            s.missingAccount = QStringLiteral(
                                   "No database account is set in %1 ([connections] "
                                   "user and password)")
                                   .arg(file.path());
        }
    }
    const SecuritySettings::Result security = SecuritySettings::read();
    // The three TLS values are replaced together, even by empty ones, so values from the two files
    // are never mixed.
    if (security.state == SecuritySettings::Result::State::Read) {
        s.tls = security.tls.mode;
        s.tlsCa = security.tls.ca;
        s.tlsFingerprint = security.tls.fingerprint;
    } else if (security.state == SecuritySettings::Result::State::Refused) {
        // Cleared so that the configuration file's own TLS values do not stand in for the refused
        // ones.
        s.tls.clear();
        s.tlsCa.clear();
        s.tlsFingerprint.clear();
        // An unreadable configuration file keeps its message. A missing server gives way to the
        // refusal, and the flag is reset because naming a server would not cure it.
        if (s.problem.isEmpty() || s.serverMissing) {
            s.problem = security.reason;
            s.serverMissing = false;
        }
    }
    return s;
}

// Empty values are passed on too, so that a second call on the same connection replaces what an
// earlier one set, including an old refusal text.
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
    connection.setParam(QStringLiteral("Refusal"), problem.isEmpty() ? missingAccount : problem);
}

// Call applyTo first: it hands over the password held here.
void ConnectionSettings::wipePassword() {
    wipe(password);
}
