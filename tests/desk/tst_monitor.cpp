// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/Timer.h"
#include "platform/widgets/LedDisplay.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StatusBar.h"
#include "support/ServerOutage.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

// The queue monitor: checks against the reference queue service, cues, banner and timer.
class TestMonitor : public QObject {
    Q_OBJECT

private slots:
    void sequenceOfChecks();
    void unreadablePreviousCount();
    void zeroWaitingRowShowsRed();
    void intervalZeroNeverChecks();
    void ticksRunChecks();
    void intervalFromTheFileEachCheck();
    void sameIntervalKeepsTheCountdown();
    void missingConfigurationAppliesNothing();
    void noPileUpOfBoxes();
    // Qt Test calls the _data slot first, then runs counterCueNeedsAPlainName() once for each row
    // it added.
    void counterCueNeedsAPlainName_data();
    void counterCueNeedsAPlainName();
};

namespace {

// What one check must leave behind. The last and ready texts are the label texts, with "-" where
// there is no ticket to show.
struct Expected {
    int waiting;
    QString last;
    QString ready;
    // True asks for the three cue files in their fixed order, false for no sound at all.
    bool cues;
};

// The monitor's own account, apart from the ones other test programs use at the same time.
Operator monitorOperator() {
    // Only tenant and user are set here. The other fields keep the defaults of Operator, and the
    // expected cue 12.wav depends on its default counter number.
    Operator op;
    op.tenant = QStringLiteral("MON1");
    op.user = QStringLiteral("pemantau1");
    return op;
}

// Reads the lowest waiting ticket of today straight from the table, so the desk's antrianId is
// compared with a second source and not with its own answer. The tenant is put into the SQL text
// as it is, so pass a plain id such as MON1.
QString lowestWaitingId(TestServer& server, const QString& tenant) {
    return server.value(QStringLiteral("SELECT ar_id FROM antrian WHERE tenant_id = '%1' AND "
                                       "ar_tanggal = CURDATE() AND ar_status = 'waiting' "
                                       "ORDER BY ar_nomorurut LIMIT 1")
                            .arg(tenant));
}

}  // namespace

// Takes one desk through the counts 3, 3, 5, 4, 0, 1. Each step compares with the count left by
// the step before it, so the steps can't be reordered: the cues go with a rise only.
void TestMonitor::sequenceOfChecks() {
    SignedInDesk desk({.op = monitorOperator(), .waiting = 3});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    const Operator& op = desk.op;
    const QString audio = desk.folder.path() + QStringLiteral("/audio/");
    // The order matters, because the recorded sounds are compared as a list: general tone,
    // new-queue announcement, then the counter number.
    const QStringList cueFiles{audio + "notification.wav", audio + "antrianbaru.wav",
                               audio + "12.wav"};

    // A failed QVERIFY or QCOMPARE returns from this lambda only. The later steps still run, so
    // one wrong step can bring further failures after it.
    auto check = [&](const Expected& e, const char* step) {
        // Drops the sounds of the step before, so the list compared below holds those of this
        // check alone.
        desk.sounds.clear();
        w.tmrQueueTimer();
        QVERIFY2(desk.boxes.count() == 0, qPrintable(desk.boxes.texts()));
        QCOMPARE(w.state().SisaAntrian, e.waiting);
        QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QString::number(e.waiting));
        QCOMPARE(control<QLabel>(w, "lbAntrianTerakhirDipanggil")->text(), e.last);
        QCOMPARE(control<QLabel>(w, "lbAntrianSiapDipanggil")->text(), e.ready);
        QCOMPARE(w.state().antrianId, lowestWaitingId(desk.server, op.tenant));
        QCOMPARE(control<LedDisplay>(w, "rzl1")->caption(),
                 e.waiting ? QStringLiteral("Antrian siap dipanggil!")
                           : QStringLiteral("Antrian tidak tersedia!"));
        QCOMPARE(control<LedDisplay>(w, "rzl1")->segmentOnColor(),
                 e.waiting ? QColor(0, 255, 0) : QColor(255, 0, 0));
        QVERIFY2(desk.sounds == (e.cues ? cueFiles : QStringList()),
                 qPrintable(QStringLiteral("%1: %2").arg(step, desk.sounds.join(", "))));
        // A check opens the connection for itself and has to leave it closed.
        QVERIFY(!desk.dm().fd.connected());
    };

    // Tickets 1-3 wait; nothing called yet.
    check({3, "-", "1", true}, "first check: 0 -> 3");
    // The same count again is no rise, so the cues stay silent although three tickets wait.
    check({3, "-", "1", false}, "3 -> 3");
    desk.issue(op.tenant, 2);
    // Two more tickets make 3 + 2 = 5, a rise. The ready ticket is still 1, since new tickets join
    // at the end.
    check({5, "-", "1", true}, "3 -> 5");
    desk.callNext(op.tenant, QStringLiteral("4"));
    // Calling ticket 1 leaves 5 - 1 = 4 waiting, makes 1 the last called and 2 the ready one. A
    // fall plays nothing.
    check({4, "1", "2", false}, "5 -> 4");
    desk.setWaiting(op.tenant, 0);
    check({0, "-", "-", false}, "no row");
    QCOMPARE(w.state().antrianId, QString());
    desk.issue(op.tenant, 1);
    // The empty step before set the previous count back to 0, so a single new ticket counts as a
    // rise.
    check({1, "-", "1", true}, "0 -> 1");
    // Six calls of check() ran, and each is counted, also those without a change or without a row.
    QCOMPARE(w.state().CheckCounter, 6);
    QCOMPARE(control<StatusBar>(w, "sb1")->panelText(3), QStringLiteral("Check count : 6"));
}

// The previous count is read back from the label lbSisaAntrian, so text that is no number stops a
// check halfway. The test pins down which steps come before that point and which after it.
void TestMonitor::unreadablePreviousCount() {
    SignedInDesk desk({.op = monitorOperator(), .waiting = 2});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    const Operator& op = desk.op;
    control<QLabel>(w, "lbSisaAntrian")->setText(QStringLiteral("abc"));
    control<QLabel>(w, "lbAntrianSiapDipanggil")->setText(QStringLiteral("old"));
    bool connectedDuringBox = false;
    // The hook runs while the box is up. The connection must be sampled there, because it is
    // closed again by the time tmrQueueTimer() returns.
    desk.boxes.onShown = [&](const MessageBox::Shown&) {
        connectedDuringBox = desk.dm().fd.connected();
    };
    w.tmrQueueTimer();
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: 'abc' is not a valid integer value"));
    QVERIFY(connectedDuringBox);
    QVERIFY(!desk.dm().fd.connected());
    // The queue state is already new; the labels, cues and banner were skipped.
    QCOMPARE(w.state().SisaAntrian, 2);
    QCOMPARE(w.state().antrianId, lowestWaitingId(desk.server, op.tenant));
    QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QStringLiteral("abc"));
    QCOMPARE(control<QLabel>(w, "lbAntrianSiapDipanggil")->text(), QStringLiteral("old"));
    // This is neither of the two captions a finished check sets, so it shows that the banner was
    // not touched.
    QCOMPARE(control<LedDisplay>(w, "rzl1")->caption(), QStringLiteral("Antrian Tersedia"));
    QVERIFY(desk.sounds.isEmpty());
    // The check that broke off is still counted.
    QCOMPARE(w.state().CheckCounter, 1);
}

void TestMonitor::zeroWaitingRowShowsRed() {
    // A row with sisa_antrian 0 sets antrianId but shows the red banner.
    Operator op = monitorOperator();
    // A tenant of its own keeps this case apart from the tickets of MON1.
    op.tenant = QStringLiteral("MONZERO");
    SignedInDesk desk({.op = op});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    // The procedure ignores its tenant and answers with one fixed row: nothing waiting, yet an id
    // and a ready ticket. The account may execute this procedure, which is what the check below
    // calls.
    desk.server.exec(
        "CREATE DATABASE IF NOT EXISTS monitor_zero;"
        "CREATE OR REPLACE PROCEDURE monitor_zero.admloket_notyetcalled_cek(vTenant VARCHAR(20)) "
        "SELECT 0 AS sisa_antrian, 77 AS ar_id, 5 AS ar_nomorurut, '4' AS terakhir_dipanggil,"
        " '5' AS siap_dipanggil;"
        "CREATE USER IF NOT EXISTS 'otherdesk'@'%' IDENTIFIED BY 'other-desk-pw';"
        "GRANT EXECUTE ON PROCEDURE monitor_zero.admloket_notyetcalled_cek TO 'otherdesk'@'%'");
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", QString::number(TestServer::port())},
                             {"user", "otherdesk"},
                             {"password", "other-desk-pw"},
                             {"database", "monitor_zero"}},
                            "60000");
    // The configuration was replaced after signing in. The check reads it again, so this call
    // already goes to monitor_zero.
    w.tmrQueueTimer();
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().SisaAntrian, 0);
    QCOMPARE(w.state().antrianId, QStringLiteral("77"));
    // The label follows the row, while the banner follows the count: ticket 5 is shown as ready
    // under a red banner.
    QCOMPARE(control<QLabel>(w, "lbAntrianSiapDipanggil")->text(), QStringLiteral("5"));
    QCOMPARE(control<LedDisplay>(w, "rzl1")->caption(), QStringLiteral("Antrian tidak tersedia!"));
    QCOMPARE(control<LedDisplay>(w, "rzl1")->segmentOnColor(), QColor(255, 0, 0));
    // Calling is refused with nothing waiting.
    w.btnCallClick();
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: Tidak ada data yang bisa dipanggil!"));
}

// With interval 0 the timer is switched on but does not tick, so enabled() and ticking() have to
// be told apart.
void TestMonitor::intervalZeroNeverChecks() {
    SignedInDesk desk({.op = monitorOperator(), .interval = "0", .waiting = 1});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    QVERIFY(control<Timer>(w, "tmrQueue")->enabled());
    QVERIFY(!control<Timer>(w, "tmrQueue")->ticking());
    // Gives a wrongly running timer time to fire before the counter is looked at.
    QTest::qWait(400);
    QCOMPARE(w.state().CheckCounter, 0);
    QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QStringLiteral("0"));
}

void TestMonitor::ticksRunChecks() {
    SignedInDesk desk({.op = monitorOperator(), .interval = "100", .waiting = 4});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    // Waits for three checks, not for a fixed time, so a slow machine only takes longer. At 100 ms
    // a tick they are normally due well within the limit.
    QTRY_VERIFY_WITH_TIMEOUT(w.state().CheckCounter >= 3, 10000);
    QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QStringLiteral("4"));
    QCOMPARE(desk.boxes.count(), 0);
    // The cues played once, at the first check.
    QCOMPARE(desk.sounds.size(), 3);
}

// The interval in force comes from the file at each check, not from the value read at the start.
void TestMonitor::intervalFromTheFileEachCheck() {
    SignedInDesk desk({.op = monitorOperator(), .interval = "60000"});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    QCOMPARE(control<Timer>(w, "tmrQueue")->interval(), 60000);
    // The leading plus sign is accepted: "+250" becomes 250.
    desk.folder.writeServerConfig(QStringLiteral("+250"));
    w.btnCheckClick();
    QCOMPARE(w.state().queueInterval, 250);
    QCOMPARE(control<Timer>(w, "tmrQueue")->interval(), 250);
}

// Applying an unchanged interval must not restart the timer. Otherwise frequent reconnecting could
// put off the next check again and again.
void TestMonitor::sameIntervalKeepsTheCountdown() {
    SignedInDesk desk({.op = monitorOperator(), .interval = "10000"});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    QTest::qWait(400);
    // After 400 ms about 9600 of the 10000 ms remain. The limit of 9800 below proves that the
    // countdown is really running.
    const int before = control<Timer>(w, "tmrQueue")->remainingTime();
    QVERIFY2(before < 9800, qPrintable(QString::number(before)));
    w.session().ServerConnect();
    // The same interval: the countdown goes on.
    QVERIFY2(control<Timer>(w, "tmrQueue")->remainingTime() <= before,
             qPrintable(QString::number(control<Timer>(w, "tmrQueue")->remainingTime())));
    // Less than 9800 ms was left before this, so more than 19000 afterwards can only come from a
    // restart with the new interval.
    desk.folder.writeServerConfig(QStringLiteral("20000"));
    w.session().ServerConnect();
    // A different one restarts it.
    QVERIFY2(control<Timer>(w, "tmrQueue")->remainingTime() > 19000,
             qPrintable(QString::number(control<Timer>(w, "tmrQueue")->remainingTime())));
}

// Without the file the names read from it become empty, but the live connection and the timer keep
// their earlier settings.
void TestMonitor::missingConfigurationAppliesNothing() {
    DeskHarness desk;
    desk.seed(monitorOperator());
    TfMain& w = desk.start();
    // Taken before the file is removed, so that the comparison does not depend on a particular
    // port number.
    const QString portBefore = desk.dm().fd.param(QStringLiteral("Port"));
    QFile::remove(desk.folder.file(QStringLiteral("config/configuration.ini")));
    w.session().ServerConnect();
    QCOMPARE(desk.boxes.count(), 0);
    QCOMPARE(w.state().iniServerName, QString());
    QCOMPARE(w.state().iniPort, QString());
    QCOMPARE(w.state().iniDatabase, QString());
    // The pass stopped at the interval: the connection keeps what it had.
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), portBefore);
    QCOMPARE(control<Timer>(w, "tmrQueue")->interval(), 60000);
}

void TestMonitor::noPileUpOfBoxes() {
    SignedInDesk desk({.op = monitorOperator(), .interval = "100", .waiting = 2});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    // Lets one check succeed first, so the box seen later belongs to the outage and not to the
    // start.
    QTRY_VERIFY_WITH_TIMEOUT(w.state().CheckCounter >= 1, 10000);
    QCOMPARE(desk.boxes.count(), 0);

    // The first box stays open for two seconds while ticks keep coming every 100 ms; then
    // the server comes back and the box is dismissed.
    ServerOutage outage(desk, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(outage.over(), 20000);
    // Around twenty ticks fall into the two seconds (2000 / 100). Without a guard, each could open
    // a box of its own.
    QCOMPARE(outage.boxesWhileHeld, 1);
    QCOMPARE(outage.mostOpen, 1);
    QCOMPARE(desk.boxes.boxes.first().kind, MessageBox::Kind::Warning);
    QVERIFY(!desk.boxes.boxes.first().text.isEmpty());
    // Skipped ticks are not counted as checks.
    QCOMPARE(outage.checksWhileHeld, 0);

    // Polls resume without a restart of the desk.
    const int counted = w.state().CheckCounter;
    desk.issue(desk.op.tenant, 1);
    // Two tickets waited and one was issued, so the label must reach 3 through the timer alone.
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(w, "lbSisaAntrian")->text() == QStringLiteral("3"),
                             15000);
    QVERIFY(w.state().CheckCounter > counted);
    // Still the one box of the outage: the recovery itself raised no further warning.
    QCOMPARE(desk.boxes.count(), 1);
}

// Each row gives a counter name, the place its sound file would have, and whether it may play.
// Only ASCII letters and digits make a plain name.
void TestMonitor::counterCueNeedsAPlainName_data() {
    QTest::addColumn<QString>("loket");
    // Where the counter's sound file would be, relative to the desk folder.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("plays");
    QTest::newRow("digits") << "7"
                            << "audio/7.wav" << true;
    QTest::newRow("letters and digits") << "B2c"
                                        << "audio/B2c.wav" << true;
    // "audio/" + "../lobby" + ".wav" leads to lobby.wav in the desk folder itself, outside audio.
    QTest::newRow("parent folder") << "../lobby"
                                   << "lobby.wav" << false;
    QTest::newRow("two folders up") << "../../x"
                                    << "../x.wav" << false;
    QTest::newRow("sub-folder") << "sub/12"
                                << "audio/sub/12.wav" << false;
    QTest::newRow("absolute path") << "/tmp/x"
                                   << "audio/tmp/x.wav" << false;
    // The name ".." plus ".wav" gives "...wav", an ordinary file name, and is still refused.
    QTest::newRow("dots") << ".."
                          << "audio/...wav" << false;
    // The blank is not trimmed away, so "12 " does not play as 12.
    QTest::newRow("trailing blank") << "12 "
                                    << "audio/12 .wav" << false;
    QTest::newRow("empty") << ""
                           << "audio/.wav" << false;
    // Arabic-Indic digits one and two: digits in Unicode, but not plain ones here.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662")
                                  << QString::fromUtf8("audio/\u0661\u0662.wav") << false;
}

void TestMonitor::counterCueNeedsAPlainName() {
    QFETCH(QString, loket);
    QFETCH(QString, file);
    QFETCH(bool, plays);
    Operator op = monitorOperator();
    op.loket = loket;
    SignedInDesk desk({.op = op, .waiting = 2});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    // Signing in keeps the counter name unchanged, also with its blank or dots. The refusal
    // therefore happens at the cue.
    QCOMPARE(w.state().user_loket, loket);
    // A real sound waits where the counter number would lead, so only the name decides.
    const QString planted = QDir::cleanPath(desk.folder.file(file));
    QVERIFY(QDir().mkpath(QFileInfo(planted).path()));
    // QFile::copy does not overwrite, so a file left at this place would make the copy fail.
    QFile::remove(planted);
    QVERIFY(QFile::copy(desk.folder.file(QStringLiteral("audio/1.wav")), planted));
    // Runs also when a check below returns early. The row "two folders up" puts its file beside
    // the desk folder, where removing that folder would not reach it.
    auto removePlanted = qScopeGuard([&] { QFile::remove(planted); });

    w.tmrQueueTimer();

    QVERIFY2(desk.boxes.count() == 0, qPrintable(desk.boxes.texts()));
    const QString audio = desk.folder.path() + QStringLiteral("/audio/");
    // The first two cues play in every row. A refused name drops only the last one and raises no
    // box.
    QStringList expected{audio + "notification.wav", audio + "antrianbaru.wav"};
    if (plays) {
        expected << audio + loket + ".wav";
    }
    QCOMPARE(desk.sounds, expected);
}

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
