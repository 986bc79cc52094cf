// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/HallTrust.h"

namespace {

// A user that is neither root nor the test's own.
constexpr uid_t kOtherUser = 65534;

// chmod sets the bits exactly as given, with no regard to the umask, so a row's 0666 or 0777
// reaches the disk in full.
bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

}  // namespace

// A hall program's own files, as the administrator left them or as an operator could have
// made them: each made for real on disk, with real owners and modes.
class TestHallTrust : public QObject {
    Q_OBJECT

private slots:
    void configurationAndRecordings_data();
    void configurationAndRecordings();
};

void TestHallTrust::configurationAndRecordings_data() {
    QTest::addColumn<int>("configMode");
    QTest::addColumn<int>("configFolderMode");
    QTest::addColumn<int>("audioMode");      // -1: no recordings folder
    QTest::addColumn<int>("recordingMode");  // of a recording in it
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<bool>("recordingsUsed");
    QTest::addColumn<QString>("reason");  // a part of the report, empty for none

    QTest::newRow("as the administrator set them")
        << 0640 << 0750 << 0755 << 0644 << false << false << true << "";
    // A missing folder is no fault: its path is still expected back and nothing is reported. The
    // recording's mode has no effect in this row.
    QTest::newRow("no recordings of the office")
        << 0640 << 0750 << -1 << 0644 << false << false << true << "";
    // The two results are independent: a configuration its group or others may write stops the
    // program, yet the recordings beside it stay in use.
    QTest::newRow("configuration anyone may change")
        << 0666 << 0750 << 0755 << 0644 << false << true << true << "may change it (mode 0666)";
    QTest::newRow("configuration its group may change")
        << 0660 << 0750 << 0755 << 0644 << false << true << true << "may change it (mode 0660)";
    // The recordings are in that folder too.
    QTest::newRow("configuration folder anyone may change")
        << 0640 << 0777 << 0755 << 0644 << false << true << false << "its folder";
    QTest::newRow("configuration of another user")
        << 0640 << 0750 << 0755 << 0644 << true << true << true << "belongs to user 65534";
    // The reverse case: one writable recording rules out the whole folder, but the program is not
    // stopped.
    QTest::newRow("a recording anyone may change") << 0640 << 0750 << 0755 << 0666 << false << false
                                                   << false << "ding.wav: its group or other";
    QTest::newRow("recordings anyone may change")
        << 0640 << 0750 << 0777 << 0644 << false << false << false << "config/audio is not used";
}

void TestHallTrust::configurationAndRecordings() {
    QFETCH(int, configMode);
    QFETCH(int, configFolderMode);
    QFETCH(int, audioMode);
    QFETCH(int, recordingMode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, stops);
    QFETCH(bool, recordingsUsed);
    QFETCH(QString, reason);
    // This comes before anything is made on disk, because only root can carry out the chown below.
    if (otherOwner && ::geteuid() != 0) {
        QSKIP("giving a file to another user needs root");
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString file = config + QStringLiteral("/configuration.ini");
    const QString audio = config + QStringLiteral("/audio");
    QVERIFY(QDir().mkpath(config));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[connections]\nserver=10.0.0.5\n");
    f.close();
    if (audioMode >= 0) {
        QVERIFY(QDir().mkpath(audio));
        QFile recording(audio + QStringLiteral("/ding.wav"));
        QVERIFY(recording.open(QIODevice::WriteOnly));
        recording.close();
        // Modes are set once the contents exist, from the innermost outwards, so that a row with a
        // narrow folder mode could not get in the way of filling that folder.
        QVERIFY(setMode(recording.fileName(), static_cast<mode_t>(recordingMode)));
        QVERIFY(setMode(audio, static_cast<mode_t>(audioMode)));
    }
    QVERIFY(setMode(file, static_cast<mode_t>(configMode)));
    QVERIFY(setMode(config, static_cast<mode_t>(configFolderMode)));
    if (otherOwner) {
        // A group of -1 leaves the group as it is, so only the owner differs from the first row.
        QCOMPARE(::chown(QFile::encodeName(file).constData(), kOtherUser, static_cast<gid_t>(-1)),
                 0);
    }

    // One report passes through both calls, so the checks below see the messages of either one.
    SettingsReport report;
    HallTrust::checkConfiguration(dir.path(), report);
    const QString recordings = HallTrust::officeRecordings(dir.path(), report);

    const QString said = report.messages.join(QLatin1Char('\n'));
    QCOMPARE(report.stops, stops);
    // QString's comparison treats null and empty alike, so refused recordings may come back as
    // either.
    QCOMPARE(recordings, recordingsUsed ? audio : QString());
    if (reason.isEmpty()) {
        // An empty reason demands complete silence: a message that stops nothing would still fail
        // the row.
        QCOMPARE(said, QString());
    } else {
        // Both texts are looked for in the joined messages, and a failure prints all that was
        // said.
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("administrator")), qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(TestHallTrust)
#include "tst_halltrust.moc"
