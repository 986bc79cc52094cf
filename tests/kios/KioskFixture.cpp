// SPDX-License-Identifier: GPL-3.0-or-later
#include "KioskFixture.h"

#include <QProcess>
#include <QtTest>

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

void createAccount(const QString& user, const QStringList& tenants) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(
        QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--abort-source-on-error"),
         QStringLiteral("--protocol=socket"), QStringLiteral("-S"), TestServer::socket(),
         QStringLiteral("-u"), QStringLiteral("root"), TestServer::database(), QStringLiteral("-e"),
         QStringLiteral("SET @desk_user = '%1', @desk_host = '%', @desk_password = '%2', "
                        "@desk_database = '%3', @desk_role = 'kios', @desk_tenant = '%4'; "
                        "SOURCE " DESK_SOURCE_DIR "/server/desk_account.sql;")
             .arg(user, kPassword, TestServer::database(), tenants.join(QLatin1Char(',')))});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QString::fromUtf8(p.readAll())));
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
