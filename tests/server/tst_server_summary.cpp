// SPDX-License-Identifier: GPL-3.0-or-later
// The per-day summary antrian_hari, kept by the triggers on antrian: after every kind of change
// to the tickets it must equal a recount of antrian, and admloket_notyetcalled_cek must answer
// what that recount says.
#include <QProcess>
#include <QtTest>

#include <barrier>
#include <thread>
#include <vector>

#include "SqlSession.h"
#include "support/TestServer.h"

namespace {

// Drives the ticket queue through procedure calls, direct SQL, parallel threads and a TRUNCATE,
// and compares the summary table with figures worked out from the tickets themselves.
// summaryFaults looks at the stored rows and checkFaults at what the desk account is told; both
// return text, empty when all agrees, which VERIFY_IN_STEP turns into a failure naming the step.
// Steps within a test build on one another, so their order matters. The tenant names must keep the
// SUMT prefix, because the queries select by it.
const QStringList kTenants{"SUMT1", "SUMT2", "SUMT3", "SUMT4", "SUMT5"};

// Queues of today and later of the test's tenants whose summary row differs from a recount of
// antrian (a missing row counts as an empty queue), one line each; empty when all agree.
QString summaryFaults(TestServer& root) {
    // The inner union takes tenant and day from both tables, so a queue without a summary row and
    // a summary row without tickets are both looked at. A missing row passes only when nothing
    // waits and nobody was called: its NULLs then equal the recount under <=>, which treats two
    // NULLs as equal where = would not. Of calls with the same called_at, the highest ticket
    // number counts as the last.
    const QList<QStringList> rows = root.query(
        "SELECT CONCAT_WS(' ', r.t, r.d, 'stored', IFNULL(h.sisa_antrian, '-'),"
        "  IFNULL(h.siap_id, '-'), IFNULL(h.siap_nomor, '-'), IFNULL(h.terakhir_nomor, '-'),"
        "  'recount', r.sisa, IFNULL(r.siap_id, '-'), IFNULL(r.siap_nomor, '-'),"
        "  IFNULL(r.terakhir, '-'))"
        " FROM (SELECT q.t, q.d,"
        "   (SELECT COUNT(*) FROM antrian a WHERE a.tenant_id = q.t AND a.ar_tanggal = q.d"
        "     AND a.ar_status = 'waiting') AS sisa,"
        "   (SELECT a.ar_id FROM antrian a WHERE a.tenant_id = q.t AND a.ar_tanggal = q.d"
        "     AND a.ar_status = 'waiting' ORDER BY a.ar_nomorurut LIMIT 1) AS siap_id,"
        "   (SELECT MIN(a.ar_nomorurut) FROM antrian a WHERE a.tenant_id = q.t"
        "     AND a.ar_tanggal = q.d AND a.ar_status = 'waiting') AS siap_nomor,"
        "   (SELECT a.ar_nomorurut FROM antrian a WHERE a.tenant_id = q.t AND a.ar_tanggal = q.d"
        "     AND a.ar_status = 'called' ORDER BY a.called_at DESC, a.ar_nomorurut DESC"
        "     LIMIT 1) AS terakhir"
        "  FROM (SELECT tenant_id AS t, ar_tanggal AS d FROM antrian"
        "         WHERE tenant_id LIKE 'SUMT%' AND ar_tanggal >= CURDATE()"
        "        UNION SELECT tenant_id, ar_tanggal FROM antrian_hari"
        "         WHERE tenant_id LIKE 'SUMT%' AND ar_tanggal >= CURDATE()) q) r"
        " LEFT JOIN antrian_hari h ON h.tenant_id = r.t AND h.ar_tanggal = r.d"
        " WHERE NOT (COALESCE(h.sisa_antrian, 0) = r.sisa AND h.siap_id <=> r.siap_id"
        "   AND h.siap_nomor <=> r.siap_nomor AND h.terakhir_nomor <=> r.terakhir)"
        " ORDER BY r.t, r.d");
    QStringList lines;
    for (const QStringList& row : rows) {
        lines << row.value(0);
    }
    return lines.join('\n');
}

// What the desk's queue check must answer for tenant, worked out from antrian alone.
QList<QStringList> expectedCheck(TestServer& root, const QString& tenant) {
    // An aggregate without GROUP BY gives one row even when nothing matches; HAVING drops it, so
    // an empty queue expects no row at all. The columns are the number waiting, the next ticket's
    // id and number, the number called last or '-', and the next number again.
    return root.query(
        QStringLiteral(
            "SELECT COUNT(*),"
            " (SELECT ar_id FROM antrian WHERE tenant_id = '%1' AND ar_tanggal = CURDATE()"
            "   AND ar_status = 'waiting' ORDER BY ar_nomorurut LIMIT 1),"
            " MIN(ar_nomorurut),"
            " COALESCE((SELECT ar_nomorurut FROM antrian WHERE tenant_id = '%1'"
            "   AND ar_tanggal = CURDATE() AND ar_status = 'called'"
            "   ORDER BY called_at DESC, ar_nomorurut DESC LIMIT 1), '-'),"
            " MIN(ar_nomorurut)"
            " FROM antrian WHERE tenant_id = '%1' AND ar_tanggal = CURDATE()"
            " AND ar_status = 'waiting' HAVING COUNT(*) > 0")
            .arg(tenant));
}

// Tenants whose check through the desk account differs from expectedCheck, one line each.
QString checkFaults(TestServer& root) {
    SqlSession desk = SqlSession::desk();
    QStringList lines;
    for (const QString& tenant : kTenants) {
        const SqlResult r = desk.call("admloket_notyetcalled_cek", {tenant});
        const QList<QStringList> expected = expectedCheck(root, tenant);
        if (!r.ok) {
            lines << tenant + ": " + r.message;
        } else if (r.rows != expected) {
            lines << QStringLiteral("%1: got [%2] expected [%3]")
                         .arg(tenant, r.rows.isEmpty() ? QString() : r.rows[0].join(' '),
                              expected.isEmpty() ? QString() : expected[0].join(' '));
        }
    }
    return lines.join('\n');
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in; inside a
// helper the test would carry on after a failure. It uses m_root, so it works only in members of
// the test class, and the do-while makes it a single statement.
#define VERIFY_IN_STEP(step)                                                                  \
    do {                                                                                      \
        const QString faults = summaryFaults(m_root) + checkFaults(m_root);                   \
        QVERIFY2(faults.isEmpty(),                                                            \
                 qPrintable(QStringLiteral("after \"%1\":\n%2").arg(QString(step), faults))); \
    } while (false)

QString issue(SqlSession& session, const QString& tenant) {
    const SqlResult r = session.call("antrian_ambil", {tenant});
    if (!r.ok || r.rows.size() != 1) {
        // Ends the whole program: QVERIFY returns without a value and so cannot be used in a
        // function that returns a string, and going on without a ticket id would only give
        // misleading failures.
        qFatal("antrian_ambil failed: %s", qPrintable(r.message));
    }
    return r.rows[0][0];
}

// Runs the mariadb client as root on the test database with the given statements.
int runClient(const QString& statements) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // The client is needed because SOURCE is its own command and not SQL the server knows.
    // --no-defaults has to come first to be recognised, and --abort-source-on-error stops a script
    // at its first failing statement, so that the exit code tells of it.
    p.start("mariadb",
            {"--no-defaults", "--abort-source-on-error", "--protocol=socket", "-S",
             TestServer::socket(), "-u", "root", TestServer::database(), "-e", statements});
    // False after two minutes or when the client could not be started; either way the caller gets
    // -1, which does not pass for success.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

class ServerSummaryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void followsTicketsCallsAndRecalls();
    void followsDirectChanges();
    void followsConcurrentCallsAndTickets();
    void rerunOfProceduresRepairsAfterTruncate();

private:
    TestServer m_root;
};

void ServerSummaryTest::init() {
    for (const QString& tenant : kTenants) {
        resetTenant(m_root, tenant);
    }
    // Comes after the resets, because ticket changes made there would reach antrian_hari through
    // the triggers. Each test so begins without a summary row, which also covers the creation of
    // the first one.
    m_root.exec("DELETE FROM antrian_hari WHERE tenant_id LIKE 'SUMT%'");
}

void ServerSummaryTest::followsTicketsCallsAndRecalls() {
    // Root issues the tickets, since the desk account may not run antrian_ambil.
    SqlSession root = SqlSession::root();
    SqlSession desk = SqlSession::desk();
    VERIFY_IN_STEP("no ticket");
    // Yesterday's waiting tickets never count.
    m_root.exec(
        "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) VALUES "
        "('SUMT1', CURDATE() - INTERVAL 1 DAY, 1), ('SUMT1', CURDATE() - INTERVAL 1 DAY, 2)");
    VERIFY_IN_STEP("tickets of yesterday");

    QStringList ids;
    for (int i = 0; i < 5; ++i) {
        // ids[i] holds ticket number i + 1, as the table of calls and the last check below assume.
        ids << issue(root, "SUMT1");
        VERIFY_IN_STEP(QStringLiteral("ticket %1 issued").arg(i + 1));
    }
    issue(root, "SUMT2");
    VERIFY_IN_STEP("ticket of another tenant");

    // Each pair is an index into ids and a counter. After the first two calls 2, 4 and 5 wait;
    // calling 2, 5 and 4 then empties the queue. The recalls name the counter of the first call,
    // because another counter would be refused: ticket 1 stays with counter 1 and ticket 3 with
    // counter 2.
    const QList<std::pair<int, QString>> calls{
        {0, "1"},                      // the ready ticket
        {2, "2"},                      // out of order: ticket 2 stays ready
        {0, "1"},                      // recall: 1 becomes the one called last
        {1, "1"}, {4, "2"}, {3, "1"},  // the last waiting ticket: the check has no row
        {2, "2"},                      // recall with nothing waiting
    };
    for (const auto& [index, loket] : calls) {
        const SqlResult r = desk.call("admloket_call_new", {ids[index], loket});
        QVERIFY2(r.ok, qPrintable(r.message));
        VERIFY_IN_STEP(QStringLiteral("call of ticket %1 at counter %2").arg(index + 1).arg(loket));
    }
    // Another counter's visitor is refused and changes nothing.
    QVERIFY(!desk.call("admloket_call_new", {ids[0], "3"}).ok);
    VERIFY_IN_STEP("refused call of another counter's visitor");
    QCOMPARE(desk.call("admloket_notyetcalled_cek", {"SUMT1"}).rows.size(), 0);
    issue(root, "SUMT1");
    VERIFY_IN_STEP("ticket issued after all were called");
    // Column 3 is the number called last. Ticket 3 was recalled at the end of the table, so it
    // must be named although 4 and 5 have higher numbers.
    QCOMPARE(desk.call("admloket_notyetcalled_cek", {"SUMT1"}).rows.value(0).value(3),
             QString("3"));
}

void ServerSummaryTest::followsDirectChanges() {
    SqlSession root = SqlSession::root();
    SqlSession desk = SqlSession::desk();
    QStringList ids;
    for (int i = 0; i < 6; ++i) {
        ids << issue(root, "SUMT3");
    }
    issue(root, "SUMT4");
    QVERIFY(desk.call("admloket_call_new", {ids[0], "1"}).ok);
    QVERIFY(desk.call("admloket_call_new", {ids[1], "1"}).ok);
    VERIFY_IN_STEP("set-up");

    const QString today = "tenant_id = 'SUMT3' AND ar_tanggal = CURDATE()";
    // Every step starts from what the one before left, so inserting or moving one changes the
    // rest. Waiting today for SUMT3 are 3 to 7 after the insert, 4 to 7 after the delete, then 4,
    // 6 and 7, and 2 joins them when it is put back. The moves leave 2 and 7, and 7 becomes 20.
    // Calling all in one statement gives 1, 2, 5 and 20 the same NOW(6), so 20 counts as last by
    // its number; deleting it makes that 5.
    const QList<std::pair<QString, QString>> steps{
        {"insert of several tickets, today, tomorrow and yesterday",
         "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) VALUES"
         " ('SUMT3', CURDATE(), 7), ('SUMT3', CURDATE() + INTERVAL 1 DAY, 1),"
         " ('SUMT4', CURDATE() - INTERVAL 1 DAY, 1), ('SUMT4', CURDATE(), 2)"},
        {"delete of the ready ticket",
         "DELETE FROM antrian WHERE " + today + " AND ar_nomorurut = 3"},
        {"waiting ticket marked called",
         "UPDATE antrian SET ar_status = 'called', ar_loket = '9',"
         " called_at = NOW(6) + INTERVAL 1 SECOND WHERE " +
             today + " AND ar_nomorurut = 5"},
        {"called ticket put back to waiting",
         "UPDATE antrian SET ar_status = 'waiting', ar_loket = NULL, called_at = NULL WHERE " +
             today + " AND ar_nomorurut = 2"},
        {"ticket moved to tomorrow",
         "UPDATE antrian SET ar_tanggal = CURDATE() + INTERVAL 1 DAY WHERE " + today +
             " AND ar_nomorurut = 4"},
        {"ticket moved to another tenant",
         "UPDATE antrian SET tenant_id = 'SUMT4' WHERE " + today + " AND ar_nomorurut = 6"},
        {"ready ticket moved to yesterday",
         "UPDATE antrian SET ar_tanggal = CURDATE() - INTERVAL 1 DAY WHERE " + today +
             " AND ar_nomorurut = 2"},
        {"ticket moved from yesterday back to today",
         "UPDATE antrian SET ar_tanggal = CURDATE() WHERE tenant_id = 'SUMT3'"
         " AND ar_tanggal = CURDATE() - INTERVAL 1 DAY"},
        {"ticket renumbered",
         "UPDATE antrian SET ar_nomorurut = 20 WHERE " + today + " AND ar_nomorurut = 7"},
        {"rolled back insert",
         "START TRANSACTION; INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut)"
         " VALUES ('SUMT3', CURDATE(), 30); ROLLBACK"},
        {"every ticket called at the same moment",
         "UPDATE antrian SET ar_status = 'called', ar_loket = '2', called_at = NOW(6) "
         "WHERE " +
             today},
        {"delete of the ticket called last",
         "DELETE FROM antrian WHERE " + today +
             " ORDER BY called_at DESC, ar_nomorurut DESC LIMIT 1"},
        {"tenant emptied", "DELETE FROM antrian WHERE tenant_id = 'SUMT3'"},
        {"another tenant emptied", "DELETE FROM antrian WHERE tenant_id = 'SUMT4'"},
    };
    for (const auto& [step, sql] : steps) {
        m_root.exec(sql);
        VERIFY_IN_STEP(step);
    }
    // summaryFaults looks only from today on, so this also covers yesterday's rows. Rows may stay
    // after their queue is empty, but must hold zero and NULLs.
    QCOMPARE(m_root.value(
                 "SELECT COUNT(*) FROM antrian_hari WHERE tenant_id LIKE 'SUMT%' "
                 "AND (sisa_antrian <> 0 OR siap_id IS NOT NULL OR terakhir_nomor IS NOT NULL)"),
             QString("0"));
}

void ServerSummaryTest::followsConcurrentCallsAndTickets() {
    const int desks = 3, kiosks = 2, callsEach = 40, ticketsEach = 40;
    {
        SqlSession root = SqlSession::root();
        for (int i = 0; i < 20; ++i) {
            issue(root, "SUMT5");
        }
    }
    // One list per thread, desks at 0 to 2 and kiosks at 3 and 4. Each thread writes only to its
    // own, so no lock is needed, and the lists are read after the joins.
    std::vector<QStringList> errors(desks + kiosks);
    // Holds all five threads until each has set up its session, so that connecting does not spread
    // out their start.
    std::barrier sync(desks + kiosks);
    std::vector<std::thread> threads;
    // Each desk calls the ticket its check offers, and recalls its last visitor every fifth
    // time.
    for (int d = 0; d < desks; ++d) {
        threads.emplace_back([&, d] {
            SqlSession desk = SqlSession::desk();
            sync.arrive_and_wait();
            QString last;
            for (int i = 0; i < callsEach; ++i) {
                const SqlResult check = desk.call("admloket_notyetcalled_cek", {"SUMT5"});
                if (!check.ok) {
                    errors[d] << check.message;
                    continue;
                }
                // With i at 4, 9, 14 and so on the last visitor is recalled, provided there was
                // one. Otherwise column 1 of the check is the next ticket's id, and value() gives
                // an empty string when the check has no row.
                const QString id =
                    i % 5 == 4 && !last.isEmpty() ? last : check.rows.value(0).value(1);
                if (id.isEmpty()) {
                    continue;  // nothing waits at the moment
                }
                // Two desks can be offered the same ticket, since checking and calling are
                // separate steps. The later one is refused with the message tested below, which is
                // expected here; other failures, a deadlock included, are recorded.
                const SqlResult r = desk.call("admloket_call_new", {id, QString::number(d + 1)});
                if (r.ok) {
                    last = id;
                } else if (!r.message.contains("sudah dipanggil oleh loket")) {
                    errors[d] << r.message;  // not another counter being first
                }
            }
        });
    }
    for (int k = 0; k < kiosks; ++k) {
        threads.emplace_back([&, k] {
            SqlSession root = SqlSession::root();
            sync.arrive_and_wait();
            for (int i = 0; i < ticketsEach; ++i) {
                // Issuing a ticket while counters call must never deadlock with them.
                const SqlResult r = root.call("antrian_ambil", {"SUMT5"});
                if (!r.ok) {
                    errors[desks + k] << r.message;
                }
            }
        });
    }
    // No QVERIFY may stand between starting the threads and this loop: it would return early, and
    // destroying a std::thread that is still joinable ends the program.
    for (auto& t : threads) {
        t.join();
    }
    for (const QStringList& e : errors) {
        QVERIFY2(e.isEmpty(), qPrintable(e.join('\n')));
    }
    // 20 issued beforehand and 2 times 40 by the kiosks make 100, so no ticket may be lost.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SUMT5'"),
             QString::number(20 + kiosks * ticketsEach));
    // Guards against a run in which no desk managed to call anyone, which would test nothing about
    // concurrency.
    QVERIFY(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SUMT5'").toInt() >
            0);
    VERIFY_IN_STEP("concurrent calls and tickets");
}

void ServerSummaryTest::rerunOfProceduresRepairsAfterTruncate() {
    SqlSession root = SqlSession::root();
    const QString id = issue(root, "SUMT1");
    issue(root, "SUMT1");
    issue(root, "SUMT2");
    QVERIFY(SqlSession::desk().call("admloket_call_new", {id, "1"}).ok);
    VERIFY_IN_STEP("set-up");

    // TRUNCATE runs no triggers: the summary keeps the old figures.
    m_root.exec("TRUNCATE TABLE antrian");
    // The fault has to be present first, or the repair at the end would prove nothing.
    QVERIFY(!summaryFaults(m_root).isEmpty());
    // Tickets loaded afterwards are counted again from nothing...
    m_root.exec(
        "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) VALUES ('SUMT2', CURDATE(), "
        "1)");
    // ...but the other queue keeps its stale row until the re-run.
    QVERIFY(summaryFaults(m_root).contains("SUMT1"));

    QCOMPARE(runClient("SOURCE " DESK_SOURCE_DIR "/server/procedures.sql;"), 0);
    // The account script runs again after the procedures are loaded, because the closing check
    // calls through the desk account and needs its rights to be in place.
    QCOMPARE(runClient(QStringLiteral("SET @desk_user = '%1', @desk_host = '%', @desk_password = "
                                      "'%2', @desk_database = '%3'; SOURCE " DESK_SOURCE_DIR
                                      "/server/desk_account.sql;")
                           .arg(TestServer::deskUser(), TestServer::deskPassword(),
                                TestServer::database())),
             0);
    VERIFY_IN_STEP("re-run of procedures.sql and desk_account.sql");
}

QTEST_GUILESS_MAIN(ServerSummaryTest)
#include "tst_server_summary.moc"
