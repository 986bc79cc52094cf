// SPDX-License-Identifier: GPL-3.0-or-later
// The real kiosk program, started as a process in a folder of its own on a real X server
// (Xvfb), with the shared test server and the stand-in printer on loopback: what a first
// start makes, a setting it cannot use, and a touch that issues and prints one ticket.
#include <QtTest>

#include "KioskFixture.h"
#include "PrinterStandIn.h"
#include "VirtualScreen.h"
#include "kios/KiosFlow.h"
#include "support/TestServer.h"

using namespace KioskFixture;

namespace {

constexpr int kWaitMs = 20000;
const QString kTitle = QStringLiteral("Ambil Antrian");
const QString kUserOfProgram = QStringLiteral("kiostest_prog");
const QRgb kButtonUp = qRgb(0xff, 0xff, 0xff);

// The program's folder as on a kiosk PC: the program beside config-default/, image/ and
// lib/, and no config/ until the program makes it.
class KioskFolder {
public:
    KioskFolder() {
        QDir root(m_dir.path());
        QVERIFY(QFile::copy(QStringLiteral(KIOS_BUILD_DIR "/ambilantrian"), program()));
        for (const QString& sub : {QStringLiteral("config-default"), QStringLiteral("image")}) {
            root.mkpath(sub);
            QDir from(QStringLiteral(KIOS_BUILD_DIR "/") + sub);
            for (const QString& name : from.entryList(QDir::Files)) {
                QFile::copy(from.filePath(name), root.filePath(sub + QLatin1Char('/') + name));
            }
        }
        root.mkpath(QStringLiteral("lib"));
        QFile::link(clientLibrary(), root.filePath(QStringLiteral("lib/libmariadb.so.3")));
    }

    QString program() const { return m_dir.filePath(QStringLiteral("ambilantrian")); }
    QString config() const { return m_dir.filePath(QStringLiteral("config/configuration.ini")); }

    void writeConfig(const QByteArray& kios) {
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QFile f(config());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[connections]\nserver=127.0.0.1\nport=" + QByteArray::number(TestServer::port()) +
                "\nuser=" + kUserOfProgram.toUtf8() + "\npassword=" + kPassword.toUtf8() +
                "\ndatabase=" + TestServer::database().toUtf8() + "\ntls=off\n\n[kios]\n" + kios);
    }

    // Starts the program on the screen; stopped with the folder.
    void start(const VirtualScreen& screen) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), screen.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_dir.path());
        m_process.start(program(), {});
        QVERIFY2(m_process.waitForStarted(), qPrintable(m_process.errorString()));
    }
    QString errors() {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }
    bool running() const { return m_process.state() == QProcess::Running; }

    ~KioskFolder() {
        // A failed case shows what the program said.
        if (QTest::currentTestFailed()) {
            qWarning("ambilantrian said:\n%s", qPrintable(errors()));
        }
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_errors;
};

// The middle of the first enabled tenant button from the top, scanning the column x; a null
// point when there is none.
QPoint firstButton(const QImage& screen, int x) {
    int run = 0;
    for (int y = 0; y < screen.height(); ++y) {
        if (screen.pixel(x, y) == kButtonUp) {
            ++run;
        } else if (run > 60) {
            return {x, y - run / 2};
        } else {
            run = 0;
        }
    }
    return {};
}

}  // namespace

class TestAmbilAntrian : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(m_screen.started(), qPrintable(m_screen.error()));
        TestServer root;
        seedTenants(root);
        createAccount(kUserOfProgram, {kTenantA, kTenantB});
    }

    void aFirstStartMakesTheConfigurationAndSaysWhatIsMissing() {
        KioskFolder folder;
        folder.start(m_screen);
        // The default names no database account: the screen and the error output say where
        // to set it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.config()).isFile(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen.windowGeometry(kTitle).isEmpty(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(folder.errors().contains(folder.config()), kWaitMs);
        QVERIFY2(folder.errors().contains(QStringLiteral("[connections] user and password")),
                 qPrintable(folder.errors()));
        QVERIFY(folder.running());
    }

    void aSettingItCannotUseIsNamedWithFileAndKey_data() {
        QTest::addColumn<QByteArray>("kios");
        QTest::addColumn<QString>("key");
        QTest::newRow("no tenant") << QByteArray("printer=none\noffice=X\n") << "[kios] tenant";
        QTest::newRow("paper") << QByteArray("tenant=KIOSA\nprinter=none\npaper=76\noffice=X\n")
                               << "[kios] paper";
        QTest::newRow("printer") << QByteArray("tenant=KIOSA\nprinter=lpt1\noffice=X\n")
                                 << "[kios] printer";
    }
    void aSettingItCannotUseIsNamedWithFileAndKey() {
        QFETCH(QByteArray, kios);
        QFETCH(QString, key);
        KioskFolder folder;
        folder.writeConfig(kios);
        folder.start(m_screen);
        QTRY_VERIFY_WITH_TIMEOUT(
            folder.errors().contains(folder.config() + QStringLiteral(": ") + key), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen.windowGeometry(kTitle).isEmpty(), kWaitMs);
        QVERIFY(folder.running());
    }

    void aTouchIssuesAndPrintsOneTicket() {
        PrinterStandIn printer;
        KioskFolder folder;
        folder.writeConfig(
            "tenant=KIOSA,KIOSB\nprinter=tcp://127.0.0.1:" + QByteArray::number(printer.port()) +
            "\npaper=58\noffice=KANTOR PELAYANAN TERPADU\nqr=https://antrian.test/\n");
        folder.start(m_screen);
        // Full screen.
        QRect window;
        QTRY_COMPARE_WITH_TIMEOUT((window = m_screen.windowGeometry(kTitle)).size(),
                                  QSize(VirtualScreen::kWidth, VirtualScreen::kHeight), kWaitMs);
        QPoint button;
        QTRY_VERIFY_WITH_TIMEOUT(!(button = firstButton(m_screen.grab(), window.x() + 80)).isNull(),
                                 kWaitMs);
        m_screen.click(button);
        QVERIFY(printer.waitForTickets(1, kWaitMs));
        const PrintedTicket ticket = printer.tickets().at(0);
        QVERIFY2(ticket.texts().contains(QStringLiteral("A 001")),
                 qPrintable(ticket.texts().join('|')));
        QVERIFY(ticket.texts().contains(QStringLiteral("KANTOR PELAYANAN TERPADU")));
        QVERIFY(ticket.texts().contains(QStringLiteral("Dinas Kependudukan")));
        QCOMPARE(ticket.qrCodes().size(), 1);
        QCOMPARE(ticket.qrCodes().at(0).data, QByteArray("https://antrian.test/"));
        QVERIFY(ticket.cut);
        // The number on screen hides the buttons, then they return.
        QTRY_VERIFY_WITH_TIMEOUT(firstButton(m_screen.grab(), window.x() + 80).isNull(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!firstButton(m_screen.grab(), window.x() + 80).isNull(), kWaitMs);
        TestServer root;
        QCOMPARE(tickets(root), QStringList{QStringLiteral("KIOSA 1")});
        QCOMPARE(printer.tickets().size(), 1);

        // The keyboard: the first tenant has the focus, Tab moves to the next, Enter takes its
        // number (once the presses right after a number are no longer ignored).
        QTest::qWait(KiosTiming{}.guardMs + 200);
        m_screen.parkPointer();
        m_screen.key(QStringLiteral("Tab"));
        m_screen.key(QStringLiteral("Return"));
        QVERIFY(printer.waitForTickets(2, kWaitMs));
        QVERIFY2(printer.tickets().at(1).texts().contains(QStringLiteral("B 001")),
                 qPrintable(printer.tickets().at(1).texts().join('|')));
        QCOMPARE(tickets(root),
                 (QStringList{QStringLiteral("KIOSA 1"), QStringLiteral("KIOSB 1")}));
        QVERIFY2(folder.running(), qPrintable(folder.errors()));
    }

private:
    VirtualScreen m_screen;
};

QTEST_GUILESS_MAIN(TestAmbilAntrian)
#include "tst_ambilantrian.moc"
