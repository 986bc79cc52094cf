// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QtTest>

#include "LayarZone.h"
#include "VirtualScreen.h"
#include "VoiceCapture.h"

using namespace VoiceCapture;

namespace {

const QString kTitle = QStringLiteral("Layar Antrian");

// The built program in a folder of the test's own, run on the test's X server; its sound
// goes wherever the test's ALSA configuration sends it.
class Program {
public:
    Program(const LayarFolder& folder, const VirtualScreen& screen) {
        m_path = folder.path() + QStringLiteral("/layarantrian");
        QFile::copy(QStringLiteral(LAYAR_BUILD_DIR "/layarantrian"), m_path);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), screen.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Program() {
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void start(const QStringList& args) { m_process.start(m_path, args); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QString m_path;
    QProcess m_process;
};

}  // namespace

// The program itself, as an office starts it, on a real X server.
class TestLayarProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(m_screen.started(), qPrintable(m_screen.error()));
        m_zone = std::make_unique<LayarZone>(QStringLiteral("LPR"));
        QCOMPARE(m_zone->makeAccount(m_zone->tenantA()), QString());
    }

    // Full screen by default, a window with --windowed; a call made at a counter is heard
    // from the program, every fragment in order.
    void showsAndAnnouncesACall_data() {
        QTest::addColumn<bool>("windowed");
        QTest::newRow("full screen") << false;
        QTest::newRow("--windowed") << true;
    }
    void showsAndAnnouncesACall() {
        QFETCH(bool, windowed);
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(*m_zone, m_zone->tenantA());
        Program program(folder, m_screen);
        program.start(windowed ? QStringList{"--windowed"} : QStringList{});
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen.windowGeometry(kTitle).isEmpty(), 15000);
        const QRect whole(0, 0, VirtualScreen::kWidth, VirtualScreen::kHeight);
        QCOMPARE(m_screen.windowGeometry(kTitle) == whole, !windowed);
        QTest::qWait(1000);  // the first poll: the starting screen
        const int number = windowed ? 12 : 11;
        m_zone->call(m_zone->ticket(m_zone->tenantA(), number), "3");
        const QStringList expected = names(CallSpeech::pieces({"A", number, "3", "", false}));
        QTRY_COMPARE_WITH_TIMEOUT(speaker.clips().size(), expected.size(), 30000);
        QStringList heard;
        for (const Captured& c : speaker.clips()) {
            heard << identify(c, recordings);
        }
        QCOMPARE(heard, expected);
        verifyNoOverlap(speaker.clips());
        QVERIFY(program.running());
    }

    // A configuration with no zone and a server that does not answer: the program stays up
    // with its window, showing the message.
    void aBadConfigurationKeepsTheProgramUp() {
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeConfig(
            {{"server", "127.0.0.1"}, {"port", "1"}, {"user", "x"}, {"password", "y"}},
            {{"kantor", "K"}});
        Program program(folder, m_screen);
        program.start({"--windowed"});
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen.windowGeometry(kTitle).isEmpty(), 15000);
        QTest::qWait(1500);
        QVERIFY(program.running());
    }

private:
    VirtualScreen m_screen;
    std::unique_ptr<LayarZone> m_zone;
};

QTEST_GUILESS_MAIN(TestLayarProgram)
#include "tst_layarprogram.moc"
