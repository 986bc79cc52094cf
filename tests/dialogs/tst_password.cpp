// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "DialogSupport.h"
#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfPassword.h"
#include "platform/errors/DeskError.h"
#include "platform/widgets/Panel.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

namespace {

// Several rows are variants of this password, in another case or with a trailing blank, so a new
// value here means adapting them as well.
const QString kOld = QStringLiteral("Rahasia-01");
// This is only the lead of the message. The cause follows it, so the tests check the beginning and
// require that more text comes after.
const QString kSystemError = QStringLiteral("TERJADI KESALAHAN SISTEM\r\rKeterangan : \r");
const QString kChanged = QStringLiteral("Kata sandi berhasil diubah, silahkan login kembali!");
const QString kLoginRefused =
    QStringLiteral("Login gagal, periksa username, password dan pastikan user aktif!");

// The account starts with kOld, the value that the tests type as the current password and look for
// on the server after a refused save.
Operator dialogOperator() {
    Operator op;
    op.tenant = QStringLiteral("DLG2");
    op.user = QStringLiteral("dlgsandi");
    op.password = kOld;
    op.fullName = QStringLiteral("Rudi Hartono");
    return op;
}

// Opens the dialog with the main window's button and runs `act` inside it; the harness
// closes the dialog afterwards when it is still open.
void inPasswordDialog(DeskHarness& desk, const std::function<void(TfPassword&)>& act) {
    // The checks in the lambda and in this helper return only from where they stand, so the
    // calling test goes on after a failure, though it is already marked as failed. The flag
    // catches a click that opened no dialog at all.
    bool opened = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        opened = true;
        auto* password = qobject_cast<TfPassword*>(&dialog);
        QVERIFY2(password, qPrintable(dialog.objectName()));
        act(*password);
    });
    QTest::mouseClick(control<QToolButton>(desk.window(), "btnChangePassword"), Qt::LeftButton);
    QVERIFY(opened);
}

// The texts are set directly and replace whatever the fields held, without passing through key
// handling.
void fill(TfPassword& d, const QString& old, const QString& new1, const QString& new2) {
    d.edPassLama->setText(old);
    d.edPassBaru1->setText(new1);
    d.edPassBaru2->setText(new2);
}

// The button gets the focus first, so a field that has it after a refused save must have been
// given it by the dialog.
void clickSave(TfPassword& d) {
    d.btnSimpan->setFocus();
    QTest::mouseClick(d.btnSimpan, Qt::LeftButton);
}

// The value is read through the test server and not through the desk's own query, so it shows what
// is really stored.
QString storedPassword(TestServer& server, const Operator& op) {
    return server.value(
        QStringLiteral("SELECT user_password FROM user_account WHERE user_name = '%1'")
            .arg(op.user));
}

// The desk's query keeps no row that holds the given password.
bool queryForgot(const DbQuery& query, const QString& password) {
    // A closed query or one without rows holds no password. An active one may by now hold the
    // result of another statement, and asking that for the field raises the error caught below.
    if (!query.active() || query.recordCount() == 0) {
        return true;
    }
    try {
        return query.fieldText(QStringLiteral("sandi_sekarang")) != password;
    } catch (const DeskError&) {
        return true;  // another result, without that field
    }
}

}  // namespace

// The password change dialog opened from the main window of a signed-in operator: layout,
// the order of its checks, the change itself, its keys and the failures of the server.
class TestPassword : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void refusedSave_data();
    void refusedSave();
    void currentPasswordReadOnEverySave();
    void unreachableServerBeforeAnyFieldCheck();
    void successfulChange_data();
    void successfulChange();
    void enterSavesOnce();
    void closingWithoutSaving_data();
    void closingWithoutSaving();
    void serverRefusesTheNewPassword();
    void serverStoppedDuringSave();
    void typedPasswordsShowStarsAndLeaveWithTheDialog_data();
    void typedPasswordsShowStarsAndLeaveWithTheDialog();
};

// The checks run inside the handler, because the dialog has to be open and modal while it is
// examined.
void TestPassword::layout() {
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    inPasswordDialog(desk, [&](TfPassword& d) {
        QCOMPARE(QApplication::activeModalWidget(), &d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Ubah password"));
        QCOMPARE(d.size(), QSize(395, 160));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QCOMPARE(d.lb1->text(), QStringLiteral("Password Lama"));
        QCOMPARE(d.Label1->text(), QStringLiteral("Password Baru"));
        QCOMPARE(d.Label2->text(), QStringLiteral("Password Baru (konfirmasi)"));
        QCOMPARE(d.btnSimpan->text(), QStringLiteral("Simpan"));
        for (QLineEdit* edit : {d.edPassLama, d.edPassBaru1, d.edPassBaru2}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->text(), QString());
        }
        QCOMPARE(d.focusWidget(), d.edPassLama);
    });
    QCOMPARE(desk.boxes.count(), 0);
}

void TestPassword::refusedSave_data() {
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("new1");
    QTest::addColumn<QString>("new2");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("focus");
    const QString oldWrong = QStringLiteral("Kata sandi lama tidak sesuai!");
    const QString differ = QStringLiteral("Komfirmasi password baru tidak sama!");
    const QString tooShort = QStringLiteral("Password minimal 8 Karakter!");
    const QString nw = QStringLiteral("Sandi-Baru-03");
    auto row = [](const char* tag, const QString& old, const QString& new1, const QString& new2,
                  const QString& warning, const QString& focus) {
        QTest::newRow(tag) << old << new1 << new2 << warning << focus;
    };
    // The rows fix the order of the checks: current password, then confirmation, then length.
    // Empty fields fail the first and the last of these, and the warning about the current
    // password must win.
    row("all fields empty", "", "", "", oldWrong, "edPassLama");
    row("wrong old", "Salah-99", nw, nw, oldWrong, "edPassLama");
    row("old in other case", "rahasia-01", nw, nw, oldWrong, "edPassLama");
    row("old with a trailing blank", "Rahasia-01 ", nw, nw, oldWrong, "edPassLama");
    // This row breaks all three rules, while the later one with the right current password and two
    // differing short texts breaks two. Each must name only the first rule that fails.
    row("wrong old, differing short confirmation", "Salah-99", "abc", "abd", oldWrong,
        "edPassLama");
    row("confirmation differs", kOld, nw, "Sandi-Baru-04", differ, "edPassBaru1");
    row("confirmation in other case", kOld, nw, "sandi-baru-03", differ, "edPassBaru1");
    row("confirmation differs, both short", kOld, "abc", "abd", differ, "edPassBaru1");
    row("new empty", kOld, "", "", tooShort, "edPassBaru1");
    row("7 characters", kOld, "Abc-123", "Abc-123", tooShort, "edPassBaru1");
    // Seven such letters take 14 bytes in UTF-8, so a check that counted bytes would let them pass
    // the minimum of 8.
    row("7 accented letters", kOld, "ééééééé", "ééééééé", tooShort, "edPassBaru1");
    // Each emoji is a surrogate pair, so three of them count as 6 and stay below 8. Four count as
    // 8 and are accepted in successfulChange().
    row("3 emoji: 6 UTF-16 units", kOld, "😀😀😀", "😀😀😀", tooShort, "edPassBaru1");
}

void TestPassword::refusedSave() {
    QFETCH(QString, old);
    QFETCH(QString, new1);
    QFETCH(QString, new2);
    QFETCH(QString, warning);
    QFETCH(QString, focus);
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    const Operator& op = desk.op;
    QString focused;
    bool openAfter = false;
    inPasswordDialog(desk, [&](TfPassword& d) {
        fill(d, old, new1, new2);
        clickSave(d);
        // The name is copied while the dialog is still open, because the harness closes it once
        // the handler ends.
        focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        openAfter = d.isVisible();
    });
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: ") + warning);
    QCOMPARE(focused, focus);
    QVERIFY(openAfter);
    QCOMPARE(storedPassword(desk.server, op), kOld);
    QCOMPARE(desk.window().state().LoginState, QStringLiteral("LI"));
    // The save reads the current password through this query. Even after a refusal, that value
    // must not stay behind in it.
    QVERIFY(queryForgot(desk.dm().zq1, kOld));
}

void TestPassword::currentPasswordReadOnEverySave() {
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    const Operator& op = desk.op;
    // The account still holds kOld, so this text is wrong at the first save. It becomes right
    // through the update made between the two saves, while the dialog stays open.
    const QString typedOld = QStringLiteral("Dari-Admin-7");
    const QString nw = QStringLiteral("Sandi-Baru-03");
    QStringList afterEachSave;
    inPasswordDialog(desk, [&](TfPassword& d) {
        fill(d, typedOld, nw, nw);
        clickSave(d);
        afterEachSave << desk.boxes.texts();
        // Meanwhile an administrator sets the password the operator typed.
        desk.server.exec(QStringLiteral("UPDATE user_account SET user_password = '%1' "
                                        "WHERE user_name = '%2'")
                             .arg(typedOld, op.user));
        desk.boxes.clear();
        // The fields are not filled again, so this also shows that a refusal keeps the typed
        // texts. A dialog that compared with a password remembered from sign-in or from the first
        // save would refuse here once more.
        clickSave(d);
        afterEachSave << desk.boxes.texts();
    });
    QCOMPARE(afterEachSave, QStringList({QStringLiteral("Warning: Kata sandi lama tidak sesuai!"),
                                         QStringLiteral("Information: ") + kChanged}));
    QCOMPARE(storedPassword(desk.server, op), nw);
    QVERIFY(queryForgot(desk.dm().zq1, typedOld));
}

void TestPassword::unreachableServerBeforeAnyFieldCheck() {
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    // The operator signed in with the working configuration. Only now does the file name a closed
    // port, so the next call of the desk has to read it again to fail.
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", QString::number(DialogSupport::closedPort())},
                             {"user", TestServer::deskUser()},
                             {"password", TestServer::deskPassword()},
                             {"database", TestServer::database()}},
                            "60000");
    bool openAfter = false;
    inPasswordDialog(desk, [&](TfPassword& d) {
        // Empty fields would bring the warning about the current password if the comparison came
        // first. The system error shows that the server is asked before any field is judged.
        clickSave(d);  // every field empty
        openAfter = d.isVisible();
    });
    QCOMPARE(desk.boxes.count(), 1);
    const QString text = desk.boxes.boxes.first().text;
    QVERIFY2(text.startsWith(kSystemError) && text.size() > kSystemError.size(), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("127.0.0.1")), qPrintable(text));
    QVERIFY(openAfter);
    QCOMPARE(desk.window().state().LoginState, QStringLiteral("LI"));
    QVERIFY(!control<Panel>(desk.window(), "pnlLogin")->isVisible());
}

void TestPassword::successfulChange_data() {
    QTest::addColumn<QString>("newPassword");
    QTest::newRow("8 characters") << "Abcd-123";
    // Using the same password again is accepted and signs the operator out like any other change.
    QTest::newRow("same as the old one") << kOld;
    QTest::newRow("4 emoji: 8 UTF-16 units") << "😀😀😀😀";
}

void TestPassword::successfulChange() {
    QFETCH(QString, newPassword);
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    // A copy is needed, because its password is changed further down for the second sign-in.
    Operator op = desk.op;
    TfMain& w = desk.window();
    bool openAfter = true;
    inPasswordDialog(desk, [&](TfPassword& d) {
        // The current password goes in by keyboard and is then read back and set again by fill().
        // This works only if text() returns the real characters and not the stars on display.
        QTest::keyClicks(d.edPassLama, kOld);
        fill(d, d.edPassLama->text(), newPassword, newPassword);
        clickSave(d);
        openAfter = d.isVisible();
    });
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Information: ") + kChanged);
    QVERIFY(!openAfter);
    // The pointer to the dialog is cleared only after it has closed, so the check waits for it.
    QTRY_VERIFY(!w.dialogs().fPassword);
    QCOMPARE(storedPassword(desk.server, op), newPassword);
    // Signed out: the login panel on the window, shown again.
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    QVERIFY(w.isVisible());
    QVERIFY(control<Panel>(w, "pnlLogin")->isVisible());
    QVERIFY(!control<Panel>(w, "pnlButton")->isVisible());
    QVERIFY(queryForgot(desk.dm().zq1, kOld));

    desk.boxes.clear();
    // When the new password equals the old one, the old one still signs in, so the refusal can be
    // expected only in the other rows.
    if (newPassword != kOld) {
        desk.signIn(op);
        QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: ") + kLoginRefused);
        QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
        desk.boxes.clear();
    }
    op.password = newPassword;
    desk.signIn(op);
    QCOMPARE(desk.boxes.count(), 0);
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
}

void TestPassword::enterSavesOnce() {
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    const Operator& op = desk.op;
    const QString nw = QStringLiteral("Sandi-Baru-03");
    QStringList perKey;
    QString last;
    inPasswordDialog(desk, [&](TfPassword& d) {
        // A wrong current password makes every attempt end in one warning with the dialog still
        // open, so all keys can be tried in a single opening.
        fill(d, QStringLiteral("Salah-99"), nw, nw);
        for (QWidget* target :
             {static_cast<QWidget*>(d.edPassLama), static_cast<QWidget*>(d.edPassBaru1),
              static_cast<QWidget*>(d.edPassBaru2), static_cast<QWidget*>(d.btnSimpan)}) {
            // Four widgets with two keys each give eight entries. A key handled both by the field
            // and by a default button would save twice and show up as a count of 2.
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
                desk.boxes.clear();
                target->setFocus();
                QTest::keyClick(target, key);
                perKey << target->objectName() + QLatin1Char(' ') +
                              QString::number(desk.boxes.count());
            }
        }
        // The last one saves for real: one box, then the dialog is gone.
        desk.boxes.clear();
        // Only the current password is corrected. The new pair is still in place from the start,
        // as the refusals did not clear it.
        d.edPassLama->setText(kOld);
        d.edPassBaru2->setFocus();
        QTest::keyClick(d.edPassBaru2, Qt::Key_Return);
        last = desk.boxes.texts();
    });
    QCOMPARE(perKey, QStringList({"edPassLama 1", "edPassLama 1", "edPassBaru1 1", "edPassBaru1 1",
                                  "edPassBaru2 1", "edPassBaru2 1", "btnSimpan 1", "btnSimpan 1"}));
    QCOMPARE(last, QStringLiteral("Information: ") + kChanged);
    QCOMPARE(storedPassword(desk.server, op), nw);
    QCOMPARE(desk.window().state().LoginState, QStringLiteral("LO"));
}

void TestPassword::closingWithoutSaving_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("title bar") << false;
}

void TestPassword::closingWithoutSaving() {
    QFETCH(bool, escape);
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    const Operator& op = desk.op;
    TfMain& w = desk.window();
    // The count is taken after sign-in and before the dialog opens, so an equal count after
    // closing means that neither opening nor closing it called the server.
    const int connections = DialogSupport::serverConnections(desk);
    bool openAfter = true;
    inPasswordDialog(desk, [&](TfPassword& d) {
        // The fields hold a valid change, so a dialog that saved on closing would alter the stored
        // password and show a box.
        fill(d, kOld, QStringLiteral("Sandi-Baru-03"), QStringLiteral("Sandi-Baru-03"));
        if (escape) {
            d.edPassBaru1->setFocus();
            QTest::keyClick(d.edPassBaru1, Qt::Key_Escape);
        } else {
            d.close();
        }
        openAfter = d.isVisible();
    });
    QVERIFY(!openAfter);
    QCOMPARE(desk.boxes.count(), 0);
    QCOMPARE(DialogSupport::serverConnections(desk), connections);
    QTRY_VERIFY(!w.dialogs().fPassword);
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));

    // The next opening starts empty; a save there does reach the server.
    QStringList texts;
    inPasswordDialog(desk, [&](TfPassword& d) {
        for (QLineEdit* edit : {d.edPassLama, d.edPassBaru1, d.edPassBaru2}) {
            texts << edit->text();
        }
        clickSave(d);
    });
    QCOMPARE(texts, QStringList({QString(), QString(), QString()}));
    // Saving the empty form raises the count, because the current password is read first. That
    // also shows that the counter notices a call, so the equal count above has meaning.
    QVERIFY(DialogSupport::serverConnections(desk) > connections);
    QCOMPARE(storedPassword(desk.server, op), kOld);
}

void TestPassword::serverRefusesTheNewPassword() {
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    const Operator& op = desk.op;
    // One character more than the 255 named in the server's message. Both new fields are equal and
    // long enough, so the dialog's own checks pass and the refusal comes from the server.
    const QString tooLong(256, QLatin1Char('x'));
    bool openAfter = false;
    inPasswordDialog(desk, [&](TfPassword& d) {
        fill(d, kOld, tooLong, tooLong);
        clickSave(d);
        openAfter = d.isVisible();
    });
    QCOMPARE(desk.boxes.count(), 1);
    const QString text = desk.boxes.boxes.first().text;
    QVERIFY2(text.startsWith(kSystemError) &&
                 text.contains(QStringLiteral("the password must be 1 to 255 characters")),
             qPrintable(text));
    QVERIFY(openAfter);
    QCOMPARE(desk.window().state().LoginState, QStringLiteral("LI"));
    QCOMPARE(storedPassword(desk.server, op), kOld);
}

void TestPassword::serverStoppedDuringSave() {
    // Started again even when a check below fails.
    struct Restart {
        ~Restart() { TestServer::restart(); }
    };
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    // Declared after the desk, the guard is destroyed first, so the server is running again while
    // the desk is torn down.
    Restart restart;
    bool openAfter = false;
    inPasswordDialog(desk, [&](TfPassword& d) {
        fill(d, kOld, QStringLiteral("Sandi-Baru-03"), QStringLiteral("Sandi-Baru-03"));
        // The server is killed only once the dialog is open and filled, so sign-in and opening are
        // not affected and the failure falls into the save.
        TestServer::kill();
        clickSave(d);
        openAfter = d.isVisible();
    });
    QCOMPARE(desk.boxes.count(), 1);
    const QString text = desk.boxes.boxes.first().text;
    QVERIFY2(text.startsWith(kSystemError) && text.size() > kSystemError.size(), qPrintable(text));
    QVERIFY(openAfter);
    QCOMPARE(desk.window().state().LoginState, QStringLiteral("LI"));
    QVERIFY(control<Panel>(desk.window(), "pnlButton")->isVisible());
    // The stored password can be read only from a running server, so the restart cannot be left to
    // the guard, which acts when the test ends.
    TestServer::restart();
    QCOMPARE(storedPassword(desk.server, desk.op), kOld);
}

void TestPassword::typedPasswordsShowStarsAndLeaveWithTheDialog_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("saved") << "save";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("title bar") << "close";
}

void TestPassword::typedPasswordsShowStarsAndLeaveWithTheDialog() {
    QFETCH(QString, how);
    SignedInDesk desk({.op = dialogOperator()});
    QVERIFY(desk.signedIn());
    const QString nw = QStringLiteral("Sandi-Baru-07");
    QStringList shown;
    QStringList left;
    inPasswordDialog(desk, [&](TfPassword& d) {
        QList<QLineEdit*> edits{d.edPassLama, d.edPassBaru1, d.edPassBaru2};
        for (QLineEdit* edit : edits) {
            edit->setFocus();
            // displayText() gives what the field shows on screen, while text() would give the
            // typed characters. The expected stars match the lengths: 10 for the current password
            // and 13 for each new one.
            QTest::keyClicks(edit, edit == d.edPassLama ? kOld : nw);
            shown << edit->displayText();
        }
        if (how == QLatin1String("save")) {
            clickSave(d);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(d.edPassBaru2, Qt::Key_Escape);
        } else {
            d.close();
        }
        // The dialog is hidden at this point but not yet freed, so its fields can still be read.
        // They must already be empty, whichever way it was closed.
        QVERIFY(!d.isVisible());
        // Read before the dialog is freed.
        for (QLineEdit* edit : edits) {
            left << edit->text();
        }
    });
    QCOMPARE(shown, QStringList({QString(kOld.size(), QLatin1Char('*')),
                                 QString(nw.size(), QLatin1Char('*')),
                                 QString(nw.size(), QLatin1Char('*'))}));
    QCOMPARE(left, QStringList(3, QString()));
}

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
