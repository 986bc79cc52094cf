// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "RogueServer.h"
#include "desk/TfMain.h"
#include "platform/widgets/LabeledEdit.h"
#include "support/DeskHarness.h"
#include "support/WindowControl.h"

// Settings the desk must not use, and the administrator's settings that an operator cannot
// undo: a server posing as the office's (the rogue server on loopback takes any login) learns
// nothing when the settings say so.
namespace {

const QString kPingError = QStringLiteral("Error saat ping: ");

// A configuration that points at the rogue server with a desk account.
QMap<QString, QString> rogueConfig(const RogueServer& rogue) {
    return {{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), QString::number(rogue.port())},
            {QStringLiteral("user"), QStringLiteral("adminloket")},
            {QStringLiteral("password"), QStringLiteral("desk-pw")},
            {QStringLiteral("database"), QStringLiteral("antrian")},
            {QStringLiteral("tls"), QStringLiteral("off")}};
}

void writeSecurityFile(const OfflineDesk& desk, const QByteArray& connections, mode_t mode) {
    const QString folder = desk.folder.file(QStringLiteral("security"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QFile f(folder + QStringLiteral("/security.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[connections]\n" + connections);
    f.close();
    ::chmod(QFile::encodeName(f.fileName()).constData(), mode);
}

void signIn(TfMain& w) {
    control<LabeledEdit>(w, "lbeUsername")->setText(QStringLiteral("petugas1"));
    control<LabeledEdit>(w, "lbePassword")->setText(QStringLiteral("Rahasia-01"));
    w.btLoginClick();
}

}  // namespace

class TestSettingsTrust : public QObject {
    Q_OBJECT

private slots:
    void unusableConfigurationIsReportedBeforeAnyProbe_data();
    void unusableConfigurationIsReportedBeforeAnyProbe();
    void administratorsTlsWinsOverTheOperators();
    void refusedSecurityFileStopsEveryConnection();
};

void TestSettingsTrust::unusableConfigurationIsReportedBeforeAnyProbe_data() {
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("settingsDialog");
    QTest::newRow("a link") << "link"
                            << "cannot be read: it is a symbolic link" << false;
    QTest::newRow("no server") << "no-server"
                               << "No database server is set in" << true;
}

// The settings are refused with the file and the reason; nothing is probed and nothing is sent
// to a server (the empty host would be this computer's, without TLS).
void TestSettingsTrust::unusableConfigurationIsReportedBeforeAnyProbe() {
    QFETCH(QString, plant);
    QFETCH(QString, reason);
    QFETCH(bool, settingsDialog);
    RogueServer rogue(QByteArray("/etc/hostname"));
    OfflineDesk desk;
    const QString config = desk.folder.file(QStringLiteral("config/configuration.ini"));
    desk.folder.writeConfig(rogueConfig(rogue), QStringLiteral("60000"));
    if (plant == "link") {
        const QString real = desk.folder.file(QStringLiteral("real.ini"));
        QVERIFY(QFile::rename(config, real));
        QVERIFY(QFile::link(real, config));
    } else {
        auto settings = rogueConfig(rogue);
        settings.remove(QStringLiteral("server"));
        desk.folder.writeConfig(settings, QStringLiteral("60000"));
    }
    bool dialogOpened = false;
    DeskHarness::whenDialogOpens([&](QWidget&) { dialogOpened = true; });
    TfMain& w = desk.start();

    QVERIFY2(desk.boxes.count() >= 1, "no box");
    const QString first = desk.boxes.boxes.at(0).text;
    QCOMPARE(desk.boxes.boxes.at(0).kind, MessageBox::Kind::Error);
    QVERIFY2(first.contains(config) && first.contains(reason), qPrintable(desk.boxes.texts()));
    QVERIFY2(!desk.boxes.texts().contains(kPingError), qPrintable(desk.boxes.texts()));
    QCOMPARE(dialogOpened, settingsDialog);

    desk.boxes.clear();
    signIn(w);
    QVERIFY2(desk.boxes.texts().contains(config), qPrintable(desk.boxes.texts()));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    QCOMPARE(rogue.clientCapabilities(), 0u);
    QVERIFY(rogue.query().isEmpty());
}

// The operators' file says tls=off; the administrator's pins a certificate. The rogue server,
// which offers no TLS, gets no login. Without the administrator's file it gets the sign-in.
void TestSettingsTrust::administratorsTlsWinsOverTheOperators() {
    for (const bool administrator : {false, true}) {
        RogueServer rogue(QByteArray("/etc/hostname"));
        OfflineDesk desk;
        desk.folder.writeConfig(rogueConfig(rogue), QStringLiteral("60000"));
        if (administrator) {
            writeSecurityFile(
                desk,
                "tls_fingerprint=00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33\n",
                0644);
        }
        signIn(desk.window());
        QCOMPARE(desk.window().state().LoginState, QStringLiteral("LO"));
        QCOMPARE(rogue.query().contains("login_cek"), !administrator);
        QCOMPARE(rogue.clientCapabilities() != 0, !administrator);
    }
}

// A security file an operator could have changed is not used, and nothing connects until the
// administrator mends it.
void TestSettingsTrust::refusedSecurityFileStopsEveryConnection() {
    RogueServer rogue(QByteArray("/etc/hostname"));
    OfflineDesk desk;
    desk.folder.writeConfig(rogueConfig(rogue), QStringLiteral("60000"));
    writeSecurityFile(desk, "tls=off\n", 0664);
    desk.start();
    const QString security = desk.folder.file(QStringLiteral("security/security.ini"));
    QVERIFY2(desk.boxes.count() >= 1 && desk.boxes.boxes.at(0).text.contains(security) &&
                 desk.boxes.boxes.at(0).text.contains(QStringLiteral("may change it")),
             qPrintable(desk.boxes.texts()));
    QVERIFY2(!desk.boxes.texts().contains(kPingError), qPrintable(desk.boxes.texts()));
    signIn(desk.window());
    QCOMPARE(rogue.clientCapabilities(), 0u);
}

QTEST_MAIN(TestSettingsTrust)
#include "tst_settingstrust.moc"
