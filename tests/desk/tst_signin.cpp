// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/Timer.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StatusBar.h"
#include "settings/Provisioning.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

// Signing in and out through the real window against the test server.
class TestSignIn : public QObject {
    Q_OBJECT

private slots:
    void signsIn_data();
    void signsIn();
    void refusedAccounts_data();
    void refusedAccounts();
    void hostileValuesAreData_data();
    void hostileValuesAreData();
    void unreachableServer();
    void failingProcedureClosesAfterTheBox();
    void missingProcedureIsNamedWithTheUpgrade();
    void enterInEitherField_data();
    void enterInEitherField();
    void logoutRunsTheShowStepsAgain();
    void typedPasswordShowsStarsAndGoesAtSignIn_data();
    void typedPasswordShowsStarsAndGoesAtSignIn();
};

// The rows differ in urusan alone, which decides whether the title gets a " - " part.
void TestSignIn::signsIn_data() {
    QTest::addColumn<QString>("urusan");
    QTest::addColumn<QString>("title");
    QTest::newRow("with urusan") << "KTP"
                                 << "Loket 12 | Dinas Kependudukan - KTP";
    QTest::newRow("empty urusan") << ""
                                  << "Loket 12 | Dinas Kependudukan";
    // Blanks are not the same as empty: the separator appears and the three blanks follow it
    // untrimmed.
    QTest::newRow("urusan of blanks") << "   "
                                      << "Loket 12 | Dinas Kependudukan -    ";
}

// Checks everything a successful sign-in changes: state, title, status bar, visible panels and the
// started timer.
void TestSignIn::signsIn() {
    QFETCH(QString, urusan);
    QFETCH(QString, title);
    Operator op;
    op.urusan = urusan;
    SignedInDesk desk({.op = op});
    TfMain& w = desk.w();
    // An empty text stands for no box at all.
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    QCOMPARE(control<Panel>(w, "pnlNamaLoket")->caption(), title);
    QCOMPARE(control<StatusBar>(w, "sb1")->panelText(0), QString());
    QCOMPARE(control<StatusBar>(w, "sb1")->panelText(1), QStringLiteral("User : Siti Aminah"));
    QCOMPARE(control<StatusBar>(w, "sb1")->panelText(2), QStringLiteral("Tenant Id : DESK1"));
    QCOMPARE(w.state().user_username, QStringLiteral("petugas1"));
    QCOMPARE(w.state().user_tenant, QStringLiteral("DESK1"));
    QCOMPARE(w.state().user_loket, QStringLiteral("12"));
    QVERIFY(!control<Panel>(w, "pnlLogin")->isVisible());
    QVERIFY(control<Panel>(w, "pnlNamaLoket")->isVisible());
    QVERIFY(control<Panel>(w, "pnlButton")->isVisible());
    QVERIFY(control<Panel>(w, "pnlFooter")->isVisible());
    QVERIFY(control<Timer>(w, "tmrQueue")->enabled());
    QCOMPARE(control<QPushButton>(w, "btnStart")->text(), QStringLiteral("Stop"));
    QCOMPARE(control<QLabel>(w, "lbQueueStatus")->text(), QStringLiteral("Service Started !"));
    // Signing in closes its connection again, so the desk holds none between checks.
    QVERIFY(!desk.dm().fd.connected());
    // The dialog frame and the flat panels stay in the logged-in layout.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(control<Panel>(w, "pnlButton")->outerBevel(), Panel::Bevel::None);
}

// Each row spoils one condition of a sign-in. The refusal text is the same for all of them and
// does not tell which condition failed.
void TestSignIn::refusedAccounts_data() {
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("level");
    QTest::newRow("wrong password") << "petugas1"
                                    << "salah-sekali" << true << "admin_loket";
    // The stored password is "Rahasia-01", so this row shows that case counts.
    QTest::newRow("password in other case") << "petugas1"
                                            << "rahasia-01" << true << "admin_loket";
    QTest::newRow("empty fields") << ""
                                  << "" << true << "admin_loket";
    // User and password are right here; the inactive account alone causes the refusal.
    QTest::newRow("inactive account") << "petugas1"
                                      << "Rahasia-01" << false << "admin_loket";
    // Everything is right except the level: an account of another kind can't use the desk.
    QTest::newRow("other level") << "petugas1"
                                 << "Rahasia-01" << true << "kiosk";
}

void TestSignIn::refusedAccounts() {
    QFETCH(QString, typedUser);
    QFETCH(QString, typedPassword);
    QFETCH(bool, active);
    QFETCH(QString, level);
    // The plain harness seeds the account and opens the window without signing in, which leaves
    // the refused attempt to the test.
    DeskHarness desk;
    Operator op;
    op.active = active;
    op.level = level;
    desk.seed(op);
    TfMain& w = desk.start();
    // Starts as true, so the test passes only if a box was shown and the hook found the connection
    // closed.
    bool connectedDuringBox = true;
    desk.boxes.onShown = [&](const MessageBox::Shown&) {
        connectedDuringBox = desk.dm().fd.connected();
    };
    // A copy, because the stored account must differ from what is typed.
    Operator typed = op;
    typed.user = typedUser;
    typed.password = typedPassword;
    desk.signIn(typed);
    QCOMPARE(desk.boxes.texts(),
             QStringLiteral(
                 "Warning: Login gagal, periksa username, password dan pastikan user aktif!"));
    QVERIFY(!connectedDuringBox);
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    // Both fields keep their text after a refusal, so the operator can correct it.
    QCOMPARE(control<LabeledEdit>(w, "lbeUsername")->text(), typedUser);
    QCOMPARE(control<LabeledEdit>(w, "lbePassword")->text(), typedPassword);
    QVERIFY(control<Panel>(w, "pnlLogin")->isVisible());
    QVERIFY(!control<Timer>(w, "tmrQueue")->enabled());
    QCOMPARE(w.state().user_tenant, QString());
    // The title with both parts empty: "Loket " + "" + " | " + "". Nothing of the refused account
    // reaches the window.
    QCOMPARE(control<Panel>(w, "pnlNamaLoket")->caption(), QStringLiteral("Loket  | "));
}

// Values that carry SQL syntax, great length or unusual characters. They must arrive at the server
// as plain text.
void TestSignIn::hostileValuesAreData_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "petugas1'";
    QTest::newRow("injection") << "x'; DROP TABLE antrian; --";
    QTest::newRow("or true") << "' OR '1'='1";
    // After C++ escaping these are four characters: two backslashes, a quote and a backslash. An
    // odd backslash at the end would swallow a closing quote if it were not escaped.
    QTest::newRow("backslashes") << "\\\\'\\";
    // Far over the 255 characters an account can be stored with here, so this row only tests the
    // refusal.
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('a'));
    // Contains characters of two, three and four bytes in UTF-8, the last one outside the Basic
    // Multilingual Plane.
    QTest::newRow("multi-byte") << QStringLiteral("p\u00e9tugas \u6f22\u5b57 \U0001F600");
    QTest::newRow("control characters") << QStringLiteral("a\tb\x01\x1b");
}

// Uses each value twice: as a wrong password for petugas1, which must be refused, and as the right
// password of a second account, which must get in. The second half shows that the text arrives
// unchanged and is not merely rejected.
void TestSignIn::hostileValuesAreData() {
    QFETCH(QString, value);
    DeskHarness desk;
    Operator op;
    desk.seed(op);
    // An account whose password is the hostile text signs in with exactly that text (where
    // the column can hold it).
    Operator hostile = op;
    hostile.user = QStringLiteral("hostile1");
    hostile.password = value;
    hostile.loket = QStringLiteral("7");
    // size() counts UTF-16 units. Of the rows above, only the one with 10000 characters is too
    // long.
    const bool fits = value.size() <= 255;
    if (fits) {
        desk.seed(hostile);
    }
    TfMain& w = desk.start();
    Operator typed = op;
    typed.password = value;
    desk.signIn(typed);
    QCOMPARE(desk.boxes.texts(),
             QStringLiteral(
                 "Warning: Login gagal, periksa username, password dan pastikan user aktif!"));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    // The antrian table must still exist after the attempt, also for the row that contains a DROP
    // TABLE.
    QCOMPARE(desk.server.value("SELECT COUNT(*) FROM information_schema.tables WHERE "
                               "table_schema = 'antrian' AND table_name = 'antrian'"),
             QStringLiteral("1"));
    if (fits) {
        // Removes the refusal recorded above, so that an empty text below speaks for the second
        // sign-in.
        desk.boxes.clear();
        desk.signIn(hostile);
        QCOMPARE(desk.boxes.texts(), QString());
        // Counter 7 belongs to hostile1. The default 12 would mean that the wrong account had
        // signed in.
        QCOMPARE(w.state().user_loket, QStringLiteral("7"));
    }
}

void TestSignIn::unreachableServer() {
    DeskHarness desk;
    Operator op;
    desk.seed(op);
    TfMain& w = desk.start();
    // Nothing listens on port 1.
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", "1"},
                             {"user", "adminloket"},
                             {"password", "x"},
                             {"database", "antrian"}},
                            "60000");
    // The file was changed after the window opened. Signing in reads it again and so meets the
    // dead port.
    desk.signIn(op);
    QCOMPARE(desk.boxes.count(), 1);
    const MessageBox::Shown box = desk.boxes.boxes.first();
    QCOMPARE(box.kind, MessageBox::Kind::Warning);
    // The box names the configuration file in use and then gives the error message, set off by
    // carriage returns.
    const QString prefix =
        QStringLiteral("Gagal terhubung ke server!Silahkan cek pengaturan IP Server di folder ") +
        Provisioning::configurationFile() + QStringLiteral("\r\rPesan : \r");
    QVERIFY2(box.text.startsWith(prefix), qPrintable(box.text));
    // The wording after the prefix comes from below the desk, so only the host address is looked
    // for.
    QVERIFY2(box.text.mid(prefix.size()).contains(QStringLiteral("127.0.0.1")),
             qPrintable(box.text));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    // The user name stays in its field for the next try.
    QCOMPARE(control<LabeledEdit>(w, "lbeUsername")->text(), op.user);
}

// The server can be reached but the login procedure raises an error. Unlike a refused account, the
// connection is here still open while the box is up and is closed afterwards.
void TestSignIn::failingProcedureClosesAfterTheBox() {
    DeskHarness desk;
    Operator op;
    desk.seed(op);
    // A database whose login procedure fails, reachable by an account of its own.
    desk.server.exec(
        "CREATE DATABASE IF NOT EXISTS signin_broken;"
        "CREATE OR REPLACE PROCEDURE signin_broken.login_cek(vLevel VARCHAR(50), vUser "
        "VARCHAR(50), vPass VARCHAR(50)) SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
        "'login is out of order';"
        "CREATE USER IF NOT EXISTS 'otherdesk'@'%' IDENTIFIED BY 'other-desk-pw';"
        "GRANT EXECUTE ON PROCEDURE signin_broken.login_cek TO 'otherdesk'@'%'");
    TfMain& w = desk.start();
    // Written after start(), so the window opens with the usual server and only the sign-in meets
    // the broken database.
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", QString::number(TestServer::port())},
                             {"user", "otherdesk"},
                             {"password", "other-desk-pw"},
                             {"database", "signin_broken"}},
                            "60000");
    // Starts as false, so only a hook that ran and found an open connection can make it true.
    bool connectedDuringBox = false;
    desk.boxes.onShown = [&](const MessageBox::Shown&) {
        connectedDuringBox = desk.dm().fd.connected();
    };
    desk.signIn(op);
    QCOMPARE(desk.boxes.count(), 1);
    // Only the end is compared: it carries the message text of the SIGNAL, passed on unchanged.
    QVERIFY2(desk.boxes.boxes.first().text.endsWith(
                 QStringLiteral("\r\rPesan : \rlogin is out of order")),
             qPrintable(desk.boxes.texts()));
    QVERIFY(connectedDuringBox);
    QVERIFY(!desk.dm().fd.connected());
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
}

// A service older than the desk (its procedures not loaded yet): the box names the procedure
// and the upgrade.
void TestSignIn::missingProcedureIsNamedWithTheUpgrade() {
    DeskHarness desk;
    Operator op;
    desk.seed(op);
    // The database stays without procedures. The grant covers all of it, so the account can
    // connect and the sign-in fails at the call.
    desk.server.exec(
        "CREATE DATABASE IF NOT EXISTS signin_old;"
        "CREATE USER IF NOT EXISTS 'olddesk'@'%' IDENTIFIED BY 'old-desk-pw';"
        "GRANT EXECUTE ON signin_old.* TO 'olddesk'@'%'");
    TfMain& w = desk.start();
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", QString::number(TestServer::port())},
                             {"user", "olddesk"},
                             {"password", "old-desk-pw"},
                             {"database", "signin_old"}},
                            "60000");
    desk.signIn(op);
    QCOMPARE(desk.boxes.count(), 1);
    QVERIFY2(desk.boxes.boxes.first().text.endsWith(
                 "\r\rPesan : \rLayanan antrian di server tidak memiliki prosedur login_cek yang "
                 "dipakai program ini: layanan di server perlu ditingkatkan (muat procedures.sql "
                 "yang baru dari paket program, lalu desk_account.sql)."),
             qPrintable(desk.boxes.texts()));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
}

// The flag chooses between the two fields. The third row is told apart by its name, so renaming
// "Login button" here needs the same change in the test.
void TestSignIn::enterInEitherField_data() {
    QTest::addColumn<bool>("inPasswordField");
    QTest::newRow("user name field") << false;
    QTest::newRow("password field") << true;
    QTest::newRow("Login button") << false;
}

void TestSignIn::enterInEitherField() {
    QFETCH(bool, inPasswordField);
    DeskHarness desk;
    Operator op;
    desk.seed(op);
    TfMain& w = desk.start();
    // Key events need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::keyClicks(control<LabeledEdit>(w, "lbeUsername"), op.user);
    QTest::keyClicks(control<LabeledEdit>(w, "lbePassword"), op.password);
    QWidget* target = inPasswordField
                          ? static_cast<QWidget*>(control<LabeledEdit>(w, "lbePassword"))
                          : control<LabeledEdit>(w, "lbeUsername");
    // The QByteArray makes this a comparison of the text; two char pointers would compare
    // addresses.
    if (QByteArray(QTest::currentDataTag()) == "Login button") {
        target = control<QPushButton>(w, "btLogin");
    }
    // Return has to sign in from wherever the focus is, also on the button itself, where a plain
    // push button usually reacts to Space.
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
}

// Logging out clears the session and repeats the steps of showing the window. The test first moves
// away from the start state, so each reset can be seen.
void TestSignIn::logoutRunsTheShowStepsAgain() {
    SignedInDesk desk({.waiting = 2});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.w();
    // One check makes the waiting count and the check counter non-zero before logout sets them
    // back.
    w.tmrQueueTimer();
    QCOMPARE(w.state().SisaAntrian, 2);
    QCOMPARE(w.state().CheckCounter, 1);
    // Moves the window off centre; otherwise the centring at logout would prove nothing.
    w.move(10, 10);
    // Computed from the frame with its title bar, because pos() is also the corner of the frame.
    const QPoint centred = [&] {
        QRect frame = w.frameGeometry();
        frame.moveCenter(w.screen()->availableGeometry().center());
        return frame.topLeft();
    }();
    // Closed before the click, so the open connection found afterwards must come from the logout.
    QVERIFY(!desk.dm().fd.connected());

    QTest::mouseClick(control<QToolButton>(w, "btnLogout"), Qt::LeftButton);
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    QCOMPARE(control<LabeledEdit>(w, "lbeUsername")->text(), QString());
    QCOMPARE(control<LabeledEdit>(w, "lbePassword")->text(), QString());
    QVERIFY(!control<Timer>(w, "tmrQueue")->enabled());
    QCOMPARE(control<QPushButton>(w, "btnStart")->text(), QStringLiteral("Start"));
    // The counts in the state go back to 0, while the label texts showing them are kept, as
    // checked further down.
    QCOMPARE(w.state().SisaAntrian, 0);
    QCOMPARE(w.state().CheckCounter, 0);
    QVERIFY(control<Panel>(w, "pnlLogin")->isVisible());
    QVERIFY(!control<Panel>(w, "pnlFooter")->isVisible());
    // The show steps ran again: the probe answered and the trial connection is open.
    QCOMPARE(w.state().ServerStatus, 1);
    QVERIFY(desk.dm().fd.connected());
    QVERIFY(w.isVisible());
    QCOMPARE(w.pos(), centred);
    // Logout leaves the identity, the figures and the check count text alone.
    QCOMPARE(w.state().user_loket, QStringLiteral("12"));
    QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QStringLiteral("2"));
    QCOMPARE(control<StatusBar>(w, "sb1")->panelText(3), QStringLiteral("Check count : 1"));
    // F9 is ignored again.
    w.setFocus();
    // Nobody is signed in now, so the key must not lead to a call or a warning.
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(desk.boxes.count(), 0);
}

void TestSignIn::typedPasswordShowsStarsAndGoesAtSignIn_data() {
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("signed in") << true;
    QTest::newRow("refused") << false;
}

// The password is masked while typed, removed once signed in and kept after a refusal.
void TestSignIn::typedPasswordShowsStarsAndGoesAtSignIn() {
    QFETCH(bool, rightPassword);
    DeskHarness desk;
    Operator op;
    desk.seed(op);
    TfMain& w = desk.start();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString typed = rightPassword ? op.password : QStringLiteral("Salah-Sandi");
    control<LabeledEdit>(w, "lbeUsername")->setText(op.user);
    control<LabeledEdit>(w, "lbePassword")->setFocus();
    // Typed key by key and not set by setText(), which would leave no undo history for the undo()
    // below to work on.
    QTest::keyClicks(control<LabeledEdit>(w, "lbePassword"), typed);
    // One star for each character, so "Salah-Sandi" shows eleven.
    QCOMPARE(control<LabeledEdit>(w, "lbePassword")->displayText(),
             QString(typed.size(), QLatin1Char('*')));

    QTest::keyClick(control<LabeledEdit>(w, "lbePassword"), Qt::Key_Return);

    QCOMPARE(w.state().LoginState, rightPassword ? QStringLiteral("LI") : QStringLiteral("LO"));
    if (rightPassword) {
        QCOMPARE(control<LabeledEdit>(w, "lbePassword")->text(), QString());
        // Not even an undo in the hidden field brings it back.
        control<LabeledEdit>(w, "lbePassword")->undo();
        QCOMPARE(control<LabeledEdit>(w, "lbePassword")->text(), QString());
    } else {
        // After a refusal the typed text is still there to be corrected.
        QCOMPARE(control<LabeledEdit>(w, "lbePassword")->text(), typed);
    }
    // The user name stays in both cases; only the password is cleared at sign-in.
    QCOMPARE(control<LabeledEdit>(w, "lbeUsername")->text(), op.user);
}

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc file has to be included
// after it.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
