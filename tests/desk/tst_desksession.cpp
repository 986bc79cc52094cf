// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "data/Tdm.h"
#include "session/DeskSession.h"
#include "support/DeskHarness.h"

// The desk's session on its own, without a window or any widget (the program has no GUI
// application object): what it tells its observer, and that every step leaves the desk's
// connection closed, whichever way it ends.
class TestDeskSession : public QObject {
    Q_OBJECT

private slots:
    void stepsOfAShift();
    void signInThatGetsNoAnswer();
    void nothingToCallOpensNoConnection();
};

namespace {

// Every report of the session, as one line each.
struct Observer : DeskObserver {
    // Kept in order of arrival and compared as a whole list, so an extra, missing or swapped
    // report fails a test.
    QStringList seen;

    void intervalRead(int interval) override {
        seen << QStringLiteral("interval %1").arg(interval);
    }
    void operatorRead(const QueueOperator& op) override {
        seen << QStringLiteral("operator %1 loket %2").arg(op.userName, op.loket);
    }
    void signInFailed(const QString& why) override {
        // Only whether a reason was given is kept, not its wording, so the expected lists need not
        // contain the text of a connection error.
        seen << (why.isEmpty() ? QStringLiteral("sign-in failed without a reason")
                               : QStringLiteral("sign-in failed"));
    }
    void queueChecked(const std::optional<QueueState>& queue) override {
        // An empty optional stands for a queue without waiting tickets, which is a result and not
        // a failure.
        seen << (queue ? QStringLiteral("waiting %1").arg(queue->waiting)
                       : QStringLiteral("nobody waits"));
    }
    void checkFailed(const QString& why) override { seen << QStringLiteral("check failed ") + why; }
    void nothingToCall() override { seen << QStringLiteral("nothing to call"); }
    void callFailed(const QString& why) override { seen << QStringLiteral("call failed ") + why; }
};

}  // namespace

void TestDeskSession::stepsOfAShift() {
    DeskHarness desk(QStringLiteral("4000"));
    const Operator op;
    desk.seed(op);
    desk.setWaiting(op.tenant, 2);
    Tdm dm;
    Observer observer;
    // Declared after dm and observer, which it is built on, so it is destroyed before them.
    DeskSession session(dm, observer);

    // A wrong password is Refused, which is an answer from the server. Failed is for getting none,
    // as in signInThatGetsNoAnswer. The refusal must leave no user name in the state.
    QCOMPARE(session.signIn(op.user, QStringLiteral("wrong")), DeskSession::SignIn::Refused);
    QVERIFY(!dm.fd.connected());
    QCOMPARE(session.state().user_username, QString());
    QCOMPARE(session.signIn(op.user, op.password), DeskSession::SignIn::Accepted);
    QVERIFY(!dm.fd.connected());
    QCOMPARE(session.state().user_tenant, op.tenant);
    QCOMPARE(session.state().user_loket, op.loket);
    // Signing in is the window's to mark.
    QCOMPARE(session.state().LoginState, QString());
    session.markSignedIn();

    session.check();
    QVERIFY(!dm.fd.connected());
    QCOMPARE(session.state().SisaAntrian, 2);
    // Kept for the comparison with calledTickets below: the ticket that call() takes must be the
    // one this check announced.
    const QString ready = session.state().antrianId;
    QVERIFY(!ready.isEmpty());
    session.call();
    QVERIFY(!dm.fd.connected());
    const QList<CalledTicket> called = session.calledTickets();
    QVERIFY(!dm.fd.connected());
    QCOMPARE(called.size(), 1);
    QCOMPARE(called.first().id, ready);
    session.check();
    QCOMPARE(session.state().SisaAntrian, 1);
    // Two checks have run and this still gives 1, so check() does not count by itself; the caller
    // advances the counter through countCheck.
    QCOMPARE(session.countCheck(), 1);

    // The settings are read again at every operation, the interval each time.
    const QString interval = QStringLiteral("interval 4000");
    const QString signedIn = QStringLiteral("operator %1 loket %2").arg(op.user, op.loket);
    // In pairs: the refused sign-in reports the interval and an operator with empty fields, the
    // accepted one the interval and the operator, the first check the interval and 2 waiting. The
    // call and calledTickets add just an interval each, as a call that succeeds has no report of
    // its own. The last check gives the interval and 1 waiting.
    QCOMPARE(observer.seen, QStringList({interval, QStringLiteral("operator  loket "), interval,
                                         signedIn, interval, QStringLiteral("waiting 2"), interval,
                                         interval, interval, QStringLiteral("waiting 1")}));

    // Signing out starts the figures again and keeps the operator.
    session.markSignedOut();
    QCOMPARE(session.state().LoginState, QStringLiteral("LO"));
    QCOMPARE(session.state().SisaAntrian, 0);
    QCOMPARE(session.state().CheckCounter, 0);
    QCOMPARE(session.state().user_loket, op.loket);
}

void TestDeskSession::signInThatGetsNoAnswer() {
    DeskFolder folder;
    // Nothing listens on port 1 of the loopback: the connection is refused at once.
    folder.writeConfig({{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("port"), QStringLiteral("1")},
                        {QStringLiteral("user"), QStringLiteral("desk")},
                        {QStringLiteral("password"), QStringLiteral("secret")},
                        {QStringLiteral("database"), QStringLiteral("antrian")}},
                       QStringLiteral("60000"));
    const QString previousDir = QDir::currentPath();
    // The configuration is looked up from the current directory, so the test moves into its folder
    // and goes back at the end. The block in between destroys the session before that.
    QDir::setCurrent(folder.path());
    {
        Tdm dm;
        Observer observer;
        DeskSession session(dm, observer);
        QCOMPARE(session.signIn(QStringLiteral("petugas1"), QStringLiteral("Rahasia-01")),
                 DeskSession::SignIn::Failed);
        QVERIFY(!dm.fd.connected());
        // The interval arrives although the connection fails, because the settings are read before
        // connecting.
        QCOMPARE(observer.seen,
                 QStringList({QStringLiteral("interval 60000"), QStringLiteral("sign-in failed")}));
        QCOMPARE(session.state().user_username, QString());
    }
    QDir::setCurrent(previousDir);
}

void TestDeskSession::nothingToCallOpensNoConnection() {
    DeskFolder folder;
    Tdm dm;
    Observer observer;
    DeskSession session(dm, observer);
    session.call();
    // Not even an interval is reported: without a ticket from an earlier check, call() stops
    // before it reads the settings.
    QCOMPARE(observer.seen, QStringList({QStringLiteral("nothing to call")}));
    QVERIFY(!dm.fd.connected());
}

// Runs under a QCoreApplication, where creating any QWidget aborts the program, so a widget
// slipping into the session's code would show at once.
QTEST_GUILESS_MAIN(TestDeskSession)
#include "tst_desksession.moc"
