// SPDX-License-Identifier: GPL-3.0-or-later
// The real desk signed in through a name that resolves to every node of the cluster: the
// node it works with is killed and later brought back while the operator polls, calls and
// recalls, and the desk carries on without a restart.
#include <QApplication>
#include <QtTest>

#include "desk/TfMain.h"
#include "support/DeskHarness.h"
#include "support/NetNamespace.h"
#include "support/TestCluster.h"

namespace {

const QString kClusterName = QStringLiteral("antrian-cluster");

QString hostsFile() {
    QString text = QStringLiteral("127.0.0.1 localhost\n");
    for (int n = 1; n <= TestCluster::nodeCount; ++n) {
        text += TestCluster::address(n) + QLatin1Char(' ') + kClusterName + QLatin1Char('\n');
    }
    return text;
}

// The harness's session is on node 2 while the desk may work on node 1: the read waits until
// node 2 has applied what the cluster committed before it, or a call made a moment ago on
// node 1 would not be seen yet.
QString callOf(TestServer& server, const QString& entry) {
    server.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    return server.value(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ar_loket, '/', ap_recall) "
                                       "ORDER BY ap_id) FROM antrian_panggil WHERE ar_id = %1")
                            .arg(entry));
}

}  // namespace

class TestClusterDesk : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        for (int n = 1; n <= TestCluster::nodeCount; ++n) {
            QVERIFY(TestCluster::resume(n));
        }
    }

    void deskCarriesOnWhenItsNodeDies() {
        if (!NetNamespace::inside()) {
            NetNamespace::rerun({.network = false,
                                 .files = {{QStringLiteral("/etc/hosts"), hostsFile().toUtf8()}}});
            return;
        }
        // The harness's root session works on node 2, which stays up. The desk resolves
        // the cluster's name to 127.0.0.1 first (the resolver puts the machine's own address
        // first), so node 1 is the one it works with.
        qputenv("DESK_TEST_DB_DIR", (TestCluster::dir() + QStringLiteral("/node2")).toLocal8Bit());
        DeskHarness desk(QStringLiteral("1000"));
        desk.folder.writeConfig({{QStringLiteral("server"), kClusterName},
                                 {QStringLiteral("port"), QString::number(TestCluster::port())},
                                 {QStringLiteral("user"), TestServer::deskUser()},
                                 {QStringLiteral("password"), TestServer::deskPassword()},
                                 {QStringLiteral("database"), TestServer::database()}},
                                QStringLiteral("1000"));
        Operator op;
        op.tenant = QStringLiteral("CLDESK");
        op.user = QStringLiteral("petugas-cluster");
        desk.seed(op);
        desk.setWaiting(op.tenant, 6);
        TfMain& w = desk.start();
        desk.signIn(op);
        w.tmrQueueTimer();
        QCOMPARE(desk.boxes.texts(), QString());
        QCOMPARE(w.state().SisaAntrian, 6);

        TestCluster::kill(1);
        // F9: the call goes to another node (and waits there until the others have given
        // node 1 up).
        const QString first = w.state().antrianId;
        QTest::keyClick(&w, Qt::Key_F9);
        if (callOf(desk.server, first).isEmpty()) {
            // The one failure allowed as the node goes: the box said so, the operator presses
            // F9 again.
            QCOMPARE(desk.boxes.count(), 1);
            QTest::keyClick(&w, Qt::Key_F9);
        }
        QCOMPARE(callOf(desk.server, first), op.loket + QStringLiteral("/0"));
        w.tmrQueueTimer();
        QCOMPARE(w.state().SisaAntrian, 5);
        // F12, Enter: the recall list comes from a live node and the recall lands.
        const QString recalled = op.loket + QStringLiteral("/0,") + op.loket + QStringLiteral("/1");
        for (int attempt = 0; attempt < 2 && callOf(desk.server, first) != recalled; ++attempt) {
            // A second attempt only after the one failure allowed as the node goes.
            QVERIFY2(attempt == 0 || desk.boxes.count() == 1, qPrintable(desk.boxes.texts()));
            DeskHarness::whenDialogOpens(
                [](QWidget&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
            QTest::keyClick(&w, Qt::Key_F12);
        }
        QVERIFY2(callOf(desk.server, first) == recalled, qPrintable(desk.boxes.texts()));

        // The timer's polls go on while node 1 rejoins, and after it.
        const int checksBefore = w.state().CheckCounter;
        QVERIFY(TestCluster::resume(1));
        QVERIFY2(w.state().CheckCounter > checksBefore, "no poll ran while node 1 rejoined");
        const QString second = w.state().antrianId;
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(callOf(desk.server, second), op.loket + QStringLiteral("/0"));
        w.tmrQueueTimer();
        QCOMPARE(w.state().SisaAntrian, 4);
        // At most one operation, the one under way as a node went or came, showed a box.
        QVERIFY2(desk.boxes.count() <= 1, qPrintable(desk.boxes.texts()));
    }
};

QTEST_MAIN(TestClusterDesk)
#include "tst_cluster_desk.moc"
