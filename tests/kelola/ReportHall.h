// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "queue/ConnectionSettings.h"
#include "support/TestServer.h"

// A small hall with a known history on the test server, for the report: tenants A (waiting
// standard 10 minutes), B (none set) and C (no tickets) that the report account reaches, and
// D that it does not. Tickets of 30 November and 1 December 2026 and one of 2 December,
// inserted as root with their times:
//
//   A 30 Nov  08:00:00 taken, first call 08:05:00.25 at loket 1
//             08:01:00 taken, called 08:12:00 at 1, recalled 08:20:00 at 1
//             08:02:00 taken, called 08:30:00 at 2 (the counter's only and so last call)
//             08:03:00 taken, called 09:45:00 at 1 (93 minutes after loket 1's call before)
//             15:50:00 taken, never called
//   A 1 Dec   07:59:30 taken, called 08:00:10 at 2; 08:10:00 taken, called 08:25:00 at 2
//   A 2 Dec   08:00:00 taken, called 08:01:00 at 1 (after the period)
//   B 1 Dec   09:00:00 taken, called 09:03:00 at 1; 09:05:00 taken, never called
//   D 1 Dec   08:00:00 taken, called 08:01:00 at 1
class ReportHall {
public:
    explicit ReportHall(const QString& prefix);
    ~ReportHall();

    QString tenant(char letter) const { return m_prefix + QLatin1Char(letter); }
    QString user() const { return m_prefix.toLower() + QStringLiteral("laporan"); }
    QString password() const { return QStringLiteral("Laporan-Test-1"); }
    // The report account's settings (TCP to the test server).
    ConnectionSettings settings() const;
    // Runs desk_account.sql for the report account; "" on success, the output otherwise.
    QString makeAccount(const QString& tenants, const QString& role = QStringLiteral("laporan"));

    TestServer& root() { return *m_root; }

private:
    QString m_prefix;
    std::unique_ptr<TestServer> m_root;
};

// The office program's folder as the build lays it out, in a folder of the test's own: the
// program, lib/ from the build, and config/configuration.ini pointing at these settings.
class KelolaFolder {
public:
    KelolaFolder(const ConnectionSettings& settings, const QString& office);

    QString path() const { return m_dir.path(); }
    QString program() const { return m_dir.filePath(QStringLiteral("kelolaantrian")); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
