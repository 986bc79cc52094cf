// SPDX-License-Identifier: GPL-3.0-or-later
// A service hall on the cluster: counters spread over the three nodes poll, call and list
// the called tickets while a kiosk issues tickets, and one node is killed and later brought
// back in the middle of it. Each desk reaches the cluster as it would through a name with
// every node's address (round-robin DNS): it tries its own order of the addresses in turn.
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "DeskCall.h"
#include "support/TestCluster.h"

namespace {

constexpr int kTenants = 3;
constexpr int kDesksPerTenant = 4;
const DeskAccount kKiosk{"kiosk_cluster", "kiosk-cluster-password"};

QString tenantOf(int t) {
    return QStringLiteral("CLHALL%1").arg(t + 1);
}

// Node order of desk d (or of the kiosk): d = 0 starts at node 1, d = 1 at node 2, ...
QList<QByteArray> addressesFrom(int d) {
    QList<QByteArray> order;
    for (int i = 0; i < TestCluster::nodeCount; ++i) {
        order << TestCluster::address((d + i) % TestCluster::nodeCount + 1).toLatin1();
    }
    return order;
}

// A refusal raised by the queue service itself (SIGNAL): the business answer to a call
// that came too late, not a fault of the cluster.
bool refusedByService(const DeskReply& r) {
    return r.error == 1644;
}

using Clock = std::chrono::steady_clock;

struct Fault {
    QString operation;
    DeskReply reply;
    Clock::time_point at = Clock::now();
};

struct DeskLog {
    std::vector<Fault> faults;
    QList<QPair<QString, QString>> calls;  // (ar_id, loket) of every call that succeeded
    // Calls whose connection broke (they may have landed or not), and calls sent again after an
    // answer without a code (they may be recorded twice).
    int unsureCalls = 0;
    int operations = 0;
};

struct KioskLog {
    QList<QPair<QString, QString>> tickets;  // (tenant, number) of every ticket issued
    std::vector<Fault> faults;
};

// ER_UNKNOWN_COM_ERROR: a node that has joined but not caught up yet turns queries away.
constexpr unsigned kNodeNotReady = 1047;

bool connectionBroke(const DeskReply& r) {
    return r.error >= 2000 && r.error < 3000;
}

void runDesk(int d, const std::atomic<bool>& stop, DeskLog& log) {
    const QString tenant = tenantOf(d % kTenants);
    const QString loket = QString::number(d / kTenants + 1);
    const QList<QByteArray> order = addressesFrom(d);
    for (int tick = 0; !stop; ++tick) {
        const DeskReply check = deskCall(order, checkOf(tenant));
        ++log.operations;
        if (!check.ok) {
            log.faults.push_back({QStringLiteral("check"), check});
        } else if (!check.rows.isEmpty() && check.rows[0].value(0).toInt() > 0) {
            const QString entry = check.rows[0].value(1);
            const DeskReply call = deskCall(order, callOf(entry, loket));
            ++log.operations;
            if (call.ok) {
                log.calls << qMakePair(entry, loket);
                log.unsureCalls += call.unsure ? 1 : 0;
            } else if (!refusedByService(call)) {
                log.faults.push_back({QStringLiteral("call %1").arg(entry), call});
                log.unsureCalls += connectionBroke(call) ? 1 : 0;
            }
        }
        if (tick % 10 == 0) {
            const DeskReply list = deskCall(order, calledOf(tenant));
            ++log.operations;
            if (!list.ok) {
                log.faults.push_back({QStringLiteral("recall list"), list});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
}

void runKiosk(const std::atomic<bool>& stop, KioskLog& log) {
    const QList<QByteArray> order = addressesFrom(2);
    for (int i = 0; !stop; ++i) {
        const QString tenant = tenantOf(i % kTenants);
        const DeskReply r = deskCall(order, issueOf(tenant), kKiosk);
        if (r.ok) {
            log.tickets << qMakePair(tenant, r.rows.value(0).value(1));
        } else {
            log.faults.push_back({QStringLiteral("ticket"), r});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

QString describe(const std::vector<Fault>& faults, Clock::time_point start) {
    QStringList lines;
    for (const Fault& f : faults) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(f.at - start);
        lines << QStringLiteral("%1 ms, %2: %3 %4")
                     .arg(ms.count())
                     .arg(f.operation)
                     .arg(f.reply.error)
                     .arg(f.reply.message);
    }
    return lines.join(QLatin1Char('\n'));
}

// The faults of `faults` that happened in [from, to).
std::vector<Fault> between(const std::vector<Fault>& faults, Clock::time_point from,
                           Clock::time_point to) {
    std::vector<Fault> inside;
    std::copy_if(faults.begin(), faults.end(), std::back_inserter(inside),
                 [&](const Fault& f) { return f.at >= from && f.at < to; });
    return inside;
}

}  // namespace

class TestClusterHall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestCluster root(1);
        root.exec(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2';"
                                 "GRANT EXECUTE ON PROCEDURE antrian_ambil TO '%1'@'%';"
                                 "INSERT IGNORE INTO desk_account_tenant VALUES ('%1', '')")
                      .arg(QString::fromLatin1(kKiosk.user), QString::fromLatin1(kKiosk.password)));
        for (int t = 0; t < kTenants; ++t) {
            root.exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = '%1';"
                                     "DELETE FROM antrian WHERE tenant_id = '%1';"
                                     "DELETE FROM antrian_hari WHERE tenant_id = '%1';"
                                     "REPLACE INTO tenant (tenant_id, tenant_nama) "
                                     "VALUES ('%1', 'Hall')")
                          .arg(tenantOf(t)));
        }
    }

    void cleanup() {
        // Whatever happened, the next test finds every node up.
        for (int n = 1; n <= TestCluster::nodeCount; ++n) {
            QVERIFY(TestCluster::resume(n));
        }
    }

    void oneNodeKilledAndBroughtBackWhileTheHallWorks() {
        std::atomic<bool> stop{false};
        std::vector<DeskLog> desks(kTenants * kDesksPerTenant);
        KioskLog kiosk;
        std::vector<std::thread> threads;
        threads.emplace_back(runKiosk, std::cref(stop), std::ref(kiosk));
        for (int d = 0; d < int(desks.size()); ++d) {
            threads.emplace_back(runDesk, d, std::cref(stop), std::ref(desks[d]));
        }
        // Node 1 is the first address of a third of the desks and the second of another
        // third; it dies in the middle of their work and comes back while they go on.
        const Clock::time_point start = Clock::now();
        QTest::qWait(4000);
        const Clock::time_point killed = Clock::now();
        TestCluster::kill(1);
        QTest::qWait(6000);
        const Clock::time_point resuming = Clock::now();
        const bool resumed = TestCluster::resume(1);
        const Clock::time_point back = Clock::now();
        QTest::qWait(4000);
        stop = true;
        for (auto& t : threads) {
            t.join();
        }
        const Clock::time_point end = Clock::now();
        QVERIFY(resumed);

        // Each desk's operations fail at most once around the kill: the one under way when
        // its node died.
        for (int d = 0; d < int(desks.size()); ++d) {
            const std::vector<Fault>& faults = desks[d].faults;
            QVERIFY2(desks[d].operations > 50, qPrintable(QStringLiteral("desk %1").arg(d)));
            QVERIFY2(
                between(faults, start, killed).empty() &&
                    between(faults, killed, resuming).size() <= 1 &&
                    between(faults, back, end).empty(),
                qPrintable(QStringLiteral("desk %1:\n%2").arg(d).arg(describe(faults, start))));
        }
        QVERIFY2(between(kiosk.faults, killed, resuming).size() <= 1 &&
                     between(kiosk.faults, start, killed).empty() &&
                     between(kiosk.faults, back, end).empty(),
                 qPrintable(describe(kiosk.faults, start)));
        // While node 1 rejoins it takes connections before it serves them; the desks that
        // reach it first fail in that moment. It is short enough that a desk polling every
        // few seconds fails there at most once.
        std::vector<Fault> rejoin = between(kiosk.faults, resuming, back);
        for (const DeskLog& desk : desks) {
            const std::vector<Fault> mine = between(desk.faults, resuming, back);
            rejoin.insert(rejoin.end(), mine.begin(), mine.end());
        }
        std::sort(rejoin.begin(), rejoin.end(),
                  [](const Fault& a, const Fault& b) { return a.at < b.at; });
        for (const Fault& f : rejoin) {
            QVERIFY2(f.reply.error == kNodeNotReady || connectionBroke(f.reply),
                     qPrintable(describe(rejoin, start)));
        }
        if (!rejoin.empty()) {
            const auto span = rejoin.back().at - rejoin.front().at;
            qInfo("rejoin: %zu failed operations within %lld ms", rejoin.size(),
                  qlonglong(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));
            QVERIFY2(span < std::chrono::milliseconds(2000), qPrintable(describe(rejoin, start)));
        }

        TestCluster root(2);
        for (int t = 0; t < kTenants; ++t) {
            const QString tenant = tenantOf(t);
            // No ticket number repeated or skipped, and every ticket the kiosk was given is
            // there.
            const QStringList numbers =
                root.query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ar_nomorurut), "
                                          "MAX(ar_nomorurut) FROM antrian WHERE tenant_id = '%1'")
                               .arg(tenant))
                    .value(0);
            QCOMPARE(numbers.value(1), numbers.value(0));
            QCOMPARE(numbers.value(2), numbers.value(0));
            int issued = 0;
            for (const auto& [ticketTenant, number] : kiosk.tickets) {
                if (ticketTenant == tenant) {
                    ++issued;
                    QVERIFY(number.toInt() >= 1 && number.toInt() <= numbers.value(0).toInt());
                }
            }
            QVERIFY2(issued > 20, qPrintable(tenant));
            QVERIFY(numbers.value(0).toInt() >= issued);

            // No visitor on two counters. (A ticket may be called twice by one counter: when
            // the connection broke under a call that had landed, the desk's next check may
            // offer it again; the count of calls below bounds those.)
            QCOMPARE(root.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT ar_id FROM "
                                               "antrian_panggil WHERE tenant_id = '%1' GROUP BY "
                                               "ar_id HAVING COUNT(DISTINCT ar_loket) > 1) moved")
                                    .arg(tenant)),
                     QStringLiteral("0"));
            // Every called ticket has its call, and every call its called ticket.
            QCOMPARE(root.value(QStringLiteral("SELECT COUNT(*) FROM antrian a LEFT JOIN "
                                               "antrian_panggil p ON p.ar_id = a.ar_id "
                                               "WHERE a.tenant_id = '%1' AND "
                                               "(a.ar_status = 'called') <> (p.ar_id IS NOT NULL)")
                                    .arg(tenant)),
                     QStringLiteral("0"));
        }

        // No call lost: every call a desk was told succeeded is recorded for its counter; and
        // only calls a desk made are there, each once (but for the unsure ones).
        int told = 0;
        int unsure = 0;
        for (const DeskLog& desk : desks) {
            unsure += desk.unsureCalls;
            for (const auto& [entry, loket] : desk.calls) {
                ++told;
                QCOMPARE(root.value(QStringLiteral("SELECT ar_loket FROM antrian_panggil "
                                                   "WHERE ar_id = %1")
                                        .arg(entry)),
                         loket);
            }
        }
        const int recorded = root.value(QStringLiteral("SELECT COUNT(*) FROM antrian_panggil "
                                                       "WHERE tenant_id LIKE 'CLHALL%'"))
                                 .toInt();
        QVERIFY2(told > 50, "the desks hardly called anybody");
        QVERIFY2(recorded >= told && recorded <= told + unsure,
                 qPrintable(QStringLiteral("%1 calls recorded, %2 told, %3 unsure")
                                .arg(recorded)
                                .arg(told)
                                .arg(unsure)));

        // What the desks read (antrian_hari) still agrees with a recount of the tickets.
        QCOMPARE(root.value(QStringLiteral(
                     "SELECT COUNT(*) FROM tenant t LEFT JOIN antrian_hari h "
                     "ON h.tenant_id = t.tenant_id AND h.ar_tanggal = CURDATE() "
                     "WHERE t.tenant_id LIKE 'CLHALL%' AND COALESCE(h.sisa_antrian, 0) <> "
                     "(SELECT COUNT(*) FROM antrian w WHERE w.tenant_id = t.tenant_id "
                     "AND w.ar_tanggal = CURDATE() AND w.ar_status = 'waiting')")),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestClusterHall)
#include "tst_cluster_hall.moc"
