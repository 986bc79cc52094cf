// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "queue/ConnectionSettings.h"

class TestServer;

// The kiosk tests' data on the test server: tenants of their own, and a kiosk account.
namespace KioskFixture {

// The zone: "KIOSA" (letter A) and "KIOSB" (letter B); "KIOSC" is another zone's tenant.
const QString kTenantA = QStringLiteral("KIOSA");
const QString kTenantB = QStringLiteral("KIOSB");
const QString kTenantC = QStringLiteral("KIOSC");
const QString kUser = QStringLiteral("kiostest");
const QString kPassword = QStringLiteral("Kios-Test-Pw1");

// Puts the three tenants there with no ticket.
void seedTenants(TestServer& root);
// The kiosk account as an office makes it (server/desk_account.sql, role kios), listed with
// these tenants; shared by every tenant when `tenants` is empty.
void createAccount(const QString& user, const QStringList& tenants);
// The tickets of the kiosk tests' tenants today: "TENANT NUMBER", in order.
QStringList tickets(TestServer& root);

// [connections] of the test server with the kiosk account, without TLS.
ConnectionSettings connection(int port, const QString& user = kUser);
// The client library the build's desk folder holds.
QString clientLibrary();
// Lays out a kiosk's folder as on a kiosk PC, for the real kiosk (KiosApp):
// config/configuration.ini with connection(serverPort, user) as [connections] and `kios` as
// the section [kios], and lib/ holding clientLibrary() (a link).
void writeKioskFolder(const QString& folder, int serverPort, const QByteArray& kios,
                      const QString& user = kUser);

}  // namespace KioskFixture
