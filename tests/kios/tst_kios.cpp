// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk's flow and screen on real widgets, printing through the ticket printer to the
// stand-in ESC/POS printer on loopback, with numbers from a stand-in of the queue server.
#include <QtTest>
#include <memory>

#include "EscPosDecoder.h"
#include "PrinterStandIn.h"
#include "ServerStandIn.h"
#include "kios/KiosFlow.h"
#include "kios/KiosWindow.h"
#include "platform/widgets/Bitmap.h"

namespace {

using State = KiosFlow::State;

// Id and display name are the same word for both tenants, so a button text that matches here does
// not tell which of the two the window used.
const QString kDukcapil = QStringLiteral("DUKCAPIL");
const QString kSamsat = QStringLiteral("SAMSAT");
// The longest a QTRY check may poll. It returns as soon as its condition holds, so a large value
// costs time only when a test fails.
constexpr int kWaitMs = 8000;
// Kept short so that a full cycle passes quickly. Tests build their fixed waits from these: three
// refreshes are 450 ms, three showings 1200 ms.
const KiosTiming kTiming{.showMs = 400, .guardMs = 300, .refreshMs = 150};

// A kiosk of two tenants with its printer on the stand-in; started by start().
struct Kiosk {
    // Builds everything but leaves the flow unstarted, so a test can still change the server or
    // the printer before its first answers.
    explicit Kiosk(PrinterStandIn::Mode mode = PrinterStandIn::Mode::Ready)
        : server({{.id = kDukcapil,
                   .name = QStringLiteral("DUKCAPIL"),
                   .letter = QStringLiteral("A"),
                   .waiting = 4},
                  {.id = kSamsat,
                   .name = QStringLiteral("SAMSAT"),
                   .letter = QStringLiteral("B"),
                   .waiting = 0}}) {
        printer.setMode(mode);
        KiosSettings settings;
        settings.tenantIds = {kDukcapil, kSamsat};
        settings.printer =
            PrinterSetting::parse(QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()));
        settings.paper = Paper::Mm58;
        settings.office = QStringLiteral("KANTOR PELAYANAN TERPADU");
        flow = std::make_unique<KiosFlow>(
            server, settings, kTiming,
            PrinterTimeouts{.connectMs = 1000, .writeMs = 2000, .answerMs = 500});
        // The window is built on the flow, so the flow has to exist first.
        window = std::make_unique<KiosWindow>(*flow, settings.office);
        window->resize(1280, 1024);
        window->show();
    }
    // Takes down the window before the flow it was built on, and the flow before the server and
    // printer members, which outlive this body.
    ~Kiosk() {
        window.reset();
        flow.reset();
    }

    PrinterStandIn printer;
    ServerStandIn server;
    std::unique_ptr<KiosFlow> flow;
    std::unique_ptr<KiosWindow> window;
};

// Delivers one Return key event straight to the widget and returns once it is handled. The
// auto-repeat flag is what lets a test imitate a key held down.
void sendKey(QWidget* w, QEvent::Type type, bool autoRepeat) {
    QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
}

}  // namespace

class TestKios : public QObject {
    Q_OBJECT
private slots:
    void aPressPrintsOneTicketAndTheNumberReturns() {
        Kiosk k;
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QPushButton* button = k.window->buttonFor(kDukcapil);
        QVERIFY(button && k.window->buttonFor(kSamsat));
        QCOMPARE(button->text(), QStringLiteral("DUKCAPIL\n4 menunggu"));
        QVERIFY(button->isEnabled());
        // A widget that takes focus, or a label, passes if it has an accessible name or is not
        // visible.
        for (QWidget* w : k.window->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus || qobject_cast<QLabel*>(w))
                QVERIFY2(!w->accessibleName().isEmpty() || !w->isVisible(),
                         qPrintable(w->metaObject()->className()));

        QTest::mouseClick(button, Qt::LeftButton);
        // Showing lasts only showMs, 400 ms, and is found by polling. A much shorter time could
        // pass between two polls and fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QVERIFY(k.window->showsNumber());
        QCOMPARE(k.window->numberText(), QStringLiteral("A 1"));
        QCOMPARE(k.window->numberPage()->accessibleName(),
                 QStringLiteral("Nomor antrian Anda A 1"));
        QVERIFY(k.window->noteText().isEmpty());
        QVERIFY(k.printer.waitForTickets(1, kWaitMs));
        const QStringList texts = k.printer.tickets().at(0).texts();
        // The paper pads the number to three digits, while the screen above shows the same ticket
        // as "A 1".
        QVERIFY2(texts.contains(QStringLiteral("A 001")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("DUKCAPIL")));
        // The ticket counts only those ahead of it, the fixture's 4. The button later says 5,
        // because it then includes this ticket.
        QVERIFY(texts.contains(QStringLiteral("4 orang menunggu sebelum Anda")));
        QVERIFY(k.printer.tickets().at(0).cut);

        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QVERIFY(!k.window->showsNumber());
        // The pointer taken before the press is used again, so the window must keep the same
        // button across refreshes. The new count may come after Ready, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("DUKCAPIL\n5 menunggu"), kWaitMs);
    }

    void aDoubleTapOrAHeldKeyIssuesOneTicket() {
        Kiosk k;
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        // Two taps in quick succession, and a third on the other button.
        QTest::mouseClick(k.window->buttonFor(kSamsat), Qt::LeftButton);
        QTest::mouseClick(k.window->buttonFor(kSamsat), Qt::LeftButton);
        // The other tenant's button shows that the whole flow is held, not just the button that
        // was tapped.
        QTest::mouseClick(k.window->buttonFor(kDukcapil), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QCOMPARE(k.server.issueCalls(), 1);

        // A held key: one press, then repeats until it is let go.
        QPushButton* button = k.window->buttonFor(kSamsat);
        button->setFocus();
        // Presses are ignored for guardMs after a number goes away. Without this wait the key
        // press could be swallowed and Showing would never come.
        QTest::qWait(kTiming.guardMs);
        sendKey(button, QEvent::KeyPress, false);
        // A held key arrives as release and press pairs marked as repeats. Only the first press
        // and the last release are unmarked, so ten pairs must add no ticket.
        for (int i = 0; i < 10; ++i) {
            sendKey(button, QEvent::KeyRelease, true);
            sendKey(button, QEvent::KeyPress, true);
        }
        sendKey(button, QEvent::KeyRelease, false);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        // A finger that stays on the button: presses right after the number are ignored.
        k.flow->press(kSamsat);
        QCOMPARE(k.flow->state(), State::Ready);
        QCOMPARE(k.server.issueCalls(), 2);
        QVERIFY(k.printer.waitForTickets(2, kWaitMs));
        // Two refresh periods, time for a stray third ticket to reach the printer before the count
        // is checked.
        QTest::qWait(300);
        QCOMPARE(k.printer.tickets().size(), 2);
        QStringList numbers;
        for (const PrintedTicket& t : k.printer.tickets())
            numbers.append(t.texts().filter(QRegularExpression(QStringLiteral("^[A-Z] \\d{3}$"))));
        // Only lines such as "B 001" were kept from each ticket. Sorting makes the comparison
        // independent of the order in which the tickets arrived.
        numbers.sort();
        QCOMPARE(numbers, (QStringList{QStringLiteral("B 001"), QStringLiteral("B 002")}));
    }

    void aPrinterThatCannotPrintIssuesNothing_data() {
        QTest::addColumn<PrinterStandIn::Mode>("mode");
        QTest::addColumn<QString>("says");
        QTest::newRow("paper out")
            << PrinterStandIn::Mode::PaperOut << QStringLiteral("Kertas tiket habis");
        QTest::newRow("cover open")
            << PrinterStandIn::Mode::CoverOpen << QStringLiteral("Tutup printer terbuka");
        QTest::newRow("offline") << PrinterStandIn::Mode::Offline
                                 << QStringLiteral("Printer tidak siap");
    }
    void aPrinterThatCannotPrintIssuesNothing() {
        QFETCH(PrinterStandIn::Mode, mode);
        QFETCH(QString, says);
        Kiosk k(mode);
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::PrinterBlocked, kWaitMs);
        // The printer's state can be known before the tenants are listed, so the button is awaited
        // before it is dereferenced.
        QTRY_VERIFY_WITH_TIMEOUT(k.window->buttonFor(kDukcapil), kWaitMs);
        QCOMPARE(k.window->buttonFor(kDukcapil)->text(), QStringLiteral("DUKCAPIL\n") + says);
        QVERIFY(!k.window->buttonFor(kDukcapil)->isEnabled());
        // Goes round the disabled button, so the flow itself has to refuse the press.
        k.flow->press(kDukcapil);
        QTest::qWait(300);
        QCOMPARE(k.server.issueCalls(), 0);
        QCOMPARE(k.printer.tickets().size(), 0);

        // The paper replaced: the kiosk finds it by itself.
        k.printer.setMode(PrinterStandIn::Mode::Ready);
        // Nothing calls the flow after the mode changes, so its own refresh must notice that the
        // printer is ready.
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QVERIFY(k.window->buttonFor(kDukcapil)->isEnabled());
    }

    void aTicketNotPrintedStaysOnScreenUntilTouched() {
        Kiosk k;
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        // The printer goes away in the middle of the ticket.
        k.printer.setCloseAfter(8);
        k.printer.setMode(PrinterStandIn::Mode::CloseMidTicket);
        // Gives the flow 450 ms, three refreshes, with the printer in its new mode. The click
        // after it must still be accepted.
        QTest::qWait(kTiming.refreshMs * 3);
        QTest::mouseClick(k.window->buttonFor(kDukcapil), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Unprinted, kWaitMs);
        QVERIFY(k.window->showsNumber());
        QCOMPARE(k.window->numberText(), QStringLiteral("A 1"));
        QVERIFY2(k.window->noteText().contains(QStringLiteral("Catat nomor antrian Anda")),
                 qPrintable(k.window->noteText()));

        // It stays, and nothing is issued meanwhile.
        k.flow->press(kDukcapil);
        k.flow->press(kSamsat);
        // Three times as long as a printed number is shown, so a page that closed on the usual
        // timer would be caught.
        QTest::qWait(kTiming.showMs * 3);
        QCOMPARE(k.flow->state(), State::Unprinted);
        QVERIFY(k.window->showsNumber());
        QCOMPARE(k.server.issueCalls(), 1);

        QTest::mouseClick(k.window->numberPage(), Qt::LeftButton);
        // Checked without polling: the touch must close the page before mouseClick returns. The
        // count below shows that it did not also press a button.
        QVERIFY(!k.window->showsNumber());
        QCOMPARE(k.server.issueCalls(), 1);
    }

    void theServerDownIssuesNothingAndRecovers() {
        Kiosk k;
        k.server.setDown(true);
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::ServerDown, kWaitMs);
        QCOMPARE(k.window->statusText(), QStringLiteral("Layanan tidak tersedia"));
        k.server.setDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        // The server was down from the start, so no tenants had been listed and the buttons first
        // appear after recovery.
        QTRY_VERIFY_WITH_TIMEOUT(k.window->buttonFor(kDukcapil), kWaitMs);

        // Down while the buttons are up: they say so and issue nothing.
        k.server.setDown(true);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::ServerDown, kWaitMs);
        // Once listed, the buttons stay through an outage, keeping the tenant's name and replacing
        // the count with the reason.
        QCOMPARE(k.window->buttonFor(kDukcapil)->text(),
                 QStringLiteral("DUKCAPIL\nLayanan tidak tersedia"));
        QVERIFY(!k.window->buttonFor(kDukcapil)->isEnabled());
        k.flow->press(kDukcapil);
        QTest::qWait(300);
        QCOMPARE(k.server.issueCalls(), 0);
        k.server.setDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
    }

    void noKnownTenantIsSaid() {
        Kiosk k;
        // An empty list is still an answer from the server, so the state becomes Ready and only
        // the status line tells the visitor that nothing is offered.
        k.server.setTenants({});
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QVERIFY(!k.window->buttonFor(kDukcapil));
        QCOMPARE(k.window->statusText(),
                 QStringLiteral("Belum ada layanan di kios ini. Mohon hubungi petugas."));
    }

    // KIOS_SCREENSHOT=path writes the screen with its buttons up, for the README.
    void screenshot() {
        const QString path = qEnvironmentVariable("KIOS_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("KIOS_SCREENSHOT not set");
        Kiosk k;
        k.window->setFixedSize(1280, 1024);
        k.window->setLogo(loadTransparentBitmap(QStringLiteral(KIOS_BUILD_DIR "/image/logo.bmp")));
        k.flow->start();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        // Ready can come before the buttons are up and painted, so the grab waits a little.
        QTest::qWait(200);
        // The image format follows the path's suffix. An unknown suffix or a path that cannot be
        // written makes save return false and fails the test.
        QVERIFY(k.window->grab().save(path));
    }
};

QTEST_MAIN(TestKios)
#include "tst_kios.moc"
