// SPDX-License-Identifier: GPL-3.0-or-later
#include "KioskFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "support/AccountScript.h"
#include "support/TestServer.h"

namespace KioskFixture {

// Can be run again and again: REPLACE overwrites tenants that are already there. In LIKE, the
// underscore stands for exactly one character, so 'KIOS_' covers KIOSA, KIOSB and KIOSC but no
// longer id.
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

// A failed QVERIFY2 returns from this function only; the test is marked as failed, but the caller
// runs on.
void createAccount(const QString& user, const QStringList& tenants) {
    const QString failed =
        makeAccount({user, kPassword, QStringLiteral("kios"), tenants.join(QLatin1Char(','))});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// "Today" is the date of the database server (CURDATE). Numbers come without padding, so the
// ticket printed as "A 001" is "KIOSA 1" here.
QStringList tickets(TestServer& root) {
    QStringList out;
    for (const QStringList& row : root.query(QStringLiteral(
             "SELECT tenant_id, ar_nomorurut FROM antrian WHERE tenant_id LIKE 'KIOS_' "
             "AND ar_tanggal = CURDATE() ORDER BY tenant_id, ar_nomorurut"))) {
        out.append(row.join(QLatin1Char(' ')));
    }
    return out;
}

ConnectionSettings connection(int port, const QString& user) {
    ConnectionSettings s = TestServer::connection(user, kPassword, port);
    s.tls = QStringLiteral("off");
    return s;
}

QString clientLibrary() {
    return QStringLiteral(DESK_BUILD_DESK_DIR "/lib/libmariadb.so.3");
}

// The folder must not hold the library link yet: QFile::link() does not overwrite, and the check
// then stops before the configuration is written.
void writeKioskFolder(const QString& folder, int serverPort, const QByteArray& kios,
                      const QString& user) {
    const ConnectionSettings c = connection(serverPort, user);
    QDir dir(folder);
    QVERIFY(dir.mkpath(QStringLiteral("config")) && dir.mkpath(QStringLiteral("lib")));
    QVERIFY(QFile::link(clientLibrary(), dir.filePath(QStringLiteral("lib/libmariadb.so.3"))));
    QFile f(dir.filePath(QStringLiteral("config/configuration.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One arg() call with all six values fills the places in a single pass, so a "%1" inside a
    // password stays as it is. `kios` is appended as raw bytes right after the [kios] header and
    // needs its own line ends.
    f.write(QStringLiteral("[connections]\nserver=%1\nport=%2\nuser=%3\npassword=%4\n"
                           "database=%5\ntls=%6\n\n[kios]\n")
                .arg(c.server, c.port, c.user, c.password, c.database, c.tls)
                .toUtf8() +
            kios);
}

}  // namespace KioskFixture
