// SPDX-License-Identifier: GPL-3.0-or-later
#include <QScopeGuard>
#include <QtTest>

#include "RunningDisplay.h"

using namespace RunningLayar;

// The test server killed under a running display, and brought back.
class TestLayarOutage : public QObject {
    Q_OBJECT
private slots:
    // While the server is down the screen keeps its calls, the clock goes on, and the mark
    // with the time appears after about a second. When it is back, the calls made meanwhile
    // come in the order made: the one older than two minutes listed silently, the fresh one
    // shown and announced.
    void serverKilledAndBroughtBack() {
        LayarZone zone(QStringLiteral("LOU"));
        QCOMPARE(zone.makeAccount(zone.tenantA()), QString());
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(zone, zone.tenantA());
        // The display starts on a call made ten minutes ago; a test cannot wait for the two
        // minutes after which a missed call is old, so the calls are dated back by hand.
        const QString before = zone.ticket(zone.tenantA(), 1);
        zone.call(before, "1");
        zone.root().exec(QStringLiteral("UPDATE antrian_panggil SET called_at = NOW(6) - "
                                        "INTERVAL 10 MINUTE WHERE ar_id = %1")
                             .arg(before));
        RunningDisplay d(folder.path());
        QVERIFY(d.ready());
        QCOMPARE(d.app.window().latestCall()->number, 1);
        const QStringList shownBefore = d.app.window().historyRows();
        const QString old = zone.ticket(zone.tenantA(), 2);
        const QString fresh = zone.ticket(zone.tenantA(), 3);

        const QDateTime killed = QDateTime::currentDateTime();
        TestServer::kill();
        QVERIFY(d.app.window().connectionMark().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!d.app.window().connectionMark().isEmpty(), 5000);
        const QString mark = d.app.window().connectionMark();
        QVERIFY2(mark == "Koneksi terputus " + killed.toString("HH:mm") ||
                     mark == "Koneksi terputus " + killed.addSecs(-1).toString("HH:mm"),
                 qPrintable(mark));
        const QString clock = d.app.window().clockText();
        QTRY_VERIFY_WITH_TIMEOUT(d.app.window().clockText() != clock, 3000);
        QCOMPARE(d.app.window().historyRows(), shownBefore);
        QTest::qWait(2500);  // reconnect attempts, up to the longest pause

        TestServer::restart();
        // A call made five minutes ago that the display did not see (a long outage), and one
        // made now.
        zone.root().exec(QStringLiteral("INSERT INTO antrian_panggil "
                                        "(ar_id, ar_loket, tenant_id, ap_recall, called_at) "
                                        "VALUES (%1, '4', '%2', 0, NOW(6) - INTERVAL 5 MINUTE)")
                             .arg(old, zone.tenantA()));
        zone.call(fresh, "5");

        QTRY_VERIFY_WITH_TIMEOUT(d.app.window().connectionMark().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(d.app.window().latestCall()->number, 3, 10000);
        QList<CallFeed::NewCall> after;
        for (const auto& batch : d.batches) {
            after << batch;
        }
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.at(0).call.number, 2);
        QVERIFY(!after.at(0).fresh);
        QCOMPARE(after.at(1).call.number, 3);
        QVERIFY(after.at(1).fresh);
        const QStringList rows = d.app.window().historyRows();
        QVERIFY2(rows.value(0).startsWith("A 003 | Loket 5") &&
                     rows.value(1).startsWith("A 002 | Loket 4") &&
                     rows.value(2).startsWith("A 001 | Loket 1"),
                 qPrintable(rows.join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(d.announced, 1, 30000);
        QCOMPARE(heard(speaker, recordings), expectedHeard({"A", 3, "5", "", false}));
    }

    // What only the administrator can mend is said as it is in the band at the bottom of the
    // screen (the calls stay in view) and once in the log, and goes when it is mended.
    void anonymousAccountsAreNamedOnScreen() {
        LayarZone zone(QStringLiteral("LOA"));
        QCOMPARE(zone.makeAccount(zone.tenantA()), QString());
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(zone, zone.tenantA());
        zone.call(zone.ticket(zone.tenantA(), 1), "1");
        RunningDisplay d(folder.path());
        QVERIFY(d.ready());

        const QString said =
            "The database server has anonymous accounts (''@'kantor-db', ''@'localhost'), so "
            "the queue service cannot tell which account signed in and serves nothing. Remove "
            "them (DROP USER, as mariadb-secure-installation does).";
        QTest::ignoreMessage(QtWarningMsg, "The queue service did not answer: " + said.toUtf8());
        zone.root().exec("CREATE USER ''@'localhost'; CREATE USER ''@'kantor-db'");
        auto mend = qScopeGuard(
            [&] { zone.root().exec("DROP USER IF EXISTS ''@'localhost', ''@'kantor-db'"); });
        QTRY_COMPARE_WITH_TIMEOUT(d.app.window().settingsError(), said, 10000);
        QCOMPARE(d.app.window().latestCall()->number, 1);

        mend.dismiss();
        zone.root().exec("DROP USER ''@'localhost', ''@'kantor-db'");
        QTRY_COMPARE_WITH_TIMEOUT(d.app.window().settingsError(), QString(), 10000);
    }

    // A display started while the server is down shows the mark; when the server is back,
    // the call made before it started is its starting screen, silent, and the call made
    // since is announced.
    void startedWhileTheServerIsDown() {
        LayarZone zone(QStringLiteral("LOS"));
        QCOMPARE(zone.makeAccount(zone.tenantA()), QString());
        zone.call(zone.ticket(zone.tenantA(), 7), "2");
        const QString later = zone.ticket(zone.tenantA(), 8);
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(zone, zone.tenantA());
        TestServer::kill();
        RunningDisplay d(folder.path());
        QTRY_VERIFY_WITH_TIMEOUT(!d.app.window().connectionMark().isEmpty(), 5000);
        QVERIFY(!d.app.window().latestCall());

        TestServer::restart();
        zone.call(later, "3");
        QTRY_VERIFY_WITH_TIMEOUT(d.app.window().connectionMark().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(d.app.window().latestCall()->number, 8, 10000);
        // One read or two, as the display's reconnection meets the call.
        QList<CallFeed::NewCall> calls;
        for (const auto& batch : d.batches) {
            calls << batch;
        }
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).call.number, 7);
        QVERIFY(!calls.at(0).fresh);
        QVERIFY(calls.at(1).fresh);
        QTRY_COMPARE_WITH_TIMEOUT(d.announced, 1, 30000);
        QCOMPARE(heard(speaker, recordings), expectedHeard({"A", 8, "3", "", false}));
    }
};

QTEST_MAIN(TestLayarOutage)
#include "tst_layaroutage.moc"
