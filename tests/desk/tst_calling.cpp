// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfRecall.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StringGrid.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

// Calling the next number and recalling one, through the real window and dialog.
class TestCalling : public QObject {
    Q_OBJECT

private slots:
    void f9BeforeTheFirstPoll();
    void f9CallsTheReadyEntry();
    void failingCallShowsTheMessage();
    void recallListShowsEveryCalledEntry();
    void f12ThenEnterRecallsTheFirstEntry();
    void failingRecallKeepsTheDialog();
    void emptyRecallList();
    void unreachableServerAtF12();
    void pollsGoOnWhileTheDialogIsOpen();
};

namespace {

// Goes to the database directly, so the tests can tell a call that was recorded from one the
// window merely reported.
int historyCount(TestServer& server, const QString& tenant) {
    return server
        .value(QStringLiteral("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = '%1'")
                   .arg(tenant))
        .toInt();
}

// The counter's own account, apart from the one the sign-in tests use at the same time.
Operator callingOperator() {
    Operator op;
    op.tenant = QStringLiteral("CALL1");
    op.user = QStringLiteral("pemanggil1");
    return op;
}

// A signed-in desk with `waiting` tickets, `called` of them called at its counter, and
// the keyboard focus on its window.
struct CallingDesk : SignedInDesk {
    // The long default interval leaves the polling to the tests, which run tmrQueueTimer
    // themselves. pollsGoOnWhileTheDialogIsOpen passes 100 instead, to get real polls within its
    // wait.
    explicit CallingDesk(int waiting, int called = 0, const QString& interval = "60000")
        : SignedInDesk({.op = callingOperator(),
                        .interval = interval,
                        .waiting = waiting,
                        .called = called}) {
        w().setFocus();
    }
};

}  // namespace

void TestCalling::f9BeforeTheFirstPoll() {
    CallingDesk c(3);
    QVERIFY(c.signedIn());
    QTest::keyClick(&c.w(), Qt::Key_F9);
    // Three tickets wait in the database, but no check has run yet, so the window knows of none
    // that is ready and refuses the call.
    QCOMPARE(c.boxes.texts(), QStringLiteral("Warning: Tidak ada data yang bisa dipanggil!"));
    QCOMPARE(historyCount(c.server, c.op.tenant), 0);
    QVERIFY(!c.dm().fd.connected());
}

void TestCalling::f9CallsTheReadyEntry() {
    CallingDesk c(3);
    QVERIFY(c.signedIn());
    // Runs the timer's handler by hand. This check is what fills antrianId, the ticket that F9
    // then calls.
    c.w().tmrQueueTimer();
    // Copied before the call, to look the row up afterwards and to show that F9 itself leaves the
    // state as it was.
    const QString ready = c.w().state().antrianId;
    QVERIFY(!ready.isEmpty());
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.boxes.texts(), QString());
    // Status and counter are joined into one value, so a single query checks both: the ticket is
    // marked called, at counter 12.
    QCOMPARE(c.server.value("SELECT CONCAT(ar_status, '/', ar_loket) FROM antrian WHERE ar_id = " +
                            ready),
             QStringLiteral("called/12"));
    QCOMPARE(historyCount(c.server, c.op.tenant), 1);
    QVERIFY(!c.dm().fd.connected());
    // Nothing on the window changes until the next poll.
    QCOMPARE(c.w().state().SisaAntrian, 3);
    QCOMPARE(c.w().state().antrianId, ready);
    // One of the three tickets is called by now, so this check finds two. It also gives the button
    // press below a ticket to call.
    c.w().tmrQueueTimer();
    QCOMPARE(c.w().state().SisaAntrian, 2);
    // The button does the same as the key.
    QTest::mouseClick(control<QToolButton>(c.w(), "btnCall"), Qt::LeftButton);
    QCOMPARE(historyCount(c.server, c.op.tenant), 2);
}

// Here the call fails at the server and not at the window's own guard: antrianId is still filled
// from the check, so F9 goes ahead with a ticket that no longer exists.
void TestCalling::failingCallShowsTheMessage() {
    CallingDesk c(1);
    QVERIFY(c.signedIn());
    c.w().tmrQueueTimer();
    // The entry disappears before the operator calls it.
    c.server.exec("DELETE FROM antrian WHERE ar_id = " + c.w().state().antrianId);
    bool connectedDuringBox = false;
    // Samples the connection at the moment the box is shown. Once keyClick has returned the
    // connection is closed, and a check there could not tell whether the box came before or after
    // the closing.
    c.boxes.onShown = [&](const MessageBox::Shown&) { connectedDuringBox = c.dm().fd.connected(); };
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.boxes.count(), 1);
    const MessageBox::Shown box = c.boxes.boxes.first();
    QCOMPARE(box.kind, MessageBox::Kind::Warning);
    QVERIFY2(!box.text.isEmpty() && !box.text.startsWith(QStringLiteral("Gagal")),
             qPrintable(box.text));
    QVERIFY(connectedDuringBox);
    QVERIFY(!c.dm().fd.connected());
}

void TestCalling::recallListShowsEveryCalledEntry() {
    CallingDesk c(5, 3);
    QVERIFY(c.signedIn());
    // The expected rows are read from the server by the test itself, so ids, numbers and call
    // times can be compared without being written down here.
    const QList<QStringList> expected =
        c.server.query("CALL antrian_called('" + c.op.tenant + "')");
    QCOMPARE(expected.size(), 3);
    bool opened = false;
    // Must be registered before the key press, because the checks on the open dialog have to run
    // before keyClick returns.
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        // Set first, since a failing QCOMPARE returns from the lambda at once and would otherwise
        // leave it false.
        opened = true;
        auto& recall = static_cast<TfRecall&>(dialog);
        QCOMPARE(recall.windowTitle(), QStringLiteral("Recall Queue"));
        StringGrid* g = recall.sgData;
        // One header row and three called tickets.
        QCOMPARE(g->rows(), 4);
        QCOMPARE(g->colCount(), 3);
        QCOMPARE(g->fixedRows(), 1);
        QCOMPARE(g->fixedCols(), 1);
        // Column 0 holds the ticket ids. It stays in the grid with width 0, so the operator sees
        // only the number and the time.
        QCOMPARE(g->colWidth(0), 0);
        QVERIFY(g->colWidth(1) > 0);
        QVERIFY(g->colWidth(2) > 0);
        QCOMPARE(g->cell(0, 0), QString());
        QCOMPARE(g->cell(1, 0), QStringLiteral("No. URUT"));
        QCOMPARE(g->cell(2, 0), QStringLiteral("Waktu Panggil"));
        // Row 0 is the header, so grid row r holds server row r - 1: row 1 is compared with
        // expected.at(0), row 3 with expected.at(2).
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(g->cell(0, r), expected.at(r - 1).at(0));
            QCOMPARE(g->cell(1, r), expected.at(r - 1).at(1));
            QCOMPARE(g->cell(2, r), expected.at(r - 1).at(2));
        }
        // The first ticket is selected and the button has the focus, the pair that lets Enter
        // alone recall it in f12ThenEnterRecallsTheFirstEntry.
        QCOMPARE(g->row(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(recall.btPanggil));
        // Esc does not close it.
        QTest::keyClick(&recall, Qt::Key_Escape);
        QVERIFY(recall.isVisible());
        QVERIFY(!c.dm().fd.connected());
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QVERIFY(opened);
    QCOMPARE(c.boxes.texts(), QString());
    // Looking at the list records nothing: the three rows are those of the tickets called in the
    // setup.
    QCOMPARE(historyCount(c.server, c.op.tenant), 3);
}

void TestCalling::f12ThenEnterRecallsTheFirstEntry() {
    CallingDesk c(4, 2);
    QVERIFY(c.signedIn());
    const QString first = c.server.value("CALL antrian_called('" + c.op.tenant + "')");
    bool closedByEnter = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        // Sent to whichever widget has the focus, not to btPanggil by name, so a dialog that opens
        // with the focus elsewhere fails here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closedByEnter = !dialog.isVisible();
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QVERIFY(closedByEnter);
    QCOMPARE(c.boxes.texts(), QString());
    // The highest ap_id picks the ticket's latest history row, not the one of its first call. 12/1
    // is counter 12 with ap_recall set to 1.
    QCOMPARE(c.server.value("SELECT CONCAT(ar_loket, '/', ap_recall) FROM antrian_panggil "
                            "WHERE ar_id = " +
                            first + " ORDER BY ap_id DESC LIMIT 1"),
             QStringLiteral("12/1"));
    QVERIFY(!c.dm().fd.connected());
}

void TestCalling::failingRecallKeepsTheDialog() {
    CallingDesk c(3, 2);
    QVERIFY(c.signedIn());
    bool stillOpen = false;
    int rowsAfter = 0;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& recall = static_cast<TfRecall&>(dialog);
        // The tickets vanish while the list is open, so the grid still offers rows that can no
        // longer be recalled.
        c.server.exec("DELETE FROM antrian WHERE tenant_id = '" + c.op.tenant + "'");
        QTest::mouseClick(recall.btPanggil, Qt::LeftButton);
        stillOpen = recall.isVisible();
        rowsAfter = recall.sgData->rows();
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QCOMPARE(c.boxes.count(), 1);
    QCOMPARE(c.boxes.boxes.first().kind, MessageBox::Kind::Warning);
    QVERIFY(stillOpen);
    // The header and the two called tickets: the failure does not empty or reload the list.
    QCOMPARE(rowsAfter, 3);
    QVERIFY(!c.dm().fd.connected());
}

void TestCalling::emptyRecallList() {
    CallingDesk c(2);
    QVERIFY(c.signedIn());
    bool stillOpen = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& recall = static_cast<TfRecall&>(dialog);
        StringGrid* g = recall.sgData;
        // With nothing called the grid is a single hidden cell without a fixed row or column, so
        // there is no header either.
        QCOMPARE(g->rows(), 1);
        QCOMPARE(g->colCount(), 1);
        QCOMPARE(g->fixedRows(), 0);
        QCOMPARE(g->fixedCols(), 0);
        QCOMPARE(g->colWidth(0), 0);
        QTest::mouseClick(recall.btPanggil, Qt::LeftButton);
        stillOpen = recall.isVisible();
    });
    QTest::mouseClick(control<QToolButton>(c.w(), "btnRecall"), Qt::LeftButton);
    QCOMPARE(c.boxes.texts(), QStringLiteral("Warning: Tidak ada data yang bisa dipanggil!"));
    QVERIFY(stillOpen);
    QCOMPARE(historyCount(c.server, c.op.tenant), 0);
}

void TestCalling::unreachableServerAtF12() {
    CallingDesk c(2, 1);
    QVERIFY(c.signedIn());
    // A check while the server answers leaves a ticket ready for F9 below.
    c.w().btnCheckClick();
    // Changing the file after sign-in is enough, because the settings are read again at each
    // operation.
    c.folder.writeConfig({{"server", "127.0.0.1"},
                          {"port", "1"},
                          {"user", "adminloket"},
                          {"password", "x"},
                          {"database", "antrian"}},
                         "60000");
    bool dialogShown = false;
    DeskHarness::whenDialogOpens([&](QWidget&) { dialogShown = true; });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QCOMPARE(c.boxes.count(), 1);
    const MessageBox::Shown box = c.boxes.boxes.first();
    QCOMPARE(box.kind, MessageBox::Kind::Error);
    QVERIFY2(box.text.contains(QStringLiteral("127.0.0.1")), qPrintable(box.text));
    QVERIFY(box.text.endsWith(QLatin1Char('.')) || box.text.endsWith(QLatin1Char(')')));
    // Keeps the event loop running for a moment, so that a dialog opening late would still be
    // noticed.
    QTest::qWait(100);
    QVERIFY(!dialogShown);
    QVERIFY(!c.w().dialogs().fRecall);
    QVERIFY(!c.dm().fd.connected());
    // At F9 the same server gives a warning with the message.
    c.boxes.clear();
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.boxes.count(), 1);
    QCOMPARE(c.boxes.boxes.first().kind, MessageBox::Kind::Warning);
}

void TestCalling::pollsGoOnWhileTheDialogIsOpen() {
    CallingDesk c(2, 1, "100");
    QVERIFY(c.signedIn());
    // Both start at the same value, so if the callback never runs, after > before is false and the
    // test fails.
    int before = -1;
    int after = -1;
    DeskHarness::whenDialogOpens([&](QWidget&) {
        before = c.w().state().CheckCounter;
        c.issue(c.op.tenant, 2);
        // The wait runs the event loop, which the timer needs. 600 ms leaves room for several
        // polls at an interval of 100, and one is enough.
        QTest::qWait(600);
        after = c.w().state().CheckCounter;
        QVERIFY(!c.dm().fd.connected());
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // Two tickets less the one called leave 1, and the two issued while the dialog was open make
    // 3, so a poll behind the dialog also updated the label.
    QCOMPARE(control<QLabel>(c.w(), "lbSisaAntrian")->text(), QStringLiteral("3"));
    QCOMPARE(c.boxes.texts(), QString());
}

QTEST_MAIN(TestCalling)
#include "tst_calling.moc"
