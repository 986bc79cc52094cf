// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/widgets/StringGrid.h"
#include "support/DeskHarness.h"
#include "support/WindowControl.h"

// The desk against an office's own queue service (office_service.sql beside this file), which
// answers its six procedures with the columns the desk reads and nothing more, and answers a
// call with a result of its own or with none. The operator signs in, watches the queue, calls,
// recalls and changes the password, through the real window and its dialogs.
class TestOfficeService : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the first test and init() before each test and each
    // data row, so the service's script is loaded once while its rows are set afresh every time.
    void initTestCase();
    void init();
    void callingAndRecalling_data();
    void callingAndRecalling();
    void refusedCallShowsTheServiceMessage();
    void passwordChange();
};

namespace {

// These two must match the petugas row that init() inserts; change both places together.
const QString kUser = QStringLiteral("wulan");
const QString kPassword = QStringLiteral("Sandi-Mandiri-1");
// Compared word for word with the box the desk shows, after its "Information: " prefix.
const QString kChanged = QStringLiteral("Kata sandi berhasil diubah, silahkan login kembali!");

// The desk pointed at the office's service with the office's own account; polls every 200 ms.
struct OfficeDesk : OfflineDesk {
    // The configuration has to be on disk before start() brings the desk up on it.
    OfficeDesk() {
        folder.writeConfig({{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("port"), QString::number(TestServer::port())},
                            {QStringLiteral("user"), QStringLiteral("loket_mandiri")},
                            {QStringLiteral("password"), QStringLiteral("mandiri-test-password")},
                            {QStringLiteral("database"), QStringLiteral("kantor_mandiri")}},
                           QStringLiteral("200"));
        start();
    }

    // Goes through the real login controls and checks nothing itself: the caller looks at
    // desk.boxes and LoginState to learn whether the sign-in was accepted.
    void signIn(const QString& password) {
        control<QLineEdit>(window(), "lbeUsername")->setText(kUser);
        control<QLineEdit>(window(), "lbePassword")->setText(password);
        QTest::mouseClick(control<QPushButton>(window(), "btLogin"), Qt::LeftButton);
    }
    // The text on the label, so tests compare with strings such as "3"; it follows the queue only
    // once a poll has run, hence QTRY_COMPARE around it.
    QString waiting() { return control<QLabel>(window(), "lbSisaAntrian")->text(); }
};

// Reads one value straight from the service's tables. The text passed starts after SELECT and
// brings its own FROM, as in "sandi FROM kantor_mandiri.petugas ...".
QString office(TestServer& server, const QString& sql) {
    return server.value(QStringLiteral("SELECT ") + sql);
}

}  // namespace

// Loads the service by feeding its script to the mariadb client as root over the socket. A failed
// check here stops the whole run, since no test can do without the procedures.
void TestOfficeService::initTestCase() {
    QProcess client;
    client.setStandardInputFile(
        QStringLiteral(DESK_SOURCE_DIR "/tests/interface/office_service.sql"));
    // With both channels merged, the client's error text is part of readAll() and so appears in
    // the failure message below.
    client.setProcessChannelMode(QProcess::MergedChannels);
    // --no-defaults has to be the first option for the client to accept it; it keeps option files
    // on the machine from changing the connection.
    client.start(
        QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=socket"),
         QStringLiteral("--socket=") + TestServer::socket(), QStringLiteral("--user=root")});
    // False when the client could not be started as well as after 60 seconds, so the exit code is
    // read only for a run that ended.
    QVERIFY(client.waitForFinished(60000));
    QVERIFY2(client.exitCode() == 0, client.readAll().constData());
}

// Puts back one service, the active operator wulan at counter 3 and three uncalled tickets, which
// also undoes the password change of passwordChange(). The table jawaban_panggil is not reset, so
// a test that depends on the form of the answer must set it itself.
void TestOfficeService::init() {
    TestServer server;
    server.exec(QStringLiteral(
        "DELETE FROM kantor_mandiri.panggilan; DELETE FROM kantor_mandiri.tiket;"
        "DELETE FROM kantor_mandiri.petugas; DELETE FROM kantor_mandiri.layanan;"
        "INSERT INTO kantor_mandiri.layanan VALUES ('PAJAK', 'Kantor Pajak Pratama', NULL);"
        "INSERT INTO kantor_mandiri.petugas VALUES ('wulan', 'Sandi-Mandiri-1', 'Wulan Sari',"
        " 'admin_loket', 1, 'PAJAK', 3);"
        "INSERT INTO kantor_mandiri.tiket (layanan, urut) VALUES ('PAJAK', 'P-001'),"
        " ('PAJAK', 'P-002'), ('PAJAK', 'P-003')"));
}

// Each value goes into jawaban_panggil.bentuk and picks what the service answers to a call; the
// test expects the same behaviour of the desk for both.
void TestOfficeService::callingAndRecalling_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("the call answers a row count") << QStringLiteral("jumlah");
    QTest::newRow("the call answers nothing") << QStringLiteral("kosong");
}

void TestOfficeService::callingAndRecalling() {
    QFETCH(QString, answer);
    TestServer server;
    server.exec(
        QStringLiteral("UPDATE kantor_mandiri.jawaban_panggil SET bentuk = '%1'").arg(answer));
    OfficeDesk desk;
    TfMain& w = desk.window();
    desk.signIn(kPassword);
    // An empty text means no message box came up, so the sign-in went through without a word.
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    // The counter comes from the operator's row in init(), not from anything typed at sign-in.
    QCOMPARE(w.state().user_loket, QStringLiteral("3"));

    // The poll shows the queue, F9 calls the ready ticket, the next poll shows one less.
    QTRY_COMPARE(desk.waiting(), QStringLiteral("3"));
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(desk.boxes.texts(), QString());
    // Looks past the screen into the tables: P-001 must be the ticket marked as called, and with
    // counter 3, which CONCAT turns into "P-001/3".
    QCOMPARE(office(server,
                    "CONCAT(urut, '/', loket) FROM kantor_mandiri.tiket "
                    "WHERE dipanggil IS NOT NULL"),
             QStringLiteral("P-001/3"));
    // Three tickets less the one called. This waits for the poll; the two labels after it are
    // compared at once, so they must already be up to date when the count is.
    QTRY_COMPARE(desk.waiting(), QStringLiteral("2"));
    QCOMPARE(control<QLabel>(w, "lbAntrianTerakhirDipanggil")->text(), QStringLiteral("P-001"));
    QCOMPARE(control<QLabel>(w, "lbAntrianSiapDipanggil")->text(), QStringLiteral("P-002"));

    // F12 lists the called ticket; Enter calls it again.
    bool listed = false;
    // Registered before F12 is sent, because the key click does not return until the dialog has
    // been dealt with. A failed check inside the lambda leaves only the lambda, so `listed` stays
    // false and the check after the key click fails the test.
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto* grid = dialog.findChild<StringGrid*>(QStringLiteral("sgData"));
        QVERIFY(grid);
        // One ticket was called, yet the grid has two rows: the ticket is at index 1, below row 0.
        QCOMPARE(grid->rows(), 2);
        QCOMPARE(grid->cell(1, 1), QStringLiteral("P-001"));
        listed = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(&w, Qt::Key_F12);
    QVERIFY(listed);
    QCOMPARE(desk.boxes.texts(), QString());
    // One row in panggilan for the F9 call and one for the recall, both at counter 3; without the
    // recall this would read "3".
    QCOMPARE(office(server, "GROUP_CONCAT(loket) FROM kantor_mandiri.panggilan"),
             QStringLiteral("3,3"));
    QVERIFY(!desk.dm().fd.connected());
}

void TestOfficeService::refusedCallShowsTheServiceMessage() {
    TestServer server;
    OfficeDesk desk;
    TfMain& w = desk.window();
    desk.signIn(kPassword);
    // Waits until the desk has read the queue, so that P-001 is the ticket it offers before the
    // row is deleted.
    QTRY_COMPARE(desk.waiting(), QStringLiteral("3"));
    // The ready ticket goes before the operator calls it: the service's own words, alone.
    server.exec(QStringLiteral("DELETE FROM kantor_mandiri.tiket WHERE urut = 'P-001'"));
    // No wait is put between the deletion and F9: a poll in between could replace P-001 with
    // P-002, and the call would then succeed.
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_F9);
    // The whole text is compared, so a second box or words added by the desk would fail here.
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: Tiket tidak ditemukan"));
    QTRY_COMPARE(desk.waiting(), QStringLiteral("2"));
}

void TestOfficeService::passwordChange() {
    TestServer server;
    OfficeDesk desk;
    TfMain& w = desk.window();
    desk.signIn(kPassword);
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    const QString fresh = QStringLiteral("Sandi-Baru-22");
    bool saved = false;
    // The handler fills in the dialog while the click on btnChangePassword is still being handled,
    // so it must be in place before that click.
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        control<QLineEdit>(dialog, "edPassLama")->setText(kPassword);
        control<QLineEdit>(dialog, "edPassBaru1")->setText(fresh);
        control<QLineEdit>(dialog, "edPassBaru2")->setText(fresh);
        QTest::mouseClick(control<QPushButton>(dialog, "btnSimpan"), Qt::LeftButton);
        // Tells only that the handler ran to its end; whether the password was changed is checked
        // below by the message and the table.
        saved = true;
    });
    QTest::mouseClick(control<QToolButton>(w, "btnChangePassword"), Qt::LeftButton);
    QVERIFY(saved);
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Information: ") + kChanged);
    QCOMPARE(office(server, "sandi FROM kantor_mandiri.petugas WHERE login = 'wulan'"), fresh);
    // A successful change signs the operator out, which is why the message asks for a new login.
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    // Without this the message about the change would still be in texts() and the empty check
    // after the second sign-in would fail.
    desk.boxes.clear();
    desk.signIn(fresh);
    QCOMPARE(desk.boxes.texts(), QString());
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
}

// The test class is declared in this source file, so the moc output has to be included here, after
// the class.
QTEST_MAIN(TestOfficeService)
#include "tst_officeservice.moc"
