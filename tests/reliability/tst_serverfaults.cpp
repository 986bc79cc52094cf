// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfPassword.h"
#include "dialogs/TfRecall.h"
#include "platform/errors/DeskError.h"
#include "platform/services/Timer.h"
#include "platform/widgets/MessageBox.h"
#include "support/ServerOutage.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

// The queue server goes away, freezes and comes back while the desk is signed in: every
// failure is one box with the client library's message, the connection is left closed, and
// the desk carries on once the server is back, without a restart.
class TestServerFaults : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void killedWhilePolling();
    void frozenDuringCheck_data();
    void frozenDuringCheck();
    void signInAfterAFailedAttempt();
    void actionsWithTheServerGone_data();
    void actionsWithTheServerGone();
};

namespace {

const QString kSignInFailed =
    QStringLiteral("Gagal terhubung ke server!Silahkan cek pengaturan IP Server di folder ");
const QString kSystemError = QStringLiteral("TERJADI KESALAHAN SISTEM\r\rKeterangan : \r");

// The client library's words for a server that is not there or does not answer (the errno
// and the step it failed at vary with the moment of the fault).
const QRegularExpression kServerGone(QStringLiteral(
    "^(Can't connect to server on '127\\.0\\.0\\.1' \\(\\d+\\)|Lost connection to server .+"
    "|Server has gone away)$"));

// SIGSTOP takes effect on each of the server's threads in its own time: a query sent at once
// can still be answered. Freezes the server and waits until every thread has stopped.
bool freezeServer() {
    TestServer::freeze();
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(TestServer::pid()));
    for (int i = 0; i < 500; ++i) {
        bool allStopped = true;
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray text = stat.readAll();
                const qsizetype close = text.lastIndexOf(')');
                allStopped =
                    allStopped && close > 0 && text.size() > close + 2 && text.at(close + 2) == 'T';
            }
        }
        if (allStopped) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

}  // namespace

void TestServerFaults::cleanup() {
    // Later tests share the server: never leave it frozen or down.
    TestServer::thaw();
    TestServer::restart();
}

void TestServerFaults::killedWhilePolling() {
    Operator op;
    op.tenant = QStringLiteral("RELKILL");
    op.user = QStringLiteral("relkill");
    SignedInDesk desk({.op = op, .interval = "150", .waiting = 2});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(w, "lbSisaAntrian")->text() == QStringLiteral("2"),
                             10000);

    // Two outages in a row: each gives one warning while the box stays open, then the
    // server comes back, the box is dismissed and the polls pick up the new figures.
    for (int number = 1; number <= 2; ++number) {
        desk.boxes.clear();
        ServerOutage outage(desk, 1500);
        QTRY_VERIFY_WITH_TIMEOUT(outage.over(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::openCount(), 0, 5000);
        const bool connectedAfterwards = desk.dm().fd.connected();
        QVERIFY2(desk.boxes.count() == 1, qPrintable(desk.boxes.texts()));
        QCOMPARE(desk.boxes.boxes.first().kind, MessageBox::Kind::Warning);
        QVERIFY2(kServerGone.match(desk.boxes.boxes.first().text).hasMatch(),
                 qPrintable(desk.boxes.texts()));
        QCOMPARE(outage.mostOpen, 1);
        QCOMPARE(outage.checksWhileHeld, 0);
        QVERIFY(!connectedAfterwards);

        desk.issue(op.tenant, 1);
        const QString expected = QString::number(2 + number);
        QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>(w, "lbSisaAntrian")->text() == expected, 15000);
        QVERIFY2(desk.boxes.count() == 1, qPrintable(desk.boxes.texts()));
        QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
        QVERIFY(control<Timer>(w, "tmrQueue")->ticking());
    }
}

void TestServerFaults::frozenDuringCheck_data() {
    QTest::addColumn<bool>("connectedBefore");
    QTest::newRow("frozen before the check connects") << false;
    QTest::newRow("frozen with the connection open") << true;
}

void TestServerFaults::frozenDuringCheck() {
    QFETCH(bool, connectedBefore);
    Operator op;
    op.tenant = QStringLiteral("RELFRZ");
    op.user = QStringLiteral("relfrz");
    SignedInDesk desk({.op = op, .waiting = 1});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    if (connectedBefore) {
        desk.dm().fd.open();
    }

    QElapsedTimer clock;
    qint64 blockedMs = -1;
    desk.boxes.onShown = [&](const MessageBox::Shown&) { blockedMs = clock.elapsed(); };
    QVERIFY(freezeServer());
    clock.start();
    w.btnCheckClick();
    const qint64 wholeMs = clock.elapsed();
    TestServer::thaw();

    qInfo("blocked for %lld ms before the box (the whole check with the box: %lld ms): %s",
          blockedMs, wholeMs, qPrintable(desk.boxes.texts()));
    QVERIFY2(desk.boxes.count() == 1, qPrintable(desk.boxes.texts()));
    QCOMPARE(desk.boxes.boxes.first().kind, MessageBox::Kind::Warning);
    QVERIFY2(kServerGone.match(desk.boxes.boxes.first().text).hasMatch(),
             qPrintable(desk.boxes.texts()));
    // The client library gives up after its read timeout; bounded generously for a loaded
    // machine, far below "the desk hangs".
    QVERIFY2(blockedMs >= 0 && blockedMs < 25000, qPrintable(QString::number(blockedMs)));
    QVERIFY2(wholeMs - blockedMs < 5000, qPrintable(QString::number(wholeMs)));
    QVERIFY(!desk.dm().fd.connected());

    // The server thawed: the next check works.
    desk.boxes.clear();
    desk.issue(op.tenant, 1);
    w.btnCheckClick();
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QStringLiteral("2"));
}

void TestServerFaults::signInAfterAFailedAttempt() {
    DeskHarness desk;
    Operator op;
    op.tenant = QStringLiteral("RELSIGN");
    op.user = QStringLiteral("relsign");
    desk.seed(op);
    TfMain& w = desk.start();
    TestServer::kill();
    desk.signIn(op);
    QCOMPARE(desk.boxes.count(), 1);
    QCOMPARE(desk.boxes.boxes.first().kind, MessageBox::Kind::Warning);
    const QString text = desk.boxes.boxes.first().text;
    // The trial connection of the start was still open: the call finds it lost.
    const QString pesan = QStringLiteral("\r\rPesan : \r");
    QVERIFY2(text.startsWith(kSignInFailed) && text.contains(pesan) &&
                 kServerGone.match(text.mid(text.indexOf(pesan) + pesan.size())).hasMatch(),
             qPrintable(text));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    QVERIFY(!desk.dm().fd.connected());

    TestServer::restart();
    desk.boxes.clear();
    desk.signIn(op);
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    QCOMPARE(w.state().user_tenant, op.tenant);
}

void TestServerFaults::actionsWithTheServerGone_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("F9") << "F9" << int(MessageBox::Kind::Warning) << QString();
    QTest::newRow("F12") << "F12" << int(MessageBox::Kind::Error) << QString();
    QTest::newRow("recall in the dialog")
        << "recall" << int(MessageBox::Kind::Warning) << QString();
    QTest::newRow("password change")
        << "password" << int(MessageBox::Kind::Warning) << kSystemError;
}

void TestServerFaults::actionsWithTheServerGone() {
    QFETCH(QString, action);
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    Operator op;
    op.tenant = QStringLiteral("RELGONE");
    op.user = QStringLiteral("relgone");
    SignedInDesk desk({.op = op, .waiting = 3, .called = 1});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    w.btnCheckClick();
    QCOMPARE(w.state().SisaAntrian, 2);
    w.setFocus();
    desk.boxes.clear();

    bool dialogStayed = false;
    if (action == QLatin1String("F9") || action == QLatin1String("F12")) {
        TestServer::kill();
        QTest::keyClick(&w, action == QLatin1String("F9") ? Qt::Key_F9 : Qt::Key_F12);
    } else if (action == QLatin1String("recall")) {
        DeskHarness::whenDialogOpens([&](QWidget& dialog) {
            auto& recall = static_cast<TfRecall&>(dialog);
            TestServer::kill();
            QTest::mouseClick(recall.btPanggil, Qt::LeftButton);
            dialogStayed = recall.isVisible();
        });
        QTest::keyClick(&w, Qt::Key_F12);
        QVERIFY(dialogStayed);
    } else {
        DeskHarness::whenDialogOpens([&](QWidget& dialog) {
            auto& password = static_cast<TfPassword&>(dialog);
            password.edPassLama->setText(op.password);
            password.edPassBaru1->setText(QStringLiteral("Sandi-Baru-77"));
            password.edPassBaru2->setText(QStringLiteral("Sandi-Baru-77"));
            TestServer::kill();
            QTest::mouseClick(password.btnSimpan, Qt::LeftButton);
            dialogStayed = password.isVisible();
        });
        QTest::mouseClick(control<QToolButton>(w, "btnChangePassword"), Qt::LeftButton);
        QVERIFY(dialogStayed);
    }

    QVERIFY2(desk.boxes.count() == 1, qPrintable(desk.boxes.texts()));
    const MessageBox::Shown box = desk.boxes.boxes.first();
    QCOMPARE(int(box.kind), kind);
    // The box holds the client library's message (with the error report's full stop).
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    QString message = box.text.mid(prefix.size());
    if (box.kind == MessageBox::Kind::Error && message.endsWith(QLatin1Char('.'))) {
        message.chop(1);
    }
    QVERIFY2(kServerGone.match(message).hasMatch(), qPrintable(box.text));
    QVERIFY(!desk.dm().fd.connected());
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
}

QTEST_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
