// The queue service on the three-node Galera cluster: kiosks issuing tickets on different
// nodes at the same moment. Galera settles such writes at commit by aborting one side; the
// procedures retry that inside, so that ticket numbers stay unique and without gaps per
// tenant and day and the summary equals a recount, as on one server.
#include <QtTest>

#include <mysql.h>

#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>
#include <vector>

#include "support/TestCluster.h"

namespace {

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
// its number, or the server's error in message. A kiosk tries again after a deadlock error
// (counted in deadlocks): see the README on aborts that strike inside a trigger.
QString issueTicket(int n, const QString& tenant, QString& message, std::atomic<int>& deadlocks) {
    const QByteArray sock = TestCluster::socket(n).toLocal8Bit();
    const QByteArray sql = QStringLiteral("CALL antrian_ambil('%1')").arg(tenant).toUtf8();
    for (int attempt = 0; attempt < 5; ++attempt) {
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
        if (error != 1213) {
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

}  // namespace

class ServerClusterTest : public QObject {
    Q_OBJECT

private slots:
    void ticketsIssuedOnEveryNodeAreNumberedWithoutGaps();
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
    Faults faults;
    std::atomic<int> deadlocks{0};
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
                if (issueTicket(n, tenant, message, deadlocks).isEmpty()) {
                    faults.add(QStringLiteral("kiosk on node %1: %2").arg(n).arg(message));
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    QVERIFY2(faults.text().isEmpty(), qPrintable(faults.text()));
    qInfo("%d of %d issues reached the kiosk as a deadlock and were tried again", deadlocks.load(),
          kiosks * each);

    for (int n = 1; n <= TestCluster::nodeCount; ++n) {
        TestCluster root(n);
        for (const QString& t : tenants) {
            const QString numbering = numberingFault(root, t, kiosks * each / 2);
            QVERIFY2(numbering.isEmpty(),
                     qPrintable(QStringLiteral("node %1, %2: %3").arg(n).arg(t, numbering)));
            const QString summary = summaryFault(root, t);
            QVERIFY2(summary.isEmpty(),
                     qPrintable(QStringLiteral("node %1, %2: %3").arg(n).arg(t, summary)));
        }
    }
}

QTEST_GUILESS_MAIN(ServerClusterTest)
#include "tst_server_cluster.moc"
