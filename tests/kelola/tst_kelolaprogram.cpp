// SPDX-License-Identifier: GPL-3.0-or-later
// The program kelolaantrian itself on a real X server (Xvfb), as the office head starts it:
// its window comes up with today's report drawn, and stays up when the server is unreachable.
#include <QProcess>
#include <QtTest>

#include "ReportHall.h"
#include "VirtualScreen.h"

namespace {

const QString kTitle = QStringLiteral("Kelola Antrian");

// How many different colours the screen shows inside `area`, sampled: a drawn window with
// tables and text has many, an empty or frozen one a few.
int colours(const QImage& screen, const QRect& area) {
    QSet<QRgb> seen;
    for (int y = area.top(); y < area.bottom(); y += 3) {
        for (int x = area.left(); x < area.right(); x += 3) {
            seen.insert(screen.pixel(x, y));
        }
    }
    return static_cast<int>(seen.size());
}

class Program {
public:
    Program(const KelolaFolder& folder, const VirtualScreen& screen) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), screen.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(folder.program(), {});
    }
    ~Program() {
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

}  // namespace

class KelolaProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(m_screen.started(), qPrintable(m_screen.error()));
        m_hall = std::make_unique<ReportHall>(QStringLiteral("RPX"));
        QCOMPARE(m_hall->makeAccount(m_hall->tenant('A')), QString());
        // A ticket of today, called: today's report, the one the window opens with, has it.
        m_hall->root().exec(
            QStringLiteral("INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, "
                           "created_at) VALUES ('%1', CURDATE(), 900, 'called', NOW() - INTERVAL 5 "
                           "MINUTE);"
                           "INSERT INTO antrian_panggil (ar_id, ar_loket, tenant_id, ap_recall, "
                           "called_at) VALUES (LAST_INSERT_ID(), '1', '%1', 0, NOW(6))")
                .arg(m_hall->tenant('A')));
    }

    void opensWithTodaysReport() {
        KelolaFolder folder(m_hall->settings(), QStringLiteral("KANTOR UJI"));
        Program program(folder, m_screen);
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen.windowGeometry(kTitle).isEmpty(), 15000);
        const QRect window = m_screen.windowGeometry(kTitle);
        QTRY_VERIFY_WITH_TIMEOUT(colours(m_screen.grab(), window) > 20, 15000);
        QTest::qWait(1000);
        QVERIFY(program.running());
    }

    void anUnreachableServerKeepsTheWindowUp() {
        ConnectionSettings s = m_hall->settings();
        s.port = QStringLiteral("1");
        KelolaFolder folder(s, QStringLiteral("KANTOR UJI"));
        Program program(folder, m_screen);
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen.windowGeometry(kTitle).isEmpty(), 15000);
        QTest::qWait(1500);
        QVERIFY(program.running());
    }

private:
    VirtualScreen m_screen;
    std::unique_ptr<ReportHall> m_hall;
};

QTEST_GUILESS_MAIN(KelolaProgramTest)
#include "tst_kelolaprogram.moc"
