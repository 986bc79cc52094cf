// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/AccountText.h"

#include "queue/ConnectionSettings.h"

namespace {

struct RoleProgram {
    const char* role;
    const char* label;
    const char* program;  // the program and its package: /etc/PROGRAM/configuration.ini
    const char* section;  // the section of its zone, empty when it has none in the file
};

// The desk's zone is its operator's tenant and the report's the account's own: only the
// display and the kiosk list their tenants in the file.
constexpr RoleProgram kRoles[] = {
    {"desk", "Meja loket", "adminloket", ""},
    {"layar", "Layar", "layarantrian", "layar"},
    {"kios", "Kios", "ambilantrian", "kios"},
    {"laporan", "Laporan", "kelolaantrian", ""},
};

const RoleProgram* find(const QString& role) {
    for (const RoleProgram& r : kRoles) {
        if (role == QLatin1String(r.role)) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

namespace AccountText {

QStringList roles() {
    QStringList out;
    for (const RoleProgram& r : kRoles) {
        out << QLatin1String(r.role);
    }
    return out;
}

QString roleLabel(const QString& role) {
    const RoleProgram* r = find(role);
    return r != nullptr ? QString::fromUtf8(r->label) : role;
}

QString configuration(const AccountSecret& secret, const QString& zone,
                      const ConnectionSettings& server) {
    const RoleProgram* r = find(secret.role);
    QString text;
    if (r != nullptr) {
        text += QStringLiteral("; %1 (%2): /etc/%2/configuration.ini\n")
                    .arg(QString::fromUtf8(r->label), QLatin1String(r->program));
    }
    if (secret.host != u"%") {
        text += QStringLiteral("; akun ini hanya dapat masuk dari komputer %1\n").arg(secret.host);
    }
    text += QStringLiteral("[connections]\nserver=%1\nport=%2\nuser=%3\npassword=%4\ndatabase=%5\n")
                .arg(server.server, server.port, secret.user, secret.password, server.database);
    if (r != nullptr && *r->section != '\0') {
        text += QStringLiteral("\n[%1]\ntenant=%2\n").arg(QLatin1String(r->section), zone);
    }
    return text;
}

}  // namespace AccountText
