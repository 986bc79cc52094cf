// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayarZone.h"

#include <QFile>
#include <QtTest>

#include "queue/ConnectionSettings.h"
#include "server/SqlSession.h"
#include "support/AccountScript.h"

// Prepares a queue zone in the test database and a folder from which a display can run against it.
// Construction resets both tenants and gives them their letters through the root connection, then
// points the desks' connection at the same server. Tests issue tickets through root and call them
// through the desks' client, and destruction deletes the calls and tickets again. The tenant ids
// derive from m_prefix, so it must stay the first member initialised.
LayarZone::LayarZone(const QString& prefix)
    : m_prefix(prefix),
      m_root(std::make_unique<TestServer>()),
      m_desk(QStringLiteral(LAYAR_BUILD_DIR "/lib/libmariadb.so.3")) {
    resetTenant(*m_root, tenantA(), nameA());
    resetTenant(*m_root, tenantB(), nameB());
    m_root->exec(QStringLiteral("UPDATE tenant SET tenant_huruf = 'A' WHERE tenant_id = '%1';"
                                "UPDATE tenant SET tenant_huruf = 'B' WHERE tenant_id = '%2'")
                     .arg(tenantA(), tenantB()));
    m_desk.client().apply(TestServer::connection());
}

LayarZone::~LayarZone() {
    // With the server gone there is nothing to clean, so the deletes are skipped. The tenant rows
    // themselves are left in place.
    if (TestServer::running()) {
        for (const QString& t : {tenantA(), tenantB()}) {
            m_root->exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = '%1';"
                                        "DELETE FROM antrian WHERE tenant_id = '%1'")
                             .arg(t));
        }
    }
}

QString LayarZone::makeAccount(const QString& tenants, const QString& role) {
    // The leading :: is required: inside the class the plain name finds this member, which hides
    // the free function.
    return ::makeAccount({user(), password(), role, tenants});
}

QString LayarZone::ticket(const QString& tenant, int number) {
    m_root->exec(QStringLiteral("INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) "
                                "VALUES ('%1', CURDATE(), %2)")
                     .arg(tenant)
                     .arg(number));
    // The id is looked up by tenant, day and number, so use each number once per tenant and day.
    return m_root->value(QStringLiteral("SELECT ar_id FROM antrian WHERE tenant_id = '%1' "
                                        "AND ar_tanggal = CURDATE() AND ar_nomorurut = %2")
                             .arg(tenant)
                             .arg(number));
}

void LayarZone::call(const QString& ticketId, const QString& loket) {
    QueueOperation op(m_desk.client());
    op->call(ticketId, loket);
}

LayarFolder::LayarFolder(const QString& audioDir) {
    QDir d(m_dir.path());
    // The directories must exist first, since neither linking nor opening a file creates its
    // parents.
    d.mkpath(QStringLiteral("lib"));
    d.mkpath(QStringLiteral("config"));
    QFile::link(QStringLiteral(LAYAR_BUILD_DIR "/lib/libmariadb.so.3"),
                d.filePath(QStringLiteral("lib/libmariadb.so.3")));
    // A relative audioDir would be resolved from the link's own directory, so pass an absolute
    // path.
    QFile::link(audioDir, d.filePath(QStringLiteral("audio")));
}

void LayarFolder::writeConfig(const QMap<QString, QString>& connections,
                              const QMap<QString, QString>& layar) {
    QByteArray text = "[connections]\n";
    // QMap iterates in key order, so lines come out sorted, for example database before port,
    // whatever order the caller used. Values are written unescaped.
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
    }
    text += "[layar]\n";
    for (auto it = layar.begin(); it != layar.end(); ++it) {
        text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
    }
    QFile f(m_dir.filePath(QStringLiteral("config/configuration.ini")));
    // Truncating lets a test call this again to replace the whole configuration. On failure
    // QVERIFY returns from this function only, and the caller carries on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void LayarFolder::writeZoneConfig(const LayarZone& zone, const QString& tenants) {
    writeConfig({{"server", "127.0.0.1"},
                 {"port", QString::number(TestServer::port())},
                 {"user", zone.user()},
                 {"password", zone.password()},
                 {"database", TestServer::database()}},
                {{"tenant", tenants}, {"kantor", "KANTOR UJI"}, {"suara", "on"}});
}
