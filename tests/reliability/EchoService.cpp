// SPDX-License-Identifier: GPL-3.0-or-later
#include "EchoService.h"

#include <QStringList>

#include "support/TestServer.h"
#include "support/TestSupport.h"

namespace {

// Sets up a small database whose procedures log each argument they receive, then reads the log
// back so that it can be compared with what the client meant to send. The constructor creates the
// table, procedures and account through the root connection, and configure() makes a desk folder
// sign in with that account. Calls then fill the table, received() returns it as hex, and sent()
// builds the entry to expect. The log lives on the server, not in the object, so constructing
// another instance there empties it.
const char kDatabase[] = "reliability_echo";
const char kAccount[] = "echodesk";
// The SQL in the constructor spells out the database, account and password again, so a change to
// these constants must be made there too.
const char kAccountPassword[] = "echo-desk-pw";

}  // namespace

// The server passed in is kept by reference and must outlive this object. The procedures run with
// their definer's rights, so the account can log through them without any right to the table.
// login_cek inserts before it selects, so a refused login still leaves its three rows. BINARY
// makes its comparison exact, including case.
EchoService::EchoService(TestServer& root) : m_root(root) {
    // Parameters are LONGTEXT in the connection's character set, so that nothing the desk
    // can send is cut or refused before the body runs; the table keeps raw bytes.
    m_root.exec(
        QStringLiteral(
            "CREATE DATABASE IF NOT EXISTS reliability_echo;"
            "CREATE OR REPLACE TABLE reliability_echo.received (id INT AUTO_INCREMENT PRIMARY KEY,"
            " proc VARCHAR(64) NOT NULL, param VARCHAR(64) NOT NULL, value LONGBLOB);"
            "CREATE OR REPLACE PROCEDURE reliability_echo.login_cek("
            " vLevel LONGTEXT CHARACTER SET utf8mb4, vUser LONGTEXT CHARACTER SET utf8mb4,"
            " vPass LONGTEXT CHARACTER SET utf8mb4) MODIFIES SQL DATA SQL SECURITY DEFINER "
            "BEGIN"
            " INSERT INTO received (proc, param, value) VALUES ('login_cek', 'vLevel', vLevel),"
            " ('login_cek', 'vUser', vUser), ('login_cek', 'vPass', vPass);"
            " SELECT 'Echo Operator' AS user_fullname, 'ECHO' AS tenant_id,"
            " 'Echo Tenant' AS tenant_nama, '' AS tenant_urusan, '5' AS user_loket,"
            " vUser AS user_name FROM DUAL"
            " WHERE BINARY vUser = '%1' AND BINARY vPass = '%2';"
            "END;"
            "CREATE OR REPLACE PROCEDURE reliability_echo.user_cek_sandi("
            " var_nip LONGTEXT CHARACTER SET utf8mb4) MODIFIES SQL DATA SQL SECURITY DEFINER "
            "BEGIN"
            " INSERT INTO received (proc, param, value) VALUES ('user_cek_sandi', 'var_nip', "
            "var_nip);"
            " SELECT '%3' AS sandi_sekarang;"
            "END;"
            "CREATE OR REPLACE PROCEDURE reliability_echo.user_ubah_sandi("
            " var_user LONGTEXT CHARACTER SET utf8mb4, var_sandi LONGTEXT CHARACTER SET utf8mb4)"
            " MODIFIES SQL DATA SQL SECURITY DEFINER "
            "BEGIN"
            " INSERT INTO received (proc, param, value) VALUES ('user_ubah_sandi', 'var_user',"
            " var_user), ('user_ubah_sandi', 'var_sandi', var_sandi);"
            "END;"
            "CREATE USER IF NOT EXISTS 'echodesk'@'%' IDENTIFIED BY 'echo-desk-pw';"
            "GRANT EXECUTE ON PROCEDURE reliability_echo.login_cek TO 'echodesk'@'%';"
            "GRANT EXECUTE ON PROCEDURE reliability_echo.user_cek_sandi TO 'echodesk'@'%';"
            "GRANT EXECUTE ON PROCEDURE reliability_echo.user_ubah_sandi TO 'echodesk'@'%'")
            .arg(QLatin1String(kUser), QLatin1String(kPassword), QLatin1String(kCurrentPassword)));
}

QString EchoService::account() {
    return QLatin1String(kAccount);
}
QString EchoService::accountPassword() {
    return QLatin1String(kAccountPassword);
}
QString EchoService::database() {
    return QLatin1String(kDatabase);
}

// Port 0 selects the shared test server's port; any other value is written as given.
void EchoService::configure(DeskFolder& folder, int port) const {
    folder.writeConfig({{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("port"), QString::number(port ? port : TestServer::port())},
                        {QStringLiteral("user"), QLatin1String(kAccount)},
                        {QStringLiteral("password"), QLatin1String(kAccountPassword)},
                        {QStringLiteral("database"), QLatin1String(kDatabase)}},
                       QStringLiteral("60000"));
}

QList<EchoService::Received> EchoService::received() const {
    QList<Received> list;
    // Hex keeps the stored bytes clear of any character set conversion on the way back, and the
    // auto-increment id gives the order of arrival.
    const auto rows = m_root.query(QStringLiteral(
        "SELECT proc, param, HEX(value) FROM reliability_echo.received ORDER BY id"));
    for (const QStringList& row : rows) {
        list.append({row.at(0), row.at(1), row.at(2)});
    }
    return list;
}

void EchoService::clear() {
    m_root.exec(QStringLiteral("TRUNCATE reliability_echo.received"));
}

EchoService::Received EchoService::sent(const QString& procedure, const QString& parameter,
                                        const QString& value) {
    // SQL's HEX() writes capitals while toHex() writes small letters, so without toUpper() equal
    // bytes would compare as different. For example, "é" becomes C3A9.
    return {procedure, parameter, QString::fromLatin1(value.toUtf8().toHex().toUpper())};
}

QString describe(const QList<EchoService::Received>& list) {
    QStringList lines;
    for (const auto& r : list) {
        // Two hex digits make a byte, so the cut falls after 40 bytes, while the note gives the
        // full length: a 100-byte value shows 80 digits and "(100 bytes)".
        const QString hex =
            r.hex.size() > 80
                ? r.hex.left(80) + QStringLiteral("... (%1 bytes)").arg(r.hex.size() / 2)
                : r.hex;
        lines << r.procedure + QLatin1Char('.') + r.parameter + QStringLiteral(" = ") + hex;
    }
    return lines.join(QLatin1Char('\n'));
}
