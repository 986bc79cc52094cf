// SPDX-License-Identifier: GPL-3.0-or-later
#include "KioskFixture.h"

#include "support/TestServer.h"

namespace KioskFixture {

void seedTenants(TestServer& root) {
    root.exec(QStringLiteral(
        "DELETE FROM antrian_panggil WHERE tenant_id LIKE 'KIOS_';"
        "DELETE FROM antrian WHERE tenant_id LIKE 'KIOS_';"
        "DELETE FROM antrian_hari WHERE tenant_id LIKE 'KIOS_';"
        "REPLACE INTO tenant (tenant_id, tenant_nama, tenant_urusan, tenant_huruf) VALUES "
        "('KIOSA', 'Dinas Kependudukan', 'KTP-el', 'A'),"
        "('KIOSB', 'Kantor Samsat', '', 'B'),"
        "('KIOSC', 'Kantor Pajak', '', 'C')"));
}

void createAccount(TestServer& root, const QString& user, const QStringList& tenants) {
    root.exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2';"
                             "REVOKE ALL PRIVILEGES, GRANT OPTION FROM '%1'@'%';"
                             "GRANT EXECUTE ON PROCEDURE antrian.antrian_ambil TO '%1'@'%';"
                             "GRANT EXECUTE ON PROCEDURE antrian.kios_tenant TO '%1'@'%';"
                             "DELETE FROM desk_account_tenant WHERE db_user = '%1'")
                  .arg(user, kPassword));
    for (const QString& tenant : tenants)
        root.exec(QStringLiteral("INSERT INTO desk_account_tenant (db_user, tenant_id) "
                                 "VALUES ('%1', '%2')")
                      .arg(user, tenant));
}

QStringList tickets(TestServer& root) {
    QStringList out;
    for (const QStringList& row : root.query(QStringLiteral(
             "SELECT tenant_id, ar_nomorurut FROM antrian WHERE tenant_id LIKE 'KIOS_' "
             "AND ar_tanggal = CURDATE() ORDER BY tenant_id, ar_nomorurut")))
        out.append(row.join(QLatin1Char(' ')));
    return out;
}

ConnectionSettings connection(int port, const QString& user) {
    ConnectionSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = QString::number(port);
    s.user = user;
    s.password = kPassword;
    s.database = TestServer::database();
    s.tls = QStringLiteral("off");
    return s;
}

QString clientLibrary() {
    return QStringLiteral(DESK_BUILD_DESK_DIR "/lib/libmariadb.so.3");
}

}  // namespace KioskFixture
