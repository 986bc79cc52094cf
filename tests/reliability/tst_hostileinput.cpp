// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <optional>

#include "EchoService.h"
#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfConnectionConfig.h"
#include "dialogs/TfPassword.h"
#include "platform/errors/ErrorReport.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/MessageBox.h"
#include "settings/Provisioning.h"
#include "support/DeskHarness.h"
#include "support/PrivateServer.h"
#include "support/WindowControl.h"

// Hostile text pasted into every field the operator types into: the desk does not crash,
// the text reaches the procedures as bound data exactly as the field holds it (checked byte
// for byte by a stand-in service that records its parameters), and the box is the one the
// desk's rules give for that text.
class TestHostileInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signInFields_data();
    void signInFields();
    void passwordFields_data();
    void passwordFields();
    void connectionFields_data();
    void connectionFields();
    void longestTextsAgainstTheQueueService_data();
    void longestTextsAgainstTheQueueService();
    void hostileServers_data();
    void hostileServers();
    void cleanupTestCase();

private:
    PrivateServer& hostileServer(bool skipHandshake);

    // Must be filled before m_echo, which is built on it. Members are destroyed in reverse order,
    // so m_echo also goes first.
    std::optional<TestServer> m_root;
    std::optional<EchoService> m_echo;
    // Started on first use: one that honours the client's character set at the handshake
    // and switches it afterwards (init_connect), one that ignores it.
    std::unique_ptr<PrivateServer> m_switching;
    std::unique_ptr<PrivateServer> m_ignoring;
};

namespace {

// The box as the harness reports it, with its kind in front. The desk shows it when login_cek
// turns the sign-in down, so it also tells a refusal from a failed call.
const QString kLoginRefused =
    QStringLiteral("Warning: Login gagal, periksa username, password dan pastikan user aktif!");

// Every row's hostile text, named.
QList<QPair<QByteArray, QString>> hostileValues() {
    // None of these surrogates forms a pair: D800 is followed by a letter, and DFFF and DBFF stand
    // in the wrong order. Such text has no valid UTF-8 form.
    QString lone;
    lone += QChar(0xD800);
    lone += QStringLiteral("x");
    lone += QChar(0xDFFF);
    lone += QChar(0xDBFF);
    // Each emoji takes two UTF-16 units, so 50 000 of them are as long for a QString as the 100
    // 000 letters, but 200 000 bytes in UTF-8.
    QString emoji100k;
    for (int i = 0; i < 50000; ++i) {
        emoji100k += QStringLiteral("\U0001F600");
    }
    // The control characters row gives its length, 16 bytes, because the text holds a NUL: without
    // the length it would end before it. The invalid UTF-8 is decoded here already, so the field
    // gets replacement characters and not the raw bytes.
    return {
        {"quotes", QStringLiteral("O'Brien \"x\" `y` ''")},
        {"backslashes", QStringLiteral("\\' \\\\ \\0 \\n C:\\loket\\")},
        {"statement", QStringLiteral("'; DROP TABLE antrian; --")},
        {"comment and call", QStringLiteral("x'/**/; CALL antrian_ambil('DESK1'); #")},
        {"100 000 characters", QString(100000, QLatin1Char('x'))},
        {"100 000 emoji units", emoji100k},
        {"control characters", QString::fromUtf8("a\x01\x02\x1b[31m\x7f\tb\r\nc\0d", 16)},
        {"invalid UTF-8", QString::fromUtf8("\xff\xfe\xc3\x28\xed\xa0\x80\xf4\x90\x80\x80 end")},
        {"lone surrogates", lone},
        {"emoji",
         QStringLiteral("\U0001F600\U0001F44D\U0001F3FD "
                        "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EE\U0001F1E9")},
        {"bidi and invisible", QStringLiteral("\u202Eadmin\u200B\uFEFF")},
        // Characters whose GBK, Big5 or Shift-JIS form ends in 0x5C, the backslash byte, and
        // a UTF-8 character whose escape would form one, each before a quote.
        {"GBK, Big5, Shift-JIS 0x5C trail bytes",
         QStringLiteral("\u4E02' \u8A31\u529F' \u30BD\u8868\u80FD' \u4E0D\\'")},
        {"UTF-8 then quote", QStringLiteral("\u4E01'; DO SLEEP(5); -- ")},
    };
}

// Pastes the text into the field as the operator would, replacing what it held. The field
// takes it whole, up to its length limit.
void paste(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    field->selectAll();
    // The text goes in with the paste key and not with setText(), so it takes the same way through
    // the field as an operator's paste. The selection made before is what lets it replace the old
    // text.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // With Qt's default limit of 32767, for example, a field keeps the first 32767 of 100 000
    // letters. A failed check marks the test as failed but leaves only this function; the caller
    // runs on.
    QVERIFY2(field->text() == text.left(field->maxLength()),
             qPrintable(field->objectName() + QStringLiteral(" holds %1 of %2 characters")
                                                  .arg(field->text().size())
                                                  .arg(text.size())));
}

// A file that is missing or cannot be read gives empty bytes, so a file absent both before and
// after a step counts as unchanged.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An operator with the name and password the echo service knows; the other fields keep their
// defaults.
Operator echoOperator() {
    Operator op;
    op.user = QLatin1String(EchoService::kUser);
    op.password = QLatin1String(EchoService::kPassword);
    return op;
}

}  // namespace

void TestHostileInput::initTestCase() {
    m_root.emplace();
    m_echo.emplace(*m_root);
}

// Runs before each data row, so a row compares only the calls it caused itself.
void TestHostileInput::init() {
    m_echo->clear();
}

void TestHostileInput::signInFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    for (const auto& [name, value] : hostileValues()) {
        // Each of the 13 texts is tried in both fields, 26 rows in all. The brackets in the row
        // name matter: two plain C strings cannot be added, so the byte array has to come in
        // first.
        for (const char* field : {"lbeUsername", "lbePassword"}) {
            QTest::newRow(field + (": " + name)) << QString::fromLatin1(field) << value;
        }
    }
}

void TestHostileInput::signInFields() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    DeskHarness desk;
    // The folder is set up before the desk starts, so that its calls go to the echo service from
    // the beginning.
    m_echo->configure(desk.folder);
    TfMain& w = desk.start();
    QVERIFY2(desk.boxes.count() == 0, qPrintable(desk.boxes.texts()));
    const bool inUser = field == QLatin1String("lbeUsername");
    LabeledEdit* hostile =
        inUser ? control<LabeledEdit>(w, "lbeUsername") : control<LabeledEdit>(w, "lbePassword");
    LabeledEdit* other =
        inUser ? control<LabeledEdit>(w, "lbePassword") : control<LabeledEdit>(w, "lbeUsername");
    // The other field gets the value the service knows, so the hostile text alone is the reason
    // for the refusal.
    other->setText(QLatin1String(inUser ? EchoService::kPassword : EchoService::kUser));
    paste(hostile, value);

    QTest::mouseClick(control<QPushButton>(w, "btLogin"), Qt::LeftButton);

    QCOMPARE(desk.boxes.texts(), kLoginRefused);
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    // One call with its three parameters in order. The values are read back from the fields and
    // not taken from `value`, because a length limit may have cut the text.
    const QList<EchoService::Received> expected{
        EchoService::sent("login_cek", "vLevel", QStringLiteral("admin_loket")),
        EchoService::sent("login_cek", "vUser", control<LabeledEdit>(w, "lbeUsername")->text()),
        EchoService::sent("login_cek", "vPass", control<LabeledEdit>(w, "lbePassword")->text())};
    const QList<EchoService::Received> got = m_echo->received();
    // The whole list is compared, so a changed byte fails the test, and so does an additional
    // recorded call, such as one started from inside the text.
    QVERIFY2(got == expected,
             qPrintable(
                 QStringLiteral("got:\n%1\nexpected:\n%2").arg(describe(got), describe(expected))));
    // A refused sign-in must not leave the database connection open.
    QVERIFY(!desk.dm().fd.connected());
}

void TestHostileInput::passwordFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    for (const auto& [name, value] : hostileValues()) {
        // The middle name stands for two fields filled with the same text, which gets past the
        // comparison of the two; the last one alone makes them differ. That gives 39 rows.
        for (const char* field : {"edPassLama", "edPassBaru1 and edPassBaru2", "edPassBaru2"}) {
            QTest::newRow(field + (": " + name)) << QString::fromLatin1(field) << value;
        }
    }
}

// Signs in normally, changes the password with hostile text in the dialog, then works out from
// what the fields held which box and which calls the desk's rules demand.
void TestHostileInput::passwordFields() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    DeskHarness desk;
    m_echo->configure(desk.folder);
    TfMain& w = desk.start();
    desk.signIn(echoOperator());
    QVERIFY2(w.state().LoginState == QLatin1String("LI"), qPrintable(desk.boxes.texts()));
    // The sign-in has left its own login_cek call in the record. It is cleared so that only the
    // calls of the password change are compared.
    m_echo->clear();
    desk.boxes.clear();

    // With 14 characters it meets the minimum of 8, so a refusal is never caused by this value's
    // length.
    const QString normalNew = QStringLiteral("Sandi-Normal-1");
    QString newPassword;
    QString confirmation;
    bool opened = false;
    // Set up before the click that opens the dialog, since the dialog has to be filled in while it
    // is open. The lambda writes to local variables by reference, and the code after the click
    // reads them.
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        opened = true;
        // The cast is not checked at run time: the dialog that opens must be a TfPassword.
        auto& d = static_cast<TfPassword&>(dialog);
        // All three fields first get values that would be accepted, then the hostile text replaces
        // only those under test.
        d.edPassLama->setText(QLatin1String(EchoService::kCurrentPassword));
        d.edPassBaru1->setText(normalNew);
        d.edPassBaru2->setText(normalNew);
        if (field == QLatin1String("edPassLama")) {
            paste(d.edPassLama, value);
        } else if (field == QLatin1String("edPassBaru2")) {
            paste(d.edPassBaru2, value);
        } else {
            paste(d.edPassBaru1, value);
            paste(d.edPassBaru2, value);
        }
        // Noted before the click on the save button, while the dialog and its fields surely still
        // exist.
        newPassword = d.edPassBaru1->text();
        confirmation = d.edPassBaru2->text();
        QTest::mouseClick(d.btnSimpan, Qt::LeftButton);
    });
    QTest::mouseClick(control<QToolButton>(w, "btnChangePassword"), Qt::LeftButton);
    // Without this check a dialog that never opened would leave both strings empty, and the checks
    // below would judge those.
    QVERIFY(opened);

    // The first call is expected in all cases and carries only the user name. The typed old
    // password is not among its parameters.
    QList<EchoService::Received> expected{
        EchoService::sent("user_cek_sandi", "var_nip", QLatin1String(EchoService::kUser))};
    QString box;
    // The branches follow the order of the desk's own checks: old password, equal new passwords,
    // length. Only the first rule broken gives a box.
    if (field == QLatin1String("edPassLama")) {
        box = QStringLiteral("Warning: Kata sandi lama tidak sesuai!");
    } else if (newPassword != confirmation) {
        // For instance, hostile text in edPassBaru2 alone faces the normal password in
        // edPassBaru1.
        box = QStringLiteral("Warning: Komfirmasi password baru tidak sama!");
    } else if (newPassword.size() < 8) {
        // The size counts UTF-16 units. The lone surrogates are 4 units and too short, while the
        // bidi text has exactly 8 (five letters and three invisible characters) and is saved.
        box = QStringLiteral("Warning: Password minimal 8 Karakter!");
    } else {
        box = QStringLiteral("Information: Kata sandi berhasil diubah, silahkan login kembali!");
        // Only here does the new password leave the desk, and it must arrive exactly as the field
        // held it.
        expected << EchoService::sent("user_ubah_sandi", "var_user",
                                      QLatin1String(EchoService::kUser))
                 << EchoService::sent("user_ubah_sandi", "var_sandi", newPassword);
    }
    QCOMPARE(desk.boxes.texts(), box);
    const QList<EchoService::Received> got = m_echo->received();
    QVERIFY2(got == expected,
             qPrintable(
                 QStringLiteral("got:\n%1\nexpected:\n%2").arg(describe(got), describe(expected))));
    // A saved change signs the operator out; otherwise the desk stays as it was.
    QCOMPARE(w.state().LoginState, QLatin1String(expected.size() > 1 ? "LO" : "LI"));
}

void TestHostileInput::connectionFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    for (const auto& [name, value] : hostileValues()) {
        for (const char* field : {"lbeIP", "lbePort"}) {
            QTest::newRow(field + (": " + name)) << QString::fromLatin1(field) << value;
        }
    }
}

// Presses the test button with one bad field and checks that nothing has changed: neither the
// dialog, nor the connection parameters in use, nor the configuration file.
void TestHostileInput::connectionFields() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    DeskHarness desk;
    TfMain& w = desk.window();
    w.session().ServerConnect();
    // The state before the dialog is kept for the comparison at the end.
    const QByteArray config = fileBytes(Provisioning::configurationFile());
    const QString server = desk.dm().fd.param(QStringLiteral("Server"));
    const QString port = desk.dm().fd.param(QStringLiteral("Port"));
    TfConnectionConfig dialog(w, &w);
    dialog.show();
    // The paste needs keyboard focus, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Both fields start with valid values, so only the pasted one can be at fault.
    dialog.lbeIP->setText(QStringLiteral("127.0.0.1"));
    dialog.lbePort->setText(QString::number(TestServer::port()));
    paste(field == QLatin1String("lbeIP") ? dialog.lbeIP : dialog.lbePort, value);
    // Read after the paste because the error box quotes what the field holds, which can be shorter
    // than the pasted text.
    const QString typedPort = dialog.lbePort->text();

    QTest::mouseClick(dialog.btTest, Qt::LeftButton);

    // None of the hostile texts is a host name or a port number.
    QString box;
    if (field == QLatin1String("lbeIP")) {
        box = QStringLiteral("Warning: Isikan alamat IP / nama domain yang valid!");
    } else if (typedPort.isEmpty()) {
        box = QStringLiteral("Warning: Isikan port yang valid!");
    } else {
        // Text that is not a number ends in a conversion error. Its message goes through the
        // desk's own box text function, so the test does not repeat that layout.
        box = QStringLiteral("Error: ") +
              ErrorReport::boxText(
                  QStringLiteral("'%1' is not a valid integer value").arg(typedPort));
    }
    QCOMPARE(desk.boxes.texts(), box);
    QVERIFY(dialog.isVisible());
    // The host is still empty, so the address did not get as far as this object.
    QCOMPARE(dialog.idcmpclnt1.host(), QString());
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Server")), server);
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), port);
    QCOMPARE(fileBytes(Provisioning::configurationFile()), config);
}

void TestHostileInput::longestTextsAgainstTheQueueService_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("box");
    QTest::newRow("lbeUsername") << "lbeUsername" << kLoginRefused;
    QTest::newRow("lbePassword") << "lbePassword" << kLoginRefused;
    // This text passes the desk's own checks, being long enough and the same in both fields. The
    // refusal therefore comes from the procedure, and its message is shown in the system error
    // box.
    QTest::newRow("edPassBaru1 and edPassBaru2")
        << "edPassBaru1 and edPassBaru2"
        << QStringLiteral(
               "Warning: TERJADI KESALAHAN SISTEM\r\rKeterangan : \r"
               "user_ubah_sandi: the password must be 1 to 255 characters");
}

void TestHostileInput::longestTextsAgainstTheQueueService() {
    // The longest text a field holds, against the real procedures: refused by their rules,
    // not by a failure of the call.
    QFETCH(QString, field);
    QFETCH(QString, box);
    const QString longest(100000, QLatin1Char('x'));
    DeskHarness desk;
    Operator op;
    op.tenant = QStringLiteral("RELLONG");
    op.user = QStringLiteral("rellong");
    // The operator is stored in the real tables and no echo service is configured, so the real
    // procedures judge the text.
    desk.seed(op);
    TfMain& w = desk.start();
    if (field.startsWith(QLatin1String("edPass"))) {
        desk.signIn(op);
        QVERIFY2(w.state().LoginState == QLatin1String("LI"), qPrintable(desk.boxes.texts()));
        desk.boxes.clear();
        DeskHarness::whenDialogOpens([&](QWidget& dialog) {
            auto& d = static_cast<TfPassword&>(dialog);
            // The old password is right, so the desk goes on to send the new one instead of
            // stopping at its first check.
            d.edPassLama->setText(op.password);
            paste(d.edPassBaru1, longest);
            paste(d.edPassBaru2, longest);
            QTest::mouseClick(d.btnSimpan, Qt::LeftButton);
        });
        QTest::mouseClick(control<QToolButton>(w, "btnChangePassword"), Qt::LeftButton);
    } else {
        // Both fields get the right values before one is overwritten, so the longest text is the
        // only reason for the refusal.
        control<LabeledEdit>(w, "lbeUsername")->setText(op.user);
        control<LabeledEdit>(w, "lbePassword")->setText(op.password);
        paste(field == QLatin1String("lbeUsername") ? control<LabeledEdit>(w, "lbeUsername")
                                                    : control<LabeledEdit>(w, "lbePassword"),
              longest);
        QTest::mouseClick(control<QPushButton>(w, "btLogin"), Qt::LeftButton);
    }
    QCOMPARE(desk.boxes.count(), 1);
    QCOMPARE(desk.boxes.texts(), box);
}

// Gives the server of the wanted kind and starts it on the first call. A server that failed to
// start is kept and returned too, so the caller has to check started().
PrivateServer& TestHostileInput::hostileServer(bool skipHandshake) {
    // A reference to the member itself, so that the server made below is kept for later rows.
    std::unique_ptr<PrivateServer>& server = skipHandshake ? m_ignoring : m_switching;
    if (!server) {
        QStringList options;
        if (skipHandshake) {
            // The first option makes the server ignore the character set the client asks for and
            // use its own default, here gbk.
            options << QStringLiteral("--skip-character-set-client-handshake")
                    << QStringLiteral("--character-set-server=gbk")
                    << QStringLiteral("--collation-server=gbk_chinese_ci");
        }
        server = std::make_unique<PrivateServer>(options);
    }
    return *server;
}

// The echo services on these servers live only within one row of hostileServers(), so none is left
// when the servers end.
void TestHostileInput::cleanupTestCase() {
    m_switching.reset();
    m_ignoring.reset();
}

void TestHostileInput::hostileServers_data() {
    // How the server treats the session: set after the handshake, so the client library
    // still believes in utf8mb4 with backslash escapes.
    QTest::addColumn<bool>("skipHandshake");
    // Holds a whole statement for the init_connect servers, but only the name of a character set
    // for those that ignore the handshake.
    QTest::addColumn<QString>("setting");
    // What the probe must read: the session's client character set, then 1 if NO_BACKSLASH_ESCAPES
    // is in its sql_mode and 0 if not. "gbk 0" is a gbk session with normal backslash escapes.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("value");
    const QList<std::tuple<const char*, bool, QString, QString>> servers{
        {"init_connect SET NAMES gbk", false,
         QStringLiteral("SET GLOBAL init_connect = 'SET NAMES gbk'"), QStringLiteral("gbk 0")},
        {"init_connect NO_BACKSLASH_ESCAPES", false,
         QStringLiteral("SET GLOBAL init_connect = "
                        "'SET SESSION sql_mode = CONCAT(@@sql_mode, \\',NO_BACKSLASH_ESCAPES\\')'"),
         QStringLiteral("utf8mb4 1")},
        {"no handshake, gbk", true, QStringLiteral("gbk"), QStringLiteral("gbk 0")},
        {"no handshake, big5", true, QStringLiteral("big5"), QStringLiteral("big5 0")},
        {"no handshake, sjis", true, QStringLiteral("sjis"), QStringLiteral("sjis 0")},
    };
    // Five settings with 13 texts each make 65 rows, on no more than two servers.
    for (const auto& [server, skip, setting, expected] : servers) {
        for (const auto& [name, value] : hostileValues()) {
            QTest::addRow("%s: %s", server, name.constData())
                << skip << setting << expected << value;
        }
    }
}

void TestHostileInput::hostileServers() {
    // A server that changes the session's character set or quoting mode after the
    // handshake: the typed text still arrives byte for byte as one value, and nothing of
    // it runs as SQL (the sign-in is refused by the procedure, not failed by the server).
    QFETCH(bool, skipHandshake);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QFETCH(QString, value);
    PrivateServer& server = hostileServer(skipHandshake);
    QVERIFY2(server.started(), qPrintable(server.log()));
    // The servers are shared between rows, so each row sets its globals again and replaces those
    // of the row before. They count only for sessions opened later, so this comes before the probe
    // and the desk connect.
    if (skipHandshake) {
        server.root().exec(QStringLiteral("SET GLOBAL character_set_client = %1, "
                                          "character_set_connection = %1, "
                                          "character_set_results = %1")
                               .arg(setting));
    } else {
        server.root().exec(setting);
    }
    // m_echo belongs to the shared test server, so the row needs an echo service on the private
    // one.
    EchoService echo(server.root());
    echo.clear();

    DeskHarness desk;
    echo.configure(desk.folder, server.port());
    // The desk account's sessions really are hostile.
    {
        // The probe signs in with the echo service's account and not as root, because init_connect
        // is skipped for accounts with administrative rights. If the setting had no effect, the
        // row fails here and does not pass untested. The block ends the probe before the desk
        // starts.
        Tdm probe;
        probe.fd.setParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        probe.fd.setParam(QStringLiteral("Port"), QString::number(server.port()));
        probe.fd.setParam(QStringLiteral("User_Name"), EchoService::account());
        probe.fd.setParam(QStringLiteral("Password"), EchoService::accountPassword());
        probe.zq1.setSql(
            QStringLiteral("SELECT CONCAT(@@character_set_client, ' ', "
                           "@@sql_mode LIKE '%NO_BACKSLASH_ESCAPES%') AS session"));
        probe.zq1.open();
        QCOMPARE(probe.zq1.fieldText(QStringLiteral("session")), expected);
    }
    TfMain& w = desk.start();
    // Both fields are hostile at once, so two parameters of one call are tried together.
    control<LabeledEdit>(w, "lbeUsername")->setText(value);
    control<LabeledEdit>(w, "lbePassword")->setText(value);
    QTest::mouseClick(control<QPushButton>(w, "btLogin"), Qt::LeftButton);

    // This box means that login_cek ran and said no. An SQL error caused by the text would have
    // given another one.
    QCOMPARE(desk.boxes.texts(), kLoginRefused);
    const QList<EchoService::Received> expectedCalls{
        EchoService::sent("login_cek", "vLevel", QStringLiteral("admin_loket")),
        EchoService::sent("login_cek", "vUser", control<LabeledEdit>(w, "lbeUsername")->text()),
        EchoService::sent("login_cek", "vPass", control<LabeledEdit>(w, "lbePassword")->text())};
    const QList<EchoService::Received> got = echo.received();
    // Equal lists show that the changed session neither altered the text on its way nor split it
    // into more than one value.
    QVERIFY2(
        got == expectedCalls,
        qPrintable(
            QStringLiteral("got:\n%1\nexpected:\n%2").arg(describe(got), describe(expectedCalls))));
}

// The widgets and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
