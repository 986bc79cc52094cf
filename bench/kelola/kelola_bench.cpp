// SPDX-License-Identifier: GPL-3.0-or-later
// The office report on a large hall: fills the bench server with a year of TENANTS tenants
// (three counters each) taking TICKETS tickets a day, half of them recalled once and one in 40
// never called, then makes the report of the last day, of the last 31 days and of the whole
// year REPEAT times each through the report's account, as the window and the command line
// do, and writes the month's PDF. Prints the time of each report, the rows it read and the
// program's resident memory after it (flat across repeats when nothing is kept).
//   BENCH_DB_DIR=... kelola_bench [TENANTS DAYS TICKETS REPEAT]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "kelola/ReportFiles.h"
#include "kelola/ReportPdf.h"
#include "kelola/ReportSource.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"
#include "support/BenchServer.h"
#include "support/ProcessStats.h"

namespace {

// Runs the statements through the mariadb command-line client because fill ends with SOURCE, a
// command of that client and not of the server. Any failure ends the program, as reports on
// half-filled data would mean nothing.
void sql(const BenchServer& s, const QString& statements) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // --no-defaults has to be the first option. It keeps the machine's option files from changing
    // the connection, which goes to the bench server's socket as root.
    p.start(QStringLiteral("mariadb"),
            {"--no-defaults", "-uroot", "-S", QString::fromStdString(s.socket),
             QString::fromStdString(s.database), "-e", statements});
    // Waits without a limit, since a large fill can take long. A client that could not be started
    // also ends up here, as waitForFinished then returns false.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "kelola_bench: the server refused the set-up\n");
        std::exit(1);
    }
}

// Deletes calls, then tickets, then tenants of the KB prefix, so a rerun starts afresh and other
// tenants stay. Ids have two digits, which limits tenants to 99. Arrivals crowd towards the
// morning: the middle ticket comes at 0.5^1.7 = 0.31 of the eight hours, about 09:57, the last at
// 15:30. First calls follow 60 to 1559 seconds after arrival, and even ar_ids get a second call
// 120 seconds later.
void fill(const BenchServer& s, int tenants, int days, int tickets) {
    // %1, %2 and %3 are filled with tenants, days and tickets. A doubled %% stands for a literal
    // percent sign in SQL and is reduced only after the last arg(), so arg() never meets it as a
    // place marker.
    sql(s, QStringLiteral(
               "DELETE FROM antrian_panggil WHERE tenant_id LIKE 'KB%%';"
               "DELETE FROM antrian WHERE tenant_id LIKE 'KB%%';"
               "DELETE FROM tenant WHERE tenant_id LIKE 'KB%%';"
               "INSERT INTO tenant (tenant_id, tenant_nama, tenant_standar_menit)"
               " SELECT CONCAT('KB', LPAD(seq, 2, '0')), CONCAT('Layanan ', seq), 15"
               " FROM seq_1_to_%1;"
               "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, created_at)"
               " SELECT CONCAT('KB', LPAD(t.seq, 2, '0')), CURDATE() - INTERVAL d.seq DAY, n.seq,"
               "  IF(CRC32(CONCAT(t.seq, d.seq, n.seq)) % 40 = 0, 'waiting', 'called'),"
               "  TIMESTAMP(CURDATE() - INTERVAL d.seq DAY, '07:30:00')"
               "   + INTERVAL FLOOR(POW(n.seq / %3, 1.7) * 8 * 3600) SECOND"
               " FROM seq_1_to_%1 t, seq_1_to_%2 d, seq_1_to_%3 n;"
               "INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, ap_recall, called_at)"
               " SELECT a.ar_id, 1 + a.ar_nomorurut % 3, a.tenant_id, r.seq,"
               "  a.created_at + INTERVAL (60 + CRC32(a.ar_id) % 1500 + r.seq * 120) SECOND"
               " FROM antrian a JOIN seq_0_to_1 r ON r.seq = 0 OR a.ar_id % 2 = 0"
               " WHERE a.tenant_id LIKE 'KB%%' AND a.ar_status = 'called';"
               "ANALYZE TABLE antrian, antrian_panggil;"
               "SET @desk_user = 'kelola_bench', @desk_host = '%%',"
               " @desk_password = 'Kelola-Bench-1', @desk_database = 'antrian',"
               " @desk_role = 'laporan', @desk_tenant = '';"
               "SOURCE " DESK_SOURCE_DIR "/server/desk_account.sql;")
               .arg(tenants)
               .arg(days)
               .arg(tickets)
               .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks the platform then. A value
    // from the environment is overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Missing arguments take the defaults, which make 20 * 365 * 274 = 2000200 tickets. Text that
    // is not a number becomes 0.
    const int tenants = args.value(1, QStringLiteral("20")).toInt();
    const int days = args.value(2, QStringLiteral("365")).toInt();
    const int tickets = args.value(3, QStringLiteral("274")).toInt();
    const int repeat = args.value(4, QStringLiteral("3")).toInt();
    const BenchServer server = BenchServer::fromEnvironment();

    QElapsedTimer clock;
    clock.start();
    fill(server, tenants, days, tickets);
    std::printf("filled: %d tenants, %d days, %d tickets a day (%lld tickets) in %.1f s\n", tenants,
                days, tickets, static_cast<long long>(tenants) * days * tickets,
                clock.elapsed() / 1000.0);

    QueueConnection db(QStringLiteral(DESK_BUILD_DESK_DIR "/lib/libmariadb.so.3"));
    ConnectionSettings s;
    s.server = QString::fromStdString(server.host);
    s.port = QString::number(server.port);
    // The same name and password that fill hands to desk_account.sql, so this login depends on
    // fill having run first.
    s.user = QStringLiteral("kelola_bench");
    s.password = QStringLiteral("Kelola-Bench-1");
    s.database = QString::fromStdString(server.database);
    db.client().apply(s);

    // Yesterday, because fill counts its days back from 1 and puts no ticket on today.
    const QDate last = QDate::currentDate().addDays(-1);
    // Both ends of a period count, hence the offsets one short of the length: 30 days back gives
    // 31 days, and with 365 days the year starts 364 days before yesterday, on the oldest day
    // filled.
    const QList<std::pair<const char*, ReportPeriod>> periods{
        {"day", ReportPeriod::day(last)},
        {"31 days", {last.addDays(-30), last}},
        {"year", {last.addDays(-(days - 1)), last}}};
    std::printf("%-8s %10s %10s %10s %12s\n", "period", "tickets", "best ms", "worst ms",
                "RSS KiB");
    // Outlives the loop because the PDF is made from it, so its memory is part of the figures
    // printed after it is set.
    Report month;
    for (const auto& [name, period] : periods) {
        QList<qint64> times;
        int taken = 0;
        // REPEAT must be at least 1: the summary below takes the first and last of times, which
        // needs an element.
        for (int i = 0; i < repeat; ++i) {
            clock.restart();
            const Report r = ReportSource::load(db.client(), period, QString());
            times << clock.elapsed();
            taken = r.hall.taken;
            // Recognised by length, and the last repeat is the one kept. If DAYS is 31 the longest
            // period matches too, but it then covers the same dates.
            if (period.days() == 31) {
                month = r;
            }
            // Before the sort, last() is the run just made. Memory is read while r still exists,
            // so it includes this report. The empty string fills the worst column, which only the
            // summary line has.
            std::printf("%-8s %10d %10lld %10s %12ld\n", name, taken,
                        static_cast<long long>(times.last()), "", residentKiB());
        }
        // Sorting puts the best time first and the worst last for the summary line, whose memory
        // figure is read after the loop's reports are gone.
        std::sort(times.begin(), times.end());
        std::printf("%-8s %10d %10lld %10lld %12ld\n", name, taken,
                    static_cast<long long>(times.first()), static_cast<long long>(times.last()),
                    residentKiB());
    }
    // Removes the folder and the PDF in it when main returns, so only the timing remains.
    QTemporaryDir dir;
    clock.restart();
    // The table and heading are built inside the call, so the time covers them as well as the
    // writing. The returned text is printed behind the time.
    const QString error =
        ReportPdf::write(month, ReportTable::of(month), ReportHeading::of(month, "KANTOR BENCH"),
                         dir.filePath(QStringLiteral("bulan.pdf")));
    std::printf("PDF of the 31 days: %lld ms %s\n", static_cast<long long>(clock.elapsed()),
                qPrintable(error));
    return 0;
}
