// SPDX-License-Identifier: GPL-3.0-or-later
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "DialogSupport.h"
#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfConnectionConfig.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/MessageBox.h"
#include "settings/Provisioning.h"
#include "support/DeskHarness.h"
#include "support/NetNamespace.h"

using DialogSupport::closedPort;
using DialogSupport::fileBytes;

namespace {

// A run of the test button that passes its checks shows kFound once the probe is answered.
// kConnected follows only when the trial connection also succeeds, so a lone kFound means that the
// trial failed.
const QString kFound = QStringLiteral("Server ditemukan, akan dilakukan percobaan koneksi!");
const QString kConnected = QStringLiteral("Koneksi ke server berhasil, data akan diupdate!");

// The dialog as start-up opens it: on the main window, after the configuration was read,
// with the two fields filled in.
struct ConfigDialog {
    // The window member is declared before the dialog, so it is already bound when the dialog
    // takes it as both reference and parent. The harness must outlive this struct, because the
    // window belongs to it. ServerConnect() runs before the fields are filled, so the typed pair
    // can differ from the one read from the file.
    explicit ConfigDialog(DeskHarness& desk, const QString& host, const QString& port)
        : window(desk.window()), dialog(window, &window) {
        window.session().ServerConnect();
        dialog.lbeIP->setText(host);
        dialog.lbePort->setText(port);
        dialog.show();
    }
    TfMain& window;
    TfConnectionConfig dialog;
};

// The path is asked for again on each call and not kept, so a test that changes the working folder
// also checks that the answer does not follow it.
QString configPath() {
    return Provisioning::configurationFile();
}

}  // namespace

// The connection settings dialog: its layout and port field, the checks of the test button
// in their order, the probe, the trial connection and the saving of the pair.
class TestConnectionConfig : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void portFieldTakesDigitsOnly();
    void isValidHost_data();
    void isValidHost();
    void firstFailingCheckWarns_data();
    void firstFailingCheckWarns();
    void portOutsideWholeNumbersReachesErrorReport();
    void noEchoMeansServerNotFound();
    void acceptedPortIsSavedAsTyped_data();
    void acceptedPortIsSavedAsTyped();
    void trialConnection_data();
    void trialConnection();
    void saveKeepsTheRestOfTheFile();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void escapeDoesNotClose();
    void openingShowsTheConfiguredPortAndLeavesNothing();
};

// Positions and sizes are compared as exact pixels. Equal minimum and maximum sizes mean that the
// operator cannot resize the dialog, so the fixed geometry below holds for as long as it is open.
void TestConnectionConfig::layout() {
    DeskHarness desk;
    ConfigDialog c(desk, QString(), QString());
    TfConnectionConfig& d = c.dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.size(), QSize(233, 181));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.lbeIP->geometry(), QRect(16, 40, 200, 23));
    QCOMPARE(d.lbeIP->label()->text(), QStringLiteral("Alamat IP  / nama domain"));
    QCOMPARE(d.lbePort->geometry(), QRect(16, 88, 49, 23));
    QCOMPARE(d.lbePort->label()->text(), QStringLiteral("Nomor Port"));
    QCOMPARE(d.lbePort->maxLength(), 5);
    for (LabeledEdit* edit : {d.lbeIP, d.lbePort}) {
        const QLabel* label = edit->label();
        QVERIFY(label->isVisible());
        QCOMPARE(label->x(), edit->x());
        // QRect::bottom() is the last row inside the rectangle, so the strict comparison lets
        // label and field touch but not overlap. For the address field at y = 40 the label may
        // reach row 39 at most.
        QVERIFY2(label->geometry().bottom() < edit->y(), "the label stands above its field");
    }
    QCOMPARE(d.btTest->geometry(), QRect(16, 128, 113, 25));
    QCOMPARE(d.btTest->text(), QStringLiteral("Test Koneksi !"));
    QVERIFY(!d.btTest->icon().isNull());
}

void TestConnectionConfig::portFieldTakesDigitsOnly() {
    DeskHarness desk;
    ConfigDialog c(desk, QString(), QString());
    LabeledEdit* port = c.dialog.lbePort;
    QVERIFY(QTest::qWaitForWindowExposed(&c.dialog));
    port->setFocus();

    // Only the digits of the typed text get through: 3, 3, 0 and 6 stay, while the letters, the
    // blank, the minus and the point are dropped.
    QTest::keyClicks(port, QStringLiteral("3a3 -0.6x"));
    QCOMPARE(port->text(), QStringLiteral("3306"));
    // Editing keys still work; the length stops at five.
    QTest::keyClick(port, Qt::Key_Backspace);
    QCOMPARE(port->text(), QStringLiteral("330"));
    // The field holds 330, so of the four typed digits 6 and 1 fit and 2 and 3 are lost at the
    // limit of five.
    QTest::keyClicks(port, QStringLiteral("6123"));
    QCOMPARE(port->text(), QStringLiteral("33061"));

    // Pasting is not filtered.
    port->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("33a6"));
    // The pasted text has four characters, so the length limit plays no part and the letter
    // arrives unchanged. The check of the test button therefore has to cope with text that is not
    // a number.
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(port->text(), QStringLiteral("33a6"));
    QCOMPARE(desk.boxes.count(), 0);
}

void TestConnectionConfig::isValidHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");
    // Three labels of 63 characters with their dots take 3 * 64 = 192 characters. A last label of
    // 61 gives 253, the longest accepted name, and one of 62 gives 254. That last label is itself
    // shorter than 63, so only the total length can refuse the name.
    const QString l63(63, QLatin1Char('a'));
    const QLatin1Char dot('.');
    QTest::newRow("localhost") << "localhost" << true;
    QTest::newRow("IPv4") << "10.0.0.5" << true;
    QTest::newRow("IPv4 edges") << "0.255.0.255" << true;
    QTest::newRow("domain") << "db.example.org" << true;
    QTest::newRow("hyphen and digits") << "db-01.kantor2.go.id" << true;
    QTest::newRow("253 characters")
        << l63 + dot + l63 + dot + l63 + dot + QString(61, QLatin1Char('d')) << true;
    QTest::newRow("254 characters")
        << l63 + dot + l63 + dot + l63 + dot + QString(62, QLatin1Char('d')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading blank") << " 10.0.0.5" << false;
    QTest::newRow("trailing blank") << "10.0.0.5 " << false;
    QTest::newRow("number above 255") << "256.1.1.1" << false;
    // Labels made of digits are fine within a name, yet a text of nothing but numbers and dots has
    // to be a full address of four numbers. This row and the next one miss that count by one on
    // either side.
    QTest::newRow("three numbers") << "1.2.3" << false;
    QTest::newRow("five numbers") << "1.2.3.4.5" << false;
    QTest::newRow("trailing dot on an address") << "1.2.3.4." << false;
    QTest::newRow("empty label") << "a..b" << false;
    QTest::newRow("underscore") << "bad_host" << false;
    QTest::newRow("inner blank") << "x y" << false;
    // In many regular expression dialects a closing $ also matches just before a final line break.
    // These two rows hold the check to the whole string, for an address and for a name.
    QTest::newRow("trailing line break on an address") << "10.0.0.5\n" << false;
    QTest::newRow("trailing line break on a name") << "localhost\n" << false;
}

// The check is static and needs neither a desk nor a dialog, so these rows run without the
// harness.
void TestConnectionConfig::isValidHost() {
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(TfConnectionConfig::isValidHost(host), valid);
}

// Some rows break more than one rule, and the expected text then shows which check runs first. A
// leading blank with port 0 must give the host warning, so the host is checked before the port.
void TestConnectionConfig::firstFailingCheckWarns_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("warning");
    const QString badHost = QStringLiteral("Isikan alamat IP / nama domain yang valid!");
    const QString noPort = QStringLiteral("Isikan port yang valid!");
    const QString range = QStringLiteral("Isikan port yang valid, angka valid = 1 s/d 65535 !");
    auto row = [](const char* tag, const QString& host, const QString& port, const QString& text) {
        QTest::newRow(tag) << host << port << text;
    };
    row("empty host, empty port", "", "", badHost);
    row("leading blank, bad port", " 10.0.0.5", "0", badHost);
    row("trailing blank", "10.0.0.5 ", "3306", badHost);
    row("256.1.1.1", "256.1.1.1", "3306", badHost);
    row("a..b", "a..b", "3306", badHost);
    row("trailing line break", "127.0.0.1\n", "3306", badHost);
    // An empty port has a warning of its own, apart from the one for numbers out of range. 0 and
    // 65536 are the nearest values outside the accepted 1 to 65535.
    row("empty port", "localhost", "", noPort);
    row("port 0", "127.0.0.1", "0", range);
    row("port 65536", "127.0.0.1", "65536", range);
    row("port 99999", "db.example.org", "99999", range);
}

void TestConnectionConfig::firstFailingCheckWarns() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, warning);
    DeskHarness desk;
    // The bytes are read before the dialog is built, so the comparison at the end covers its
    // opening as well as the click.
    const QByteArray config = fileBytes(configPath());
    ConfigDialog c(desk, host, port);
    const QString serverBefore = desk.dm().fd.param(QStringLiteral("Server"));
    // The status starts at 1 because a failed probe sets it to 0. Were it 0 already, an unwanted
    // probe could go unnoticed here.
    c.window.setServerStatus(1);
    // This confirms that the field kept the host exactly, with its blanks or line break. Otherwise
    // the row would test a different text from the one it names.
    QCOMPARE(c.dialog.lbeIP->text(), host);

    c.dialog.btTestClick();

    // The texts of all boxes are compared as one string, so a second box would fail this check
    // too. The prefix gives the kind of the box.
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: ") + warning);
    QVERIFY(c.dialog.isVisible());
    // Nothing probed, tried or saved.
    QCOMPARE(c.dialog.idcmpclnt1.host(), QString());
    QCOMPARE(c.window.state().ServerStatus, 1);
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Server")), serverBefore);
    QCOMPARE(fileBytes(configPath()), config);
}

void TestConnectionConfig::portOutsideWholeNumbersReachesErrorReport() {
    DeskHarness desk;
    const QByteArray config = fileBytes(configPath());
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), QString());
    QVERIFY(QTest::qWaitForWindowExposed(&c.dialog));
    // Typed letters are filtered out, so the clipboard is the way for an operator to get a port
    // that is no number into the field.
    QGuiApplication::clipboard()->setText(QStringLiteral("33a6"));
    c.dialog.lbePort->setFocus();
    QTest::keyClick(c.dialog.lbePort, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(c.dialog.lbePort->text(), QStringLiteral("33a6"));

    // A real mouse click goes through Qt's event delivery and the button's signal, unlike the
    // direct btTestClick() of the neighbouring tests. The failed conversion must come out of that
    // path as a single error box with the program's title, and before any probe.
    QTest::mouseClick(c.dialog.btTest, Qt::LeftButton);

    QCOMPARE(desk.boxes.count(), 1);
    const MessageBox::Shown& box = desk.boxes.boxes.first();
    QCOMPARE(box.kind, MessageBox::Kind::Error);
    QCOMPARE(box.text, QStringLiteral("'33a6' is not a valid integer value."));
    QCOMPARE(box.title, MessageBox::programTitle());
    QVERIFY(c.dialog.isVisible());
    QCOMPARE(c.dialog.idcmpclnt1.host(), QString());
    QCOMPARE(fileBytes(configPath()), config);
}

void TestConnectionConfig::noEchoMeansServerNotFound() {
    if (!NetNamespace::inside()) {
        NetNamespace::rerun({.answerEcho = false});
        return;
    }
    DeskHarness desk;
    const QByteArray config = fileBytes(configPath());
    // Host and port both pass the field checks, so the unanswered probe is what stops the click.
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), QStringLiteral("3307"));
    c.window.setServerStatus(1);

    c.dialog.btTestClick();

    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: Server database tidak ditemukan!"));
    QCOMPARE(c.window.state().ServerStatus, 0);
    // The dialog's own client probed; the main window's was left alone.
    QCOMPARE(c.dialog.idcmpclnt1.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(c.window.probeClient().host(), QString());
    QVERIFY(c.dialog.isVisible());
    // The connection still has the port from the configuration and not the typed 3307, so the
    // typed pair is handed over only after a successful probe.
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), QString::number(TestServer::port()));
    QCOMPARE(fileBytes(configPath()), config);
}

void TestConnectionConfig::acceptedPortIsSavedAsTyped_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("1") << "1";
    QTest::newRow("65535") << "65535";
    // As a number this is 3306 and within the range, but the text is what gets stored. The
    // connection parameter, the file and the window's state must all keep the leading zero.
    QTest::newRow("leading zero") << "03306";
}

void TestConnectionConfig::acceptedPortIsSavedAsTyped() {
    QFETCH(QString, port);
    DeskHarness desk;
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), port);

    c.dialog.btTestClick();

    // Whether something answers on these ports is not this test's concern; no warning.
    QVERIFY2(!desk.boxes.boxes.isEmpty(), "no box");
    QCOMPARE(desk.boxes.boxes.first().text, kFound);
    for (const auto& box : desk.boxes.boxes) {
        QVERIFY2(box.kind == MessageBox::Kind::Information, qPrintable(desk.boxes.texts()));
    }
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), port);
    // The line breaks on both sides pin the whole line. For port 1, a plain search for port=1
    // would also be satisfied by a line such as port=13306.
    QVERIFY2(fileBytes(configPath()).contains("\nport=" + port.toUtf8() + '\n'),
             fileBytes(configPath()).constData());
    QCOMPARE(c.window.state().iniPort, port);
    QVERIFY(!c.dialog.isVisible());
}

void TestConnectionConfig::trialConnection_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("test server") << true;
    QTest::newRow("closed port") << false;
}

void TestConnectionConfig::trialConnection() {
    QFETCH(bool, listening);
    DeskHarness desk;
    // The file names the other port, so only the typed pair can give the outcome.
    const int closed = closedPort();
    QVERIFY(closed > 0);
    // The two ports change places between the rows. With a listening typed port the file names the
    // closed one, and the other way round, so a trial that used the file's port would give the
    // wrong boxes in both rows.
    const QString other = QString::number(listening ? closed : TestServer::port());
    const QString typed = QString::number(listening ? TestServer::port() : closed);
    // The file has to be written before the ConfigDialog is built, because its constructor reads
    // the configuration. User, password and database are valid in both rows, which leaves the port
    // to decide the trial.
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", other},
                             {"user", TestServer::deskUser()},
                             {"password", TestServer::deskPassword()},
                             {"database", TestServer::database()}},
                            "60000");
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), typed);

    c.dialog.btTestClick();

    QString expected = QStringLiteral("Information: ") + kFound;
    // A failed trial adds no box of its own, so the closed port leaves only the message of the
    // successful probe.
    if (listening) {
        expected += QStringLiteral("\nInformation: ") + kConnected;
    }
    QCOMPARE(desk.boxes.texts(), expected);
    // The status is 1 in both rows, so a failed trial connection does not reset it as a failed
    // probe does.
    QCOMPARE(c.window.state().ServerStatus, 1);
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
    QCOMPARE(desk.dm().fd.param(QStringLiteral("Port")), typed);
    // Saved whatever the outcome of the trial.
    QCOMPARE(c.window.state().iniPort, typed);
    // Reading the configuration again replaces the state in memory with what is on disk. If the
    // port had been changed in memory only, this call would bring back the file's old one.
    c.window.session().ServerConnect();
    QCOMPARE(c.window.state().iniPort, typed);
    QVERIFY(!c.dialog.isVisible());
}

void TestConnectionConfig::saveKeepsTheRestOfTheFile() {
    DeskHarness desk;
    // The content holds what a careless rewrite would damage: an earlier section with the same two
    // keys, comments, blank lines, CRLF line ends, and other keys between server and port. The
    // account is valid, so the trial can succeed once the pair is replaced.
    const QByteArray before =
        "; counter desk\r\n"
        "[backup]\r\n"
        "server=10.1.1.1\r\n"
        "port=3399\r\n"
        "\r\n"
        "[connections]\r\n"
        "server=10.9.9.9\r\n"
        "user=" +
        TestServer::deskUser().toUtf8() +
        "\r\n"
        "password=" +
        TestServer::deskPassword().toUtf8() +
        "\r\n"
        "  ; the port follows\r\n"
        "port=3307\r\n"
        "database=" +
        TestServer::database().toUtf8() +
        "\r\n"
        "\r\n"
        "[queue]\r\n"
        "interval=60000\r\n";
    {
        // The inner block closes the file, and so flushes it, before the dialog reads the
        // configuration.
        QFile f(configPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(before);
    }
    // A configuration in the working folder too: the install folder's is the one saved.
    QTemporaryDir working;
    QVERIFY(QDir(working.path()).mkpath(QStringLiteral("config")));
    const QString workingConfig = working.filePath(QStringLiteral("config/configuration.ini"));
    {
        QFile f(workingConfig);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[connections]\nserver=10.2.2.2\nport=3308\n");
    }
    // From here a relative config/configuration.ini would lead to the second file, so a save that
    // depended on the working folder would change that one and fail the last file comparison.
    QDir::setCurrent(working.path());
    const QString port = QString::number(TestServer::port());
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), port);

    c.dialog.btTestClick();

    QCOMPARE(desk.boxes.texts(), QStringLiteral("Information: ") + kFound +
                                     QStringLiteral("\nInformation: ") + kConnected);
    QByteArray expected = before;
    expected.replace("server=10.9.9.9\r\n", "server=127.0.0.1\r\n");
    expected.replace("port=3307\r\n", "port=" + port.toUtf8() + "\r\n");
    QCOMPARE(fileBytes(configPath()), expected);
    QCOMPARE(fileBytes(workingConfig), QByteArray("[connections]\nserver=10.2.2.2\nport=3308\n"));
    QCOMPARE(c.window.state().iniServerName, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.window.state().iniPort, port);
    QVERIFY(!c.dialog.isVisible());
}

void TestConnectionConfig::failedSaveIsReported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // The reason is the system's own text and is compared only where it is given. Rows with an
    // empty reason merely require that some reason is shown.
    QTest::newRow("folder missing") << "missing"
                                    << "No such file or directory";
    QTest::newRow("folder is a regular file") << "file"
                                              << "Not a directory";
    // chattr +i holds against root as well: nothing in the folder can be created or renamed.
    QTest::newRow("folder immutable") << "immutable folder"
                                      << "";
    // The flag on the file itself refuses writing in place and also renaming another file over it,
    // so the save fails whichever way it stores the content.
    QTest::newRow("file immutable") << "immutable file"
                                    << "";
}

void TestConnectionConfig::failedSaveIsReported() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    DeskHarness desk;
    desk.window();  // its creation provisions the folder
    const QString folder = desk.folder.file(QStringLiteral("config"));
    const QByteArray before = fileBytes(configPath());
    QString immutable;
    if (how == QLatin1String("missing")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (how == QLatin1String("file")) {
        // A regular file takes the place of the folder, so the configuration path runs through
        // something that is not a directory.
        QVERIFY(QDir(folder).removeRecursively());
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        immutable = how == QLatin1String("immutable folder") ? folder : configPath();
        // Setting the flag needs privileges and a file system that supports it. Where either is
        // lacking the row is skipped, since the save would simply succeed.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), immutable}) != 0) {
            QSKIP("chattr +i does not work here");
        }
    }
    // The guard is created after the desk and therefore runs before the desk is torn down, also
    // when a failed check returns early. Left immutable, the file or folder could not be deleted.
    auto release = qScopeGuard([&] {
        if (!immutable.isEmpty()) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), immutable});
        }
    });
    const QString port = QString::number(TestServer::port());
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), port);
    const QString oldHost = c.window.state().iniServerName;
    const QString oldPort = c.window.state().iniPort;

    c.dialog.btTestClick();

    // The boxes of the trial come first (with the configuration gone, the account is
    // unknown and the trial fails); the failed save is told right after them.
    const bool configReadable = !immutable.isEmpty();
    // Three boxes are probe, trial and failed save. Without a readable configuration the trial's
    // box is missing and two remain.
    QCOMPARE(desk.boxes.count(), configReadable ? 3 : 2);
    QCOMPARE(desk.boxes.boxes.at(0).text, kFound);
    if (configReadable) {
        QCOMPARE(desk.boxes.boxes.at(1).text, kConnected);
    }
    const MessageBox::Shown& box = desk.boxes.boxes.last();
    QCOMPARE(box.kind, MessageBox::Kind::Warning);
    const QString lead = QStringLiteral("Pengaturan koneksi gagal disimpan ke file ") +
                         configPath() + QStringLiteral("!\r\rPesan : \r");
    QVERIFY2(box.text.startsWith(lead), qPrintable(box.text));
    // The system's reason follows the file's name.
    const QString message = box.text.mid(lead.size());
    QVERIFY2(message.contains(configPath() + QStringLiteral(": ")), qPrintable(message));
    // The part after the last colon and blank is the system's reason. A message ending in
    // "configuration.ini: Not a directory" yields "Not a directory".
    const QString systemReason = message.section(QStringLiteral(": "), -1);
    QVERIFY2(!systemReason.trimmed().isEmpty(), qPrintable(message));
    if (!reason.isEmpty()) {
        QVERIFY2(systemReason.contains(reason), qPrintable(message));
    }
    // Nothing stored, nothing taken over; the dialog closes all the same.
    QCOMPARE(c.window.state().iniServerName, oldHost);
    QCOMPARE(c.window.state().iniPort, oldPort);
    if (configReadable) {
        QCOMPARE(fileBytes(configPath()), before);
    }
    QVERIFY(!c.dialog.isVisible());
}

void TestConnectionConfig::escapeDoesNotClose() {
    DeskHarness desk;
    ConfigDialog c(desk, QStringLiteral("127.0.0.1"), QStringLiteral("3306"));
    QVERIFY(QTest::qWaitForWindowExposed(&c.dialog));
    for (QWidget* target :
         {static_cast<QWidget*>(c.dialog.lbeIP), static_cast<QWidget*>(c.dialog.lbePort),
          static_cast<QWidget*>(c.dialog.btTest)}) {
        // QDialog closes on Esc by default, and a key that a child widget ignores travels up to
        // its parent. Each widget gets the key in turn, because each could handle it differently.
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY2(c.dialog.isVisible(), qPrintable(target->objectName()));
    }
    QCOMPARE(c.dialog.result(), 0);
    QCOMPARE(desk.boxes.count(), 0);
}

void TestConnectionConfig::openingShowsTheConfiguredPortAndLeavesNothing() {
    if (!NetNamespace::inside()) {
        NetNamespace::rerun({.answerEcho = false});
        return;
    }
    DeskHarness desk;
    // Six digits are more than typing allows, so the field can hold this port only because the
    // dialog put it there. It is also out of range, which makes the test button warn and leave the
    // dialog open.
    desk.folder.writeConfig({{"server", "127.0.0.1"}, {"port", "330600"}}, "60000");
    TfMain& w = desk.window();
    QStringList shown;
    QStringList afterEditing;
    for (int opening = 0; opening < 3; ++opening) {
        // The handler is registered before FormShow(), which opens the dialog after the unanswered
        // probe. It is set anew for each of the three openings.
        DeskHarness::whenDialogOpens([&](QWidget& dialog) {
            auto& config = static_cast<TfConnectionConfig&>(dialog);
            LabeledEdit* port = config.lbePort;
            shown << port->text();
            QTest::mouseClick(config.btTest, Qt::LeftButton);
            // The operator can shorten it, never make it longer than five again.
            port->setFocus();
            // The cursor goes to the end without a selection, so Backspace removes one digit and
            // 330600 becomes 33060. The field is then at its limit of five and both sevens are
            // refused.
            port->end(false);
            QTest::keyClick(port, Qt::Key_Backspace);
            QTest::keyClicks(port, QStringLiteral("77"));
            afterEditing << port->text();
        });
        w.FormShow();
        // Deferred deletions normally wait for the event loop. Sending them by hand makes the
        // count below show real leftovers and not dialogs that are merely waiting to be freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only what the opening made was freed; nothing piles up.
        QCOMPARE(w.findChildren<TfConnectionConfig*>().size(), 0);
        QVERIFY(!w.dialogs().fConnectionConfig);
    }
    // Each opening starts from the configured port again, so the shortened text of the round
    // before was not carried over.
    QCOMPARE(shown, QStringList(3, QStringLiteral("330600")));
    QCOMPARE(afterEditing, QStringList(3, QStringLiteral("33060")));
    const QString range = QStringLiteral("Isikan port yang valid, angka valid = 1 s/d 65535 !");
    QStringList expected;
    for (int opening = 0; opening < 3; ++opening) {
        expected << QStringLiteral(
                        "Error: Tidak dapat terhubung ke server, silahkan lakukan pengaturan!")
                 << QStringLiteral("Warning: ") + range;
    }
    QCOMPARE(desk.boxes.texts(), expected.join(QLatin1Char('\n')));
    QCOMPARE(fileBytes(configPath()).count("330600"), 1);
}

QTEST_MAIN(TestConnectionConfig)
#include "tst_connectionconfig.moc"
