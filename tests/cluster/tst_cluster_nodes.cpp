// SPDX-License-Identifier: GPL-3.0-or-later
// The test cluster itself: every node serves the queue service to the desk account, a write
// made on one node is read on the others, and a node killed while the others work comes back
// with what it missed.
#include <QtTest>

#include "DeskCall.h"
#include "support/TestCluster.h"

namespace {

const QString kTenant = QStringLiteral("CLNODES");

// Waits up to 30 s until node n sees `size` nodes in the primary component.
bool waitForClusterSize(int node, int size) {
    for (int i = 0; i < 300; ++i) {
        if (TestCluster::clusterSize(node) == size) {
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

QString issueTicket(TestCluster& root) {
    return root.query(QStringLiteral("CALL antrian_ambil('%1')").arg(kTenant)).value(0).value(1);
}

}  // namespace

class TestClusterNodes : public QObject {
    Q_OBJECT

private slots:
    void init() {
        TestCluster root(1);
        root.exec(
            QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = '%1';"
                           "DELETE FROM antrian WHERE tenant_id = '%1';"
                           "DELETE FROM antrian_hari WHERE tenant_id = '%1';"
                           "REPLACE INTO tenant (tenant_id, tenant_nama) VALUES ('%1', 'Node');")
                .arg(kTenant));
    }

    void everyNodeServesTheDeskAndReadsTheOthersWrites_data() {
        QTest::addColumn<int>("writer");
        for (int n = 1; n <= TestCluster::nodeCount; ++n) {
            QTest::addRow("ticket issued on node %d", n) << n;
        }
    }

    void everyNodeServesTheDeskAndReadsTheOthersWrites() {
        QFETCH(int, writer);
        TestCluster root(writer);
        QCOMPARE(issueTicket(root), QStringLiteral("1"));
        for (int n = 1; n <= TestCluster::nodeCount; ++n) {
            // The desk's own reads carry no wait: what it sees a moment later counts.
            QString waiting;
            for (int i = 0; i < 50 && waiting != QStringLiteral("1"); ++i) {
                const DeskReply r =
                    deskCall({TestCluster::address(n).toLatin1()}, checkOf(kTenant));
                QVERIFY2(r.ok, qPrintable(QStringLiteral("node %1: %2").arg(n).arg(r.message)));
                waiting = r.rows.value(0).value(0);
                QTest::qWait(r.rows.isEmpty() || waiting != QStringLiteral("1") ? 20 : 0);
            }
            QCOMPARE(waiting, QStringLiteral("1"));
        }
    }

    void cleanup() {
        // Whatever happened, the next test finds every node up.
        for (int n = 1; n <= TestCluster::nodeCount; ++n) {
            QVERIFY(TestCluster::resume(n));
        }
    }

    void killedNodeComesBackWithWhatItMissed() {
        TestCluster::kill(3);
        QVERIFY2(waitForClusterSize(1, 2), "the others did not notice node 3 going");
        {
            TestCluster root(1);
            QCOMPARE(issueTicket(root), QStringLiteral("1"));
            QCOMPARE(issueTicket(root), QStringLiteral("2"));
        }
        QVERIFY(TestCluster::resume(3));
        QCOMPARE(TestCluster::clusterSize(1), 3);
        TestCluster back(3);
        QCOMPARE(back.value(QStringLiteral("SELECT MAX(ar_nomorurut) FROM antrian "
                                           "WHERE tenant_id = '%1'")
                                .arg(kTenant)),
                 QStringLiteral("2"));
        // And it takes writes again: the next number follows on from the others' numbers.
        QCOMPARE(issueTicket(back), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(TestClusterNodes)
#include "tst_cluster_nodes.moc"
