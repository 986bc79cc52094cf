// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AccountScript.h"

#include <QProcess>
#include <QStringList>

#include "support/TestServer.h"

// Builds SQL string literals and runs the account script through the mariadb client. makeAccount
// turns the account's values into one SET statement, runAccountScript puts it before the SOURCE
// command in a single client run, and the exit code decides whether the client's output is
// returned as the error.
QString sqlLiteral(const QString& s) {
    QString e = s;
    // Backslashes are doubled first; the other order would also double the backslash just put
    // before a quote, and that quote would end the literal.
    e.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + e + '\'';
}

ClientRun runAccountScript(const QString& sets) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("mariadb", {"--no-defaults", "--abort-source-on-error", "--protocol=socket", "-S",
                        TestServer::socket(), "-u", "root", TestServer::database(), "-e",
                        sets + "; SOURCE " DESK_SOURCE_DIR "/server/desk_account.sql;"});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    // A crashed or killed client becomes -1, so it can't pass for success.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

QString makeAccount(const AccountSettings& account) {
    const ClientRun run = runAccountScript(
        QStringLiteral("SET @desk_user = %1, @desk_host = '%', @desk_password = %2, "
                       "@desk_database = %3, @desk_role = %4, @desk_tenant = %5")
            .arg(sqlLiteral(account.user), sqlLiteral(account.password),
                 sqlLiteral(TestServer::database()), sqlLiteral(account.role),
                 sqlLiteral(account.tenants)));
    return run.exitCode == 0 ? QString() : run.output;
}
