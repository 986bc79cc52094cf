// SPDX-License-Identifier: GPL-3.0-or-later
#include "hall/Fill.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "support/Client.h"

namespace {

std::string n(long long value) {
    return std::to_string(value);
}

// The tenant id T001 ... T200 of a sequence number in SQL.
std::string tenantId(const std::string& number) {
    return "CONCAT('T', LPAD(" + number + ", 3, '0'))";
}

}  // namespace

void fillHall(const BenchServer& server) {
    const auto started = std::chrono::steady_clock::now();
    Connection root = connectRoot(server);
    MYSQL* m = root.get();
    // TRUNCATE runs no triggers: antrian_hari is emptied with antrian.
    runSql(m,
           "SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION';"
           "TRUNCATE TABLE antrian_panggil; TRUNCATE TABLE antrian; TRUNCATE TABLE antrian_hari;"
           "TRUNCATE TABLE user_account; DELETE FROM tenant;");
    runSql(m, "INSERT INTO tenant (tenant_id, tenant_nama, tenant_urusan) SELECT " +
                  tenantId("seq") + ", CONCAT('Layanan ', seq), CONCAT('Urusan ', seq)" +
                  " FROM seq_1_to_" + n(kTenants));
    runSql(m,
           "INSERT INTO user_account (user_name, user_password, user_fullname, user_level,"
           " user_active, tenant_id, user_loket)"
           " SELECT CONCAT(t.tenant_id, '-', l.seq), CONCAT('Pw-', t.tenant_id, '-', l.seq),"
           " CONCAT('Petugas ', t.tenant_id, '-', l.seq), 'admin_loket', 1, t.tenant_id, l.seq"
           " FROM tenant t JOIN seq_1_to_" +
               n(kLoketsPerTenant) + " l ORDER BY t.tenant_id, l.seq");

    // The past, oldest day first, so that entry ids grow with the day as in a real hall.
    // Ticket k of a day was issued at 07:00 + 5k minutes and called two minutes later.
    for (int day = kPastDays; day >= 1; --day) {
        const std::string date = "(CURDATE() - INTERVAL " + n(day) + " DAY)";
        runSql(m,
               "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status,"
               " ar_loket, created_at, called_at) SELECT " +
                   tenantId("t.seq") + ", " + date + ", k.seq, 'called', 1 + k.seq % " +
                   n(kLoketsPerTenant) + ", " + date +
                   " + INTERVAL (25200 + k.seq * 300) SECOND, " + date +
                   " + INTERVAL (25320 + k.seq * 300) SECOND" + " FROM seq_1_to_" + n(kTenants) +
                   " t JOIN seq_1_to_" + n(kTicketsPerPastDay) + " k ORDER BY k.seq, t.seq");
    }
    // Today: the first tickets called a minute apart up to now, the rest waiting.
    const std::string called = "k.seq <= " + n(kCalledToday);
    runSql(m,
           "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, ar_loket,"
           " created_at, called_at) SELECT " +
               tenantId("t.seq") + ", CURDATE(), k.seq, IF(" + called +
               ", 'called', 'waiting'), IF(" + called + ", 1 + k.seq % " + n(kLoketsPerTenant) +
               ", NULL), NOW() - INTERVAL " + n(kTicketsToday + 1) + " - k.seq MINUTE, IF(" +
               called + ", NOW(6) - INTERVAL " + n(kCalledToday + 1) +
               " - k.seq MINUTE, NULL) FROM seq_1_to_" + n(kTenants) + " t JOIN seq_1_to_" +
               n(kTicketsToday) + " k ORDER BY k.seq, t.seq");
    // Every call of the hall, in call order.
    const long long last = std::stoll(sqlValue(m, "SELECT MAX(ar_id) FROM antrian"));
    constexpr long long kBatch = 100000;
    for (long long from = 1; from <= last; from += kBatch) {
        runSql(m,
               "INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, ap_recall, called_at)"
               " SELECT ar_id, ar_loket, tenant_id, 0, called_at FROM antrian WHERE ar_id"
               " BETWEEN " +
                   n(from) + " AND " + n(from + kBatch - 1) +
                   " AND ar_status = 'called' ORDER BY called_at, ar_id");
    }

    // The floor of a check: a procedure of the check's signature, the same rights and a body
    // that reads nothing, callable by the desk account.
    runSql(m, std::string("CREATE OR REPLACE PROCEDURE ") + kCallFloorProcedure +
                  "(IN vTenant MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)"
                  " READS SQL DATA SQL SECURITY DEFINER SELECT 1");
    runSql(m, std::string("GRANT EXECUTE ON PROCEDURE ") + kCallFloorProcedure + " TO '" +
                  server.deskUser + "'@'%'");

    // The single-desk benchmarks' tenant: 30 tickets called, then the waiting ones.
    const std::string t = BenchOperator::kTenant;
    const std::string loket = BenchOperator::kLoket;
    runSql(m, "INSERT INTO tenant (tenant_id, tenant_nama, tenant_urusan) VALUES ('" + t +
                  "', 'Bench', 'Desk');"
                  "INSERT INTO user_account (user_name, user_password, user_fullname, user_level,"
                  " user_active, tenant_id, user_loket) VALUES ('" +
                  BenchOperator::kUser + "', '" + BenchOperator::kPassword +
                  "', 'Bench Desk', 'admin_loket', 1, '" + t + "', '" + loket + "');" +
                  "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, ar_loket,"
                  " called_at) SELECT '" +
                  t + "', CURDATE(), seq, IF(seq <= 30, 'called', 'waiting'), IF(seq <= 30, '" +
                  loket + "', NULL), IF(seq <= 30, NOW(6) - INTERVAL 31 - seq MINUTE, NULL)" +
                  " FROM seq_1_to_" + n(30 + BenchOperator::kWaiting) + ";" +
                  "ANALYZE TABLE tenant, user_account, antrian, antrian_panggil, antrian_hari;");

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("fill: %s entries (%s today), %s calls, %s accounts in %.1f s\n",
                sqlValue(m, "SELECT COUNT(*) FROM antrian").c_str(),
                sqlValue(m, "SELECT COUNT(*) FROM antrian WHERE ar_tanggal = CURDATE()").c_str(),
                sqlValue(m, "SELECT COUNT(*) FROM antrian_panggil").c_str(),
                sqlValue(m, "SELECT COUNT(*) FROM user_account").c_str(), seconds);
}
