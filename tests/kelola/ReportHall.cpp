// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportHall.h"

#include <QtTest>

#include "server/SqlSession.h"

namespace {

// One row of the history. The times are kept as text and joined to `day` when inserted, so a call
// is on the day its ticket was taken; an empty `calls` means the ticket is still waiting.
struct Ticket {
    char tenant;
    const char* day;
    const char* taken;
    QStringList calls;  // "hh:mm:ss[.ffffff]@loket", the first call first
};

}  // namespace

ReportHall::ReportHall(const QString& prefix)
    : m_prefix(prefix), m_root(std::make_unique<TestServer>()) {
    // The tenants come before the tickets, which carry their ids.
    for (char t : {'A', 'B', 'C', 'D'}) {
        resetTenant(*m_root, tenant(t), QStringLiteral("Layanan ") + QLatin1Char(t));
    }
    // Only A gets a standard. Against its 10 minutes the ticket of 08:00:00 is within it (5
    // minutes and a quarter second) and that of 08:01:00, called at 08:12:00, is over it with 11.
    m_root->exec(
        QStringLiteral("UPDATE tenant SET tenant_standar_menit = 10 WHERE tenant_id = '%1'")
            .arg(tenant('A')));
    const QList<Ticket> tickets{
        {'A', "2026-11-30", "08:00:00", {"08:05:00.25@1"}},
        {'A', "2026-11-30", "08:01:00", {"08:12:00@1", "08:20:00@1"}},
        {'A', "2026-11-30", "08:02:00", {"08:30:00@2"}},
        {'A', "2026-11-30", "08:03:00", {"09:45:00@1"}},
        {'A', "2026-11-30", "15:50:00", {}},
        {'A', "2026-12-01", "07:59:30", {"08:00:10@2"}},
        {'A', "2026-12-01", "08:10:00", {"08:25:00@2"}},
        {'A', "2026-12-02", "08:00:00", {"08:01:00@1"}},
        {'B', "2026-12-01", "09:00:00", {"09:03:00@1"}},
        {'B', "2026-12-01", "09:05:00", {}},
        {'D', "2026-12-01", "08:00:00", {"08:01:00@1"}},
    };
    // Runs on over tenants and days without starting again: A has 1 to 8, B 9 and 10, D 11.
    int number = 0;
    for (const Ticket& t : tickets) {
        const QString id = tenant(t.tenant);
        const QString day = QString::fromLatin1(t.day);
        // The first arg() fills %1 and both places of %2, so created_at becomes day and time
        // together, as in '2026-11-30 08:00:00'; the later ones fill %3, then %4 and %5.
        m_root->exec(QStringLiteral("INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, "
                                    "ar_status, created_at) VALUES ('%1', '%2', %3, '%4', '%2 %5')")
                         .arg(id, day)
                         .arg(++number)
                         .arg(t.calls.isEmpty() ? "waiting" : "called", t.taken));
        // The id belongs to this connection's latest insert, so it has to be read on m_root before
        // the calls are inserted.
        const QString ticket = m_root->value(QStringLiteral("SELECT LAST_INSERT_ID()"));
        for (qsizetype i = 0; i < t.calls.size(); ++i) {
            // "08:05:00.25@1" gives the time at index 0 and the counter at index 1.
            const QStringList call = t.calls.at(i).split(QLatin1Char('@'));
            // Calls after the first are marked as recalls: of A's two calls at 08:12:00 and
            // 08:20:00, the first gets ap_recall 0 and the second 1.
            m_root->exec(
                QStringLiteral("INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, "
                               "ap_recall, called_at) VALUES (%1, '%2', '%3', %4, '%5 %6')")
                    .arg(ticket, call.at(1), id)
                    .arg(i > 0 ? 1 : 0)
                    .arg(day, call.at(0)));
        }
    }
}

// Deletes calls, then tickets, then tenants, and only while the server still runs. The report
// account is not dropped here.
ReportHall::~ReportHall() {
    if (TestServer::running()) {
        for (char t : {'A', 'B', 'C', 'D'}) {
            m_root->exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = '%1';"
                                        "DELETE FROM antrian WHERE tenant_id = '%1';"
                                        "DELETE FROM tenant WHERE tenant_id = '%1'")
                             .arg(tenant(t)));
        }
    }
}

// Only describes the account; it can sign in once makeAccount() has succeeded.
ConnectionSettings ReportHall::settings() const {
    ConnectionSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = QString::number(TestServer::port());
    s.user = user();
    s.password = password();
    s.database = TestServer::database();
    return s;
}

// All five values go in through one arg() call, so a "%1" inside a value is not replaced again,
// and the '%' of the host is no place marker and stays.
QString ReportHall::makeAccount(const QString& tenants, const QString& role) {
    const ClientRun run = runAccountScript(
        QStringLiteral("SET @desk_user = %1, @desk_host = '%', @desk_password = %2, "
                       "@desk_database = %3, @desk_role = %4, @desk_tenant = %5")
            .arg(sqlLiteral(user()), sqlLiteral(password()), sqlLiteral(TestServer::database()),
                 sqlLiteral(role), sqlLiteral(tenants)));
    return run.exitCode == 0 ? QString() : run.output;
}

// The temporary folder goes away with this object, so it must outlive any run of the program in
// it.
KelolaFolder::KelolaFolder(const ConnectionSettings& s, const QString& office) {
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("lib"));
    d.mkpath(QStringLiteral("config"));
    // Copied, not linked: on Linux a running program's own path resolves through links, so a link
    // would lead back to the build folder.
    QFile::copy(QStringLiteral(KELOLA_BUILD_DIR "/kelolaantrian"), program());
    QFile::link(QStringLiteral(KELOLA_BUILD_DIR "/lib/libmariadb.so.3"),
                d.filePath(QStringLiteral("lib/libmariadb.so.3")));
    QFile ini(d.filePath(QStringLiteral("config/configuration.ini")));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[connections]\nserver=%1\nport=%2\nuser=%3\npassword=%4\n"
                                 "database=%5\n[kelola]\nkantor=%6\n")
                      .arg(s.server, s.port, s.user, s.password, s.database, office)
                      .toUtf8());
    }
}
