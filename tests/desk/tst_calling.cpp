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
#include "support/DeskHarness.h"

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

int historyCount(TestServer& server, const QString& tenant) {
    return server
        .value(QStringLiteral("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = '%1'")
                   .arg(tenant))
        .toInt();
}

// A signed-in desk whose first poll has run, with `waiting` tickets and `called` of them
// called by another counter.
struct CallingDesk {
    explicit CallingDesk(int waiting, int called = 0, const QString& interval = "60000")
        : desk(interval) {
        desk.seed(op);
        desk.setWaiting(op.tenant, waiting);
        for (int i = 0; i < called; ++i) {
            desk.callNext(op.tenant, op.loket);
        }
        TfMain& w = desk.start();
        desk.signIn(op);
        w.setFocus();
    }
    TfMain& w() { return desk.window(); }
    Operator op;
    DeskHarness desk;
};

}  // namespace

void TestCalling::f9BeforeTheFirstPoll() {
    CallingDesk c(3);
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.desk.boxes.texts(), QStringLiteral("Warning: Tidak ada data yang bisa dipanggil!"));
    QCOMPARE(historyCount(c.desk.server, c.op.tenant), 0);
    QVERIFY(!c.desk.dm().fd.connected());
}

void TestCalling::f9CallsTheReadyEntry() {
    CallingDesk c(3);
    c.w().tmrQueueTimer();
    const QString ready = c.w().antrianId;
    QVERIFY(!ready.isEmpty());
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.desk.boxes.texts(), QString());
    QCOMPARE(c.desk.server.value(
                 "SELECT CONCAT(ar_status, '/', ar_loket) FROM antrian WHERE ar_id = " + ready),
             QStringLiteral("called/12"));
    QCOMPARE(historyCount(c.desk.server, c.op.tenant), 1);
    QVERIFY(!c.desk.dm().fd.connected());
    // Nothing on the window changes until the next poll.
    QCOMPARE(c.w().SisaAntrian, 3);
    QCOMPARE(c.w().antrianId, ready);
    c.w().tmrQueueTimer();
    QCOMPARE(c.w().SisaAntrian, 2);
    // The button does the same as the key.
    QTest::mouseClick(c.w().btnCall, Qt::LeftButton);
    QCOMPARE(historyCount(c.desk.server, c.op.tenant), 2);
}

void TestCalling::failingCallShowsTheMessage() {
    CallingDesk c(1);
    c.w().tmrQueueTimer();
    // The entry disappears before the operator calls it.
    c.desk.server.exec("DELETE FROM antrian WHERE ar_id = " + c.w().antrianId);
    bool connectedDuringBox = false;
    c.desk.boxes.onShown = [&](const MessageBox::Shown&) {
        connectedDuringBox = c.desk.dm().fd.connected();
    };
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.desk.boxes.count(), 1);
    const MessageBox::Shown box = c.desk.boxes.boxes.first();
    QCOMPARE(box.kind, MessageBox::Kind::Warning);
    QVERIFY2(!box.text.isEmpty() && !box.text.startsWith(QStringLiteral("Gagal")),
             qPrintable(box.text));
    QVERIFY(connectedDuringBox);
    QVERIFY(!c.desk.dm().fd.connected());
}

void TestCalling::recallListShowsEveryCalledEntry() {
    CallingDesk c(5, 3);
    const QList<QStringList> expected =
        c.desk.server.query("CALL antrian_called('" + c.op.tenant + "')");
    QCOMPARE(expected.size(), 3);
    bool opened = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        opened = true;
        auto& recall = static_cast<TfRecall&>(dialog);
        QCOMPARE(recall.windowTitle(), QStringLiteral("Recall Queue"));
        StringGrid* g = recall.sgData;
        QCOMPARE(g->rows(), 4);
        QCOMPARE(g->colCount(), 3);
        QCOMPARE(g->fixedRows(), 1);
        QCOMPARE(g->fixedCols(), 1);
        QCOMPARE(g->colWidth(0), 0);
        QVERIFY(g->colWidth(1) > 0);
        QVERIFY(g->colWidth(2) > 0);
        QCOMPARE(g->cell(0, 0), QString());
        QCOMPARE(g->cell(1, 0), QStringLiteral("No. URUT"));
        QCOMPARE(g->cell(2, 0), QStringLiteral("Waktu Panggil"));
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(g->cell(0, r), expected.at(r - 1).at(0));
            QCOMPARE(g->cell(1, r), expected.at(r - 1).at(1));
            QCOMPARE(g->cell(2, r), expected.at(r - 1).at(2));
        }
        QCOMPARE(g->row(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(recall.btPanggil));
        // Esc does not close it.
        QTest::keyClick(&recall, Qt::Key_Escape);
        QVERIFY(recall.isVisible());
        QVERIFY(!c.desk.dm().fd.connected());
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QVERIFY(opened);
    QCOMPARE(c.desk.boxes.texts(), QString());
    QCOMPARE(historyCount(c.desk.server, c.op.tenant), 3);
}

void TestCalling::f12ThenEnterRecallsTheFirstEntry() {
    CallingDesk c(4, 2);
    const QString first = c.desk.server.value("CALL antrian_called('" + c.op.tenant + "')");
    bool closedByEnter = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closedByEnter = !dialog.isVisible();
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QVERIFY(closedByEnter);
    QCOMPARE(c.desk.boxes.texts(), QString());
    QCOMPARE(c.desk.server.value("SELECT CONCAT(ar_loket, '/', ap_recall) FROM antrian_panggil "
                                 "WHERE ar_id = " +
                                 first + " ORDER BY ap_id DESC LIMIT 1"),
             QStringLiteral("12/1"));
    QVERIFY(!c.desk.dm().fd.connected());
}

void TestCalling::failingRecallKeepsTheDialog() {
    CallingDesk c(3, 2);
    bool stillOpen = false;
    int rowsAfter = 0;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& recall = static_cast<TfRecall&>(dialog);
        c.desk.server.exec("DELETE FROM antrian WHERE tenant_id = '" + c.op.tenant + "'");
        QTest::mouseClick(recall.btPanggil, Qt::LeftButton);
        stillOpen = recall.isVisible();
        rowsAfter = recall.sgData->rows();
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QCOMPARE(c.desk.boxes.count(), 1);
    QCOMPARE(c.desk.boxes.boxes.first().kind, MessageBox::Kind::Warning);
    QVERIFY(stillOpen);
    QCOMPARE(rowsAfter, 3);
    QVERIFY(!c.desk.dm().fd.connected());
}

void TestCalling::emptyRecallList() {
    CallingDesk c(2);
    bool stillOpen = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& recall = static_cast<TfRecall&>(dialog);
        StringGrid* g = recall.sgData;
        QCOMPARE(g->rows(), 1);
        QCOMPARE(g->colCount(), 1);
        QCOMPARE(g->fixedRows(), 0);
        QCOMPARE(g->fixedCols(), 0);
        QCOMPARE(g->colWidth(0), 0);
        QTest::mouseClick(recall.btPanggil, Qt::LeftButton);
        stillOpen = recall.isVisible();
    });
    QTest::mouseClick(c.w().btnRecall, Qt::LeftButton);
    QCOMPARE(c.desk.boxes.texts(), QStringLiteral("Warning: Tidak ada data yang bisa dipanggil!"));
    QVERIFY(stillOpen);
    QCOMPARE(historyCount(c.desk.server, c.op.tenant), 0);
}

void TestCalling::unreachableServerAtF12() {
    CallingDesk c(2, 1);
    c.desk.folder.writeConfig({{"server", "127.0.0.1"},
                               {"port", "1"},
                               {"user", "adminloket"},
                               {"password", "x"},
                               {"database", "antrian"}},
                              "60000");
    bool dialogShown = false;
    DeskHarness::whenDialogOpens([&](QWidget&) { dialogShown = true; });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QCOMPARE(c.desk.boxes.count(), 1);
    const MessageBox::Shown box = c.desk.boxes.boxes.first();
    QCOMPARE(box.kind, MessageBox::Kind::Error);
    QVERIFY2(box.text.contains(QStringLiteral("127.0.0.1")), qPrintable(box.text));
    QVERIFY(box.text.endsWith(QLatin1Char('.')) || box.text.endsWith(QLatin1Char(')')));
    QTest::qWait(100);
    QVERIFY(!dialogShown);
    QVERIFY(!c.w().fRecall);
    QVERIFY(!c.desk.dm().fd.connected());
    // At F9 the same server gives a warning with the message.
    c.desk.boxes.clear();
    c.w().SisaAntrian = 1;
    QTest::keyClick(&c.w(), Qt::Key_F9);
    QCOMPARE(c.desk.boxes.count(), 1);
    QCOMPARE(c.desk.boxes.boxes.first().kind, MessageBox::Kind::Warning);
}

void TestCalling::pollsGoOnWhileTheDialogIsOpen() {
    CallingDesk c(2, 1, "100");
    int before = -1;
    int after = -1;
    DeskHarness::whenDialogOpens([&](QWidget&) {
        before = c.w().CheckCounter;
        c.desk.issue(c.op.tenant, 2);
        QTest::qWait(600);
        after = c.w().CheckCounter;
        QVERIFY(!c.desk.dm().fd.connected());
    });
    QTest::keyClick(&c.w(), Qt::Key_F12);
    QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    QCOMPARE(c.w().lbSisaAntrian->text(), QStringLiteral("3"));
    QCOMPARE(c.desk.boxes.texts(), QString());
}

QTEST_MAIN(TestCalling)
#include "tst_calling.moc"
