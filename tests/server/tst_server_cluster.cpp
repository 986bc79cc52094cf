// SPDX-License-Identifier: GPL-3.0-or-later
// The queue service on the three-node Galera cluster: kiosks issuing tickets and counters
// calling them on different nodes at the same moment. Galera settles such writes at commit by
// aborting one side; the procedures must retry that inside, so that every procedure answers
// as on one server: ticket numbers unique and without gaps, every call recorded once, a
// visitor kept by the counter that called it, and the summary equal to a recount.
#include <QThread>
#include <QtTest>

#include <mysql.h>

#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>
#include <vector>

#include "cluster/DeskCall.h"
#include "support/TestCluster.h"

namespace {

const QString kTaken = QStringLiteral("sudah dipanggil oleh loket");

QByteArray node(int n) {
    return TestCluster::address(n).toLatin1();
}

// Errors that reached the callers, one line each, collected from many threads.
class Faults {
public:
    void add(const QString& line) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << line;
    }
    QString text() const { return m_lines.join('\n'); }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

// Issues a ticket through root's socket on node n, as a kiosk of the office would; returns
// its number, or the server's error in message. A kiosk tries again after a deadlock or a
// lock wait timeout (counted in deadlocks), up to 30 times: see the README under "Concurrency
// and Galera".
QString issueTicket(int n, const QString& tenant, QString& message, std::atomic<int>& deadlocks) {
    const QByteArray sock = TestCluster::socket(n).toLocal8Bit();
    const QByteArray sql = QStringLiteral("CALL antrian_ambil('%1')").arg(tenant).toUtf8();
    for (int attempt = 0; attempt < 30; ++attempt) {
        MYSQL* mysql = mysql_init(nullptr);
        QString number;
        unsigned error = 0;
        if (!mysql_real_connect(mysql, nullptr, "root", nullptr, "antrian", 0, sock.constData(),
                                CLIENT_MULTI_RESULTS) ||
            mysql_real_query(mysql, sql.constData(), sql.size()) != 0) {
            error = mysql_errno(mysql);
            message = QString::fromUtf8(mysql_error(mysql));
        } else if (MYSQL_RES* res = mysql_store_result(mysql)) {
            if (MYSQL_ROW row = mysql_fetch_row(res)) {
                number = QString::fromUtf8(row[1]);
            }
            mysql_free_result(res);
            while (mysql_next_result(mysql) == 0) {
            }
        }
        mysql_close(mysql);
        if (error != 1213 && error != 1205) {
            return number;
        }
        ++deadlocks;
    }
    return QString();
}

void resetTenant(TestCluster& root, const QString& tenant) {
    root.exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = '%1';"
                             "DELETE FROM antrian WHERE tenant_id = '%1';"
                             "DELETE FROM antrian_hari WHERE tenant_id = '%1';"
                             "REPLACE INTO tenant (tenant_id, tenant_nama) VALUES ('%1', '%1')")
                  .arg(tenant));
}

// Waits until every node has applied what the cluster committed so far: a kiosk on another
// node must find a tenant just made.
void syncNodes() {
    for (int n = 1; n <= TestCluster::nodeCount; ++n) {
        // Its reads wait for that (wsrep_sync_wait).
        TestCluster(n).value(QStringLiteral("SELECT COUNT(*) FROM tenant"));
    }
}

// Today's summary row of tenant next to a recount of antrian, as node n holds them; empty
// when they agree.
QString summaryFault(TestCluster& root, const QString& tenant) {
    return root.value(
        QStringLiteral(
            "SELECT IF(h.sisa_antrian <=> r.sisa AND h.siap_id <=> r.siap_id"
            "   AND h.siap_nomor <=> r.siap_nomor AND h.terakhir_nomor <=> r.terakhir, '',"
            "   CONCAT_WS(' ', 'stored', h.sisa_antrian, h.siap_id, h.siap_nomor,"
            "     h.terakhir_nomor, 'recount', r.sisa, r.siap_id, r.siap_nomor, r.terakhir))"
            " FROM (SELECT"
            "   (SELECT COUNT(*) FROM antrian WHERE tenant_id = '%1' AND ar_tanggal = CURDATE()"
            "     AND ar_status = 'waiting') AS sisa,"
            "   (SELECT ar_id FROM antrian WHERE tenant_id = '%1' AND ar_tanggal = CURDATE()"
            "     AND ar_status = 'waiting' ORDER BY ar_nomorurut LIMIT 1) AS siap_id,"
            "   (SELECT MIN(ar_nomorurut) FROM antrian WHERE tenant_id = '%1'"
            "     AND ar_tanggal = CURDATE() AND ar_status = 'waiting') AS siap_nomor,"
            "   (SELECT ar_nomorurut FROM antrian WHERE tenant_id = '%1' AND ar_tanggal = CURDATE()"
            "     AND ar_status = 'called' ORDER BY called_at DESC, ar_nomorurut DESC LIMIT 1)"
            "     AS terakhir) r"
            " LEFT JOIN antrian_hari h ON h.tenant_id = '%1' AND h.ar_tanggal = CURDATE()")
            .arg(tenant));
}

// Tickets of tenant today whose numbers are not exactly 1..count.
QString numberingFault(TestCluster& root, const QString& tenant, int count) {
    return root.value(
        QStringLiteral("SELECT IF(COUNT(*) = %2 AND COUNT(DISTINCT ar_nomorurut) = %2"
                       " AND MIN(ar_nomorurut) = 1 AND MAX(ar_nomorurut) = %2, '',"
                       " CONCAT(COUNT(*), ' tickets, ', COUNT(DISTINCT ar_nomorurut),"
                       " ' numbers, highest ', MAX(ar_nomorurut)))"
                       " FROM antrian WHERE tenant_id = '%1' AND ar_tanggal = CURDATE()")
            .arg(tenant)
            .arg(count));
}

// One counter working the queue as a desk does, on node n: check, then call the ticket the
// check offered, until nothing waits and `done` says no more tickets come. Every fourth call
// it recalls its own last visitor. Returns the ar_ids it got with a first call; any answer but
// a ticket or "another counter has it" is a fault.
QStringList workCounter(int n, const QString& tenant, const QString& loket,
                        const std::atomic<bool>& done, Faults& faults) {
    QStringList called;
    for (int press = 1; press < 5000; ++press) {
        const bool last = done.load();
        const DeskReply check = deskCall({node(n)}, checkOf(tenant));
        if (!check.ok) {
            faults.add(QStringLiteral("counter %1 check: %2").arg(loket, check.message));
            continue;
        }
        if (check.rows.isEmpty()) {
            if (last) {
                break;
            }
            QThread::msleep(5);
            continue;
        }
        const QString offered = check.rows[0][1];
        const DeskReply r = deskCall({node(n)}, callOf(offered, loket));
        if (r.ok) {
            called << offered;
        } else if (!r.message.contains(kTaken) || r.message.endsWith("loket " + loket + ".")) {
            faults.add(QStringLiteral("counter %1 call of %2: %3 %4")
                           .arg(loket, offered)
                           .arg(r.error)
                           .arg(r.message));
        }
        if (press % 4 == 0 && !called.isEmpty()) {
            const DeskReply again = deskCall({node(n)}, callOf(called.last(), loket));
            if (!again.ok) {
                faults.add(QStringLiteral("counter %1 recall: %2 %3")
                               .arg(loket)
                               .arg(again.error)
                               .arg(again.message));
            }
        }
    }
    return called;
}

}  // namespace

class ServerClusterTest : public QObject {
    Q_OBJECT

private slots:
    void ticketsIssuedOnEveryNodeAreNumberedWithoutGaps();
    void countersOnEveryNodeKeepTheirVisitors();
};

void ServerClusterTest::ticketsIssuedOnEveryNodeAreNumberedWithoutGaps() {
    // Two kiosks per node, two tenants: every issue of a tenant competes with the others
    // for the same next number and the same summary row.
    const QStringList tenants{"CLQA", "CLQB"};
    const int kiosksPerNode = 2, each = 25;
    for (const QString& t : tenants) {
        TestCluster root(1);
        resetTenant(root, t);
    }
    syncNodes();
    Faults faults;
    std::atomic<int> deadlocks{0};
    // Issues answered with neither a number nor an error (see the README): they may have
    // issued their ticket or not.
    std::atomic<int> unanswered{0};
    const int kiosks = TestCluster::nodeCount * kiosksPerNode;
    std::barrier sync(kiosks);
    std::vector<std::thread> threads;
    for (int k = 0; k < kiosks; ++k) {
        threads.emplace_back([&, k] {
            const int n = k % TestCluster::nodeCount + 1;
            sync.arrive_and_wait();
            for (int i = 0; i < each; ++i) {
                const QString tenant = tenants[(k + i) % tenants.size()];
                QString message;
                if (!issueTicket(n, tenant, message, deadlocks).isEmpty()) {
                    continue;
                }
                if (message.isEmpty()) {
                    ++unanswered;
                } else {
                    faults.add(QStringLiteral("kiosk on node %1: %2").arg(n).arg(message));
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    QVERIFY2(faults.text().isEmpty(), qPrintable(faults.text()));
    qInfo("%d of %d issues reached the kiosk as a deadlock and were tried again, %d unanswered",
          deadlocks.load(), kiosks * each, unanswered.load());

    for (int n = 1; n <= TestCluster::nodeCount; ++n) {
        TestCluster root(n);
        for (const QString& t : tenants) {
            const int issued =
                root.value(QStringLiteral("SELECT COUNT(*) FROM antrian WHERE tenant_id = '%1'")
                               .arg(t))
                    .toInt();
            QVERIFY2(issued <= kiosks * each / 2 && issued >= kiosks * each / 2 - unanswered,
                     qPrintable(QStringLiteral("%1: %2 tickets").arg(t).arg(issued)));
            const QString numbering = numberingFault(root, t, issued);
            QVERIFY2(numbering.isEmpty(),
                     qPrintable(QStringLiteral("node %1, %2: %3").arg(n).arg(t, numbering)));
            const QString summary = summaryFault(root, t);
            QVERIFY2(summary.isEmpty(),
                     qPrintable(QStringLiteral("node %1, %2: %3").arg(n).arg(t, summary)));
        }
    }
}

void ServerClusterTest::countersOnEveryNodeKeepTheirVisitors() {
    // Two counters per node call one tenant's queue while a kiosk on every node keeps
    // issuing tickets; the counters see the same ticket ready and race for it.
    const QString tenant = QStringLiteral("CLQC");
    const int countersPerNode = 2, firstTickets = 60, ticketsPerKiosk = 20;
    TestCluster root(2);
    resetTenant(root, tenant);
    syncNodes();
    std::atomic<int> deadlocks{0};
    for (int i = 0; i < firstTickets; ++i) {
        QString message;
        QVERIFY2(!issueTicket(1, tenant, message, deadlocks).isEmpty(), qPrintable(message));
    }

    Faults faults;
    std::atomic<bool> kiosksDone{false};
    std::atomic<int> unanswered{0};  // as in the test above
    const int counters = TestCluster::nodeCount * countersPerNode;
    std::vector<QStringList> called(counters);
    std::vector<std::thread> kiosks, desks;
    for (int n = 1; n <= TestCluster::nodeCount; ++n) {
        kiosks.emplace_back([&, n] {
            for (int i = 0; i < ticketsPerKiosk; ++i) {
                QString message;
                if (issueTicket(n, tenant, message, deadlocks).isEmpty()) {
                    if (message.isEmpty()) {
                        ++unanswered;
                    } else {
                        faults.add(QStringLiteral("kiosk on node %1: %2").arg(n).arg(message));
                    }
                }
                QThread::msleep(20);
            }
        });
    }
    for (int c = 0; c < counters; ++c) {
        desks.emplace_back([&, c] {
            called[c] = workCounter(c % TestCluster::nodeCount + 1, tenant, QString::number(c + 1),
                                    kiosksDone, faults);
        });
    }
    for (auto& t : kiosks) {
        t.join();
    }
    kiosksDone = true;
    for (auto& t : desks) {
        t.join();
    }
    qInfo("%d issues reached a kiosk as a deadlock and were tried again, %d unanswered",
          deadlocks.load(), unanswered.load());
    // No error but "another counter has it" reached a counter.
    QVERIFY2(faults.text().isEmpty(), qPrintable(faults.text()));

    // Every ticket called exactly once, by the counter that got it, and recorded once.
    const int issued = firstTickets + TestCluster::nodeCount * ticketsPerKiosk;
    const int tickets =
        root.value(
                QStringLiteral("SELECT COUNT(*) FROM antrian WHERE tenant_id = '%1'").arg(tenant))
            .toInt();
    QVERIFY2(tickets <= issued && tickets >= issued - unanswered,
             qPrintable(QStringLiteral("%1 tickets").arg(tickets)));
    int calls = 0;
    for (int c = 0; c < counters; ++c) {
        calls += called[c].size();
        for (const QString& id : called[c]) {
            QCOMPARE(root.value("SELECT ar_loket FROM antrian WHERE ar_id = " + id),
                     QString::number(c + 1));
        }
    }
    QCOMPARE(calls, tickets);
    QCOMPARE(numberingFault(root, tenant, tickets), QString());
    QCOMPARE(root.value(QStringLiteral("SELECT COUNT(*) FROM antrian WHERE tenant_id = '%1' "
                                       "AND ar_status <> 'called'")
                            .arg(tenant)),
             QString("0"));
    QCOMPARE(root.value(QStringLiteral("SELECT COUNT(*) FROM antrian_panggil "
                                       "WHERE tenant_id = '%1' AND ap_recall = 0")
                            .arg(tenant)),
             QString::number(tickets));
    QCOMPARE(root.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT ar_id FROM antrian_panggil"
                                       " WHERE tenant_id = '%1' GROUP BY ar_id"
                                       " HAVING COUNT(DISTINCT ar_loket) > 1"
                                       " OR SUM(ap_recall = 0) <> 1) x")
                            .arg(tenant)),
             QString("0"));
    // None skipped: the first calls went out in ticket order.
    QCOMPARE(root.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT a.ar_nomorurut,"
                                       " ROW_NUMBER() OVER (ORDER BY p.called_at) AS n"
                                       " FROM antrian_panggil p JOIN antrian a USING (ar_id)"
                                       " WHERE p.tenant_id = '%1' AND p.ap_recall = 0) x"
                                       " WHERE ar_nomorurut <> n")
                            .arg(tenant)),
             QString("0"));
    for (int n = 1; n <= TestCluster::nodeCount; ++n) {
        TestCluster other(n);
        const QString summary = summaryFault(other, tenant);
        QVERIFY2(summary.isEmpty(), qPrintable(QStringLiteral("node %1: %2").arg(n).arg(summary)));
    }
}

QTEST_GUILESS_MAIN(ServerClusterTest)
#include "tst_server_cluster.moc"
