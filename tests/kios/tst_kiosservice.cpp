// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk on real parts: the real queue service on a MariaDB server of this test's own
// (it is killed and started again), the kiosk's ServiceOnClient on the queue client, its flow
// and screen on real widgets (taps, a held key, what a screen reader reads), and the
// stand-in ESC/POS printer on loopback (paper out, cover open, gone in the middle).
#include <QAccessible>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "AnswerDropRelay.h"
#include "KioskFixture.h"
#include "PrinterStandIn.h"
#include "data/DbError.h"
#include "kios/KiosApp.h"
#include "kios/KiosFlow.h"
#include "kios/KiosWindow.h"
#include "kios/ServiceOnClient.h"
#include "platform/widgets/Bitmap.h"
#include "queue/QueueConnection.h"
#include "support/TestServer.h"

using namespace KioskFixture;

namespace {

using State = KiosFlow::State;

constexpr int kWaitMs = 15000;
const KiosTiming kTiming{.showMs = 400, .guardMs = 300, .refreshMs = 200};

// The real kiosk (KiosApp, from a folder of its own) of the zone A, B on the test server (or
// of the tenants given), printing to the stand-in.
struct Kiosk {
    explicit Kiosk(PrinterStandIn::Mode mode = PrinterStandIn::Mode::Ready,
                   int serverPort = TestServer::port(),
                   const QStringList& tenantIds = {kTenantA, kTenantB}) {
        printer.setMode(mode);
        writeKioskFolder(folder.path(), serverPort,
                         "tenant=" + tenantIds.join(',').toUtf8() +
                             "\nprinter=tcp://127.0.0.1:" + QByteArray::number(printer.port()) +
                             "\npaper=80\noffice=KANTOR PELAYANAN TERPADU\n");
        app = std::make_unique<KiosApp>(
            folder.path(), kTiming,
            PrinterTimeouts{.connectMs = 1000, .writeMs = 2000, .answerMs = 500});
        flow = app->flow();
        window = app->window();
        if (flow == nullptr) {
            qFatal("the kiosk cannot serve: %s",
                   qPrintable(app->settingsReport().messages.join('\n')));
        }
        app->show(true);
    }

    QTemporaryDir folder;
    PrinterStandIn printer;
    std::unique_ptr<KiosApp> app;
    KiosFlow* flow = nullptr;
    KiosWindow* window = nullptr;
};

void sendKey(QWidget* w, QEvent::Type type, bool autoRepeat) {
    QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
}

// The kiosk's visible texts a screen reader does not read as shown: "shown -> read" each.
QStringList unreadTexts(QWidget& window) {
    QStringList wrong;
    for (QLabel* l : window.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) {
            continue;
        }
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(l);
        const QString read = a ? a->text(QAccessible::Name) : QString();
        if (read != l->text()) {
            wrong << l->text() + QStringLiteral(" -> ") + read;
        }
    }
    return wrong;
}

// Issues `count` tickets of the tenant before the test's kiosk starts, as another kiosk would.
void issueBefore(const QString& tenantId, int count) {
    ServiceOnClient other(clientLibrary(), connection(TestServer::port()));
    for (int i = 0; i < count; ++i) {
        QVERIFY(other.issue(tenantId).ticket);
    }
}

}  // namespace

class TestKiosService : public QObject {
    Q_OBJECT
private slots:
    void init() {
        TestServer root;
        seedTenants(root);
        createAccount(kUser, {kTenantA, kTenantB});
    }

    void theZoneIsListedAndTicketsAreIssued() {
        ServiceOnClient service(clientLibrary(), connection(TestServer::port()));
        // Blanks around an id are ignored; an unknown id, or another zone's, gives no row; the
        // order is the configuration's.
        QList<ZoneTenant> tenants = service.tenants(
            {QStringLiteral(" KIOSB "), kTenantA, QStringLiteral("NOSUCH"), kTenantC});
        QCOMPARE(tenants.size(), 2);
        QCOMPARE(tenants[0].id, kTenantB);
        QCOMPARE(tenants[0].name, QStringLiteral("Kantor Samsat"));
        QCOMPARE(tenants[0].letter, QStringLiteral("B"));
        QCOMPARE(tenants[1].id, kTenantA);
        QCOMPARE(tenants[1].waiting, 0);

        const ServiceOnClient::Issue first = service.issue(kTenantA);
        const ServiceOnClient::Issue second = service.issue(kTenantA);
        QVERIFY2(first.ticket && second.ticket, qPrintable(first.error + second.error));
        QCOMPARE(first.ticket->numberText(), QStringLiteral("A 001"));
        QCOMPARE(first.ticket->tenantName, QStringLiteral("Dinas Kependudukan"));
        QCOMPARE(first.ticket->waitingBefore, 0);
        QCOMPARE(second.ticket->numberText(), QStringLiteral("A 002"));
        QCOMPARE(second.ticket->waitingBefore, 1);
        tenants = service.tenants({kTenantA, kTenantB});
        QCOMPARE(tenants[0].waiting, 2);
        QCOMPARE(tenants[1].waiting, 0);

        // A called ticket no longer waits before the next one.
        TestServer root;
        root.exec(
            QStringLiteral("UPDATE antrian SET ar_status = 'called', ar_loket = '1', "
                           "called_at = NOW(6) WHERE tenant_id = 'KIOSA' AND "
                           "ar_nomorurut = 1"));
        const ServiceOnClient::Issue third = service.issue(kTenantA);
        QVERIFY(third.ticket);
        QCOMPARE(third.ticket->number, 3);
        QCOMPARE(third.ticket->waitingBefore, 1);
    }

    void aBoundAccountReachesOnlyItsTenants() {
        TestServer root;
        const QString bound = QStringLiteral("kiostest_a");
        createAccount(bound, {kTenantA});
        ServiceOnClient service(clientLibrary(), connection(TestServer::port(), bound));
        const QList<ZoneTenant> tenants = service.tenants({kTenantA, kTenantB, kTenantC});
        QCOMPARE(tenants.size(), 1);
        QCOMPARE(tenants[0].id, kTenantA);

        const ServiceOnClient::Issue refused = service.issue(kTenantB);
        QVERIFY(!refused.ticket);
        QVERIFY2(refused.error.contains(QStringLiteral("unknown tenant")),
                 qPrintable(refused.error));
        // The server answered: the request is known not to have issued anything.
        QVERIFY(!refused.mayHaveReachedServer);
        QVERIFY(service.issue(kTenantA).ticket);
        QCOMPARE(tickets(root), QStringList{QStringLiteral("KIOSA 1")});
    }

    void theKioskAccountMayCallNothingElse_data() {
        QTest::addColumn<int>("call");
        QTest::newRow("sign-in") << 0;
        QTest::newRow("queue check") << 1;
        QTest::newRow("call") << 2;
    }
    void theKioskAccountMayCallNothingElse() {
        QFETCH(int, call);
        QueueConnection q(clientLibrary());
        q.client().apply(connection(TestServer::port()));
        QueueOperation operation(q.client());
        try {
            if (call == 0) {
                operation->signIn(QStringLiteral("budi"), QStringLiteral("Budi-Loket1"));
            } else if (call == 1) {
                operation->check(kTenantA);
            } else {
                operation->call(QStringLiteral("1"), QStringLiteral("1"));
            }
            QFAIL("the kiosk's account made a desk's call");
        } catch (const DbError& e) {
            // ER_PROCACCESS_DENIED_ERROR: execute command denied.
            QCOMPARE(e.code(), 1370u);
        }
    }

    // Two already wait: a tap (and a second one, and a third on the other button, in quick
    // succession) issues the third number, prints it with the two before it, shows it, and
    // the buttons return with the count that includes it.
    void aDoubleTapIssuesOneTicket() {
        issueBefore(kTenantA, 2);
        Kiosk k;
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(k.window->buttonFor(kTenantA), kWaitMs);
        QPushButton* button = k.window->buttonFor(kTenantA);
        QCOMPARE(button->text(), QStringLiteral("Dinas Kependudukan\n2 menunggu"));
        QVERIFY(button->isEnabled());
        // A screen reader finds a name on every control and every text, and reads the texts
        // as shown.
        for (QWidget* w : k.window->findChildren<QWidget*>()) {
            if (w->focusPolicy() != Qt::NoFocus || qobject_cast<QLabel*>(w)) {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
                QVERIFY2(!w->isVisible() || (a && !a->text(QAccessible::Name).isEmpty()),
                         qPrintable(w->metaObject()->className()));
            }
        }
        QCOMPARE(unreadTexts(*k.window), QStringList());

        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(k.window->buttonFor(kTenantB), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QVERIFY(k.window->showsNumber());
        QCOMPARE(k.window->numberText(), QStringLiteral("A 003"));
        QCOMPARE(k.window->numberPage()->accessibleName(),
                 QStringLiteral("Nomor antrian Anda A 003"));
        QVERIFY(k.window->noteText().isEmpty());
        QVERIFY(k.printer.waitForTickets(1, kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QVERIFY(!k.window->showsNumber());
        QTest::qWait(kTiming.refreshMs * 2);
        TestServer root;
        QCOMPARE(tickets(root), (QStringList{QStringLiteral("KIOSA 1"), QStringLiteral("KIOSA 2"),
                                             QStringLiteral("KIOSA 3")}));
        QCOMPARE(k.printer.tickets().size(), 1);
        const QStringList texts = k.printer.tickets().at(0).texts();
        QVERIFY2(texts.contains(QStringLiteral("A 003")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("Dinas Kependudukan")));
        QVERIFY(texts.contains(QStringLiteral("2 orang menunggu sebelum Anda")));
        QVERIFY(k.printer.tickets().at(0).cut);
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Dinas Kependudukan\n3 menunggu"),
                                  kWaitMs);
    }

    // A held key: one press, then repeats until it is let go, issue one ticket; a finger
    // that stays on the button after the number is gone issues nothing more.
    void aHeldKeyIssuesOneTicket() {
        Kiosk k;
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(k.window->buttonFor(kTenantB), kWaitMs);
        QPushButton* button = k.window->buttonFor(kTenantB);
        button->setFocus();
        sendKey(button, QEvent::KeyPress, false);
        for (int i = 0; i < 10; ++i) {
            sendKey(button, QEvent::KeyRelease, true);
            sendKey(button, QEvent::KeyPress, true);
        }
        sendKey(button, QEvent::KeyRelease, false);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        k.flow->press(kTenantB);
        QCOMPARE(k.flow->state(), State::Ready);
        QVERIFY(k.printer.waitForTickets(1, kWaitMs));
        QTest::qWait(kTiming.refreshMs * 2);
        TestServer root;
        QCOMPARE(tickets(root), QStringList{QStringLiteral("KIOSB 1")});
        QCOMPARE(k.printer.tickets().size(), 1);

        // Once the guard is over, the next press is a new visitor's.
        QTest::qWait(kTiming.guardMs);
        sendKey(button, QEvent::KeyPress, false);
        sendKey(button, QEvent::KeyRelease, false);
        QVERIFY(k.printer.waitForTickets(2, kWaitMs));
        QCOMPARE(tickets(root),
                 (QStringList{QStringLiteral("KIOSB 1"), QStringLiteral("KIOSB 2")}));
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
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::PrinterBlocked, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(k.window->buttonFor(kTenantA), kWaitMs);
        QCOMPARE(k.window->buttonFor(kTenantA)->text(),
                 QStringLiteral("Dinas Kependudukan\n") + says);
        QVERIFY(!k.window->buttonFor(kTenantA)->isEnabled());
        QTest::mouseClick(k.window->buttonFor(kTenantA), Qt::LeftButton);
        k.flow->press(kTenantA);
        QTest::qWait(kTiming.refreshMs * 3);
        TestServer root;
        QCOMPARE(tickets(root), QStringList());

        // Put right, the kiosk finds it by itself. The fault comes back between the last
        // status and the press: asked again, nothing.
        k.printer.setMode(PrinterStandIn::Mode::Ready);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QVERIFY(k.window->buttonFor(kTenantA)->isEnabled());
        k.printer.setMode(mode);
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::PrinterBlocked, kWaitMs);
        QCOMPARE(tickets(root), QStringList());
        QCOMPARE(k.printer.tickets().size(), 0);
    }

    void thePrinterGoneAfterTheTicketKeepsItsNumber() {
        Kiosk k;
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        k.printer.setCloseAfter(8);
        k.printer.setMode(PrinterStandIn::Mode::CloseMidTicket);
        QTest::qWait(kTiming.refreshMs * 3);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        k.flow->press(kTenantB);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Unprinted, kWaitMs);
        QCOMPARE(k.window->numberText(), QStringLiteral("B 001"));
        QVERIFY(k.window->noteText().contains(QStringLiteral("Catat nomor antrian Anda")));
        // The number stays; presses and refreshes issue nothing more.
        k.flow->press(kTenantB);
        QTest::qWait(kTiming.showMs * 3);
        QCOMPARE(k.flow->state(), State::Unprinted);
        TestServer root;
        QCOMPARE(tickets(root), QStringList{QStringLiteral("KIOSB 1")});
        QTest::mouseClick(k.window->numberPage(), Qt::LeftButton);
        QVERIFY(!k.window->showsNumber());
        QCOMPARE(tickets(root), QStringList{QStringLiteral("KIOSB 1")});
    }

    void theServerKilledAndBroughtBack() {
        Kiosk k;
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);

        TestServer::kill();
        // A kiosk started while the server is away says so, and serves once it is back.
        Kiosk late;
        QTRY_COMPARE_WITH_TIMEOUT(late.flow->state(), State::ServerDown, kWaitMs);
        QCOMPARE(late.window->statusText(), QStringLiteral("Layanan tidak tersedia"));
        QVERIFY(!late.window->buttonFor(kTenantA));
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::ServerDown, kWaitMs);
        QCOMPARE(k.window->statusText(), QStringLiteral("Layanan tidak tersedia"));
        QCOMPARE(k.window->buttonFor(kTenantA)->text(),
                 QStringLiteral("Dinas Kependudukan\nLayanan tidak tersedia"));
        QVERIFY(!k.window->buttonFor(kTenantA)->isEnabled());
        k.flow->press(kTenantA);
        // Refused before anything was sent: known not to have issued anything.
        {
            ServiceOnClient service(clientLibrary(), connection(TestServer::port()));
            const ServiceOnClient::Issue refused = service.issue(kTenantA);
            QVERIFY(!refused.ticket);
            QVERIFY2(!refused.mayHaveReachedServer, qPrintable(refused.error));
        }

        TestServer::restart();
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(late.flow->state(), State::Ready, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(late.window->buttonFor(kTenantA), kWaitMs);
        QTest::qWait(kTiming.guardMs);
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QCOMPARE(k.window->numberText(), QStringLiteral("A 002"));
        TestServer root;
        QCOMPARE(tickets(root),
                 (QStringList{QStringLiteral("KIOSA 1"), QStringLiteral("KIOSA 2")}));
        QVERIFY(k.printer.waitForTickets(2, kWaitMs));
    }

    void aRequestWhoseAnswerWasLostIsNeverSentAgain() {
        AnswerDropRelay relay(TestServer::port(), "antrian_ambil");
        TestServer root;
        {
            ServiceOnClient service(clientLibrary(), connection(relay.port()));
            relay.arm(true);
            const ServiceOnClient::Issue lost = service.issue(kTenantA);
            QCOMPARE(relay.dropped(), 1);
            QVERIFY(!lost.ticket);
            QVERIFY2(lost.mayHaveReachedServer, qPrintable(lost.error));
            // The server issued it; the client did not ask a second time.
            QCOMPARE(tickets(root), QStringList{QStringLiteral("KIOSA 1")});
        }

        Kiosk k(PrinterStandIn::Mode::Ready, relay.port());
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(relay.dropped(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::ServerDown, kWaitMs);
        QCOMPARE(k.window->statusText(), QStringLiteral("Layanan tidak tersedia"));
        // The kiosk lists its tenants again and serves, but the lost request stays lost.
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QTest::qWait(kTiming.refreshMs * 3);
        QCOMPARE(tickets(root),
                 (QStringList{QStringLiteral("KIOSA 1"), QStringLiteral("KIOSA 2")}));
        QCOMPARE(k.printer.tickets().size(), 0);

        relay.arm(false);
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QCOMPARE(k.window->numberText(), QStringLiteral("A 003"));
        QCOMPARE(tickets(root), (QStringList{QStringLiteral("KIOSA 1"), QStringLiteral("KIOSA 2"),
                                             QStringLiteral("KIOSA 3")}));
    }

    // What only the administrator can mend is said as it is on the status line, under the
    // visitors' words, and in the log; the kiosk serves again once it is mended. A screen
    // reader reads the status line as shown.
    void whatOnlyTheAdministratorCanMendIsSaid_data() {
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("mendIt");
        QTest::addColumn<QString>("said");
        TestServer root;
        const QString create = root.query("SHOW CREATE PROCEDURE kios_tenant").value(0).value(2);
        QTest::newRow("anonymous accounts, as an old default install makes them")
            << "CREATE USER ''@'localhost'; CREATE USER ''@'kantor-db'"
            << "DROP USER ''@'localhost', ''@'kantor-db'"
            << "The database server has anonymous accounts (''@'kantor-db', ''@'localhost'), "
               "so the queue service cannot tell which account signed in and serves nothing. "
               "Remove them (DROP USER, as mariadb-secure-installation does).";
        // The account's grant of the procedure goes with it.
        QTest::newRow("a procedure of the kiosk missing")
            << "DROP PROCEDURE kios_tenant"
            << create + "; GRANT EXECUTE ON PROCEDURE kios_tenant TO '" + kUser + "'@'%'"
            << "Akun basis data program ini tidak dapat menjalankan prosedur kios_tenant: "
               "layanan antrian di server belum memilikinya (perlu ditingkatkan: muat "
               "procedures.sql yang baru dari paket program, lalu desk_account.sql), atau akun "
               "ini belum diberi haknya (jalankan desk_account.sql untuk akun ini).";
    }
    void whatOnlyTheAdministratorCanMendIsSaid() {
        QFETCH(QString, breakIt);
        QFETCH(QString, mendIt);
        QFETCH(QString, said);
        TestServer root;
        root.exec(breakIt);
        auto mend = qScopeGuard([&] { root.exec(mendIt); });
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("The queue service did not answer: .*" +
                                                QRegularExpression::escape(said.left(40))));
        Kiosk k;
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::ServerDown, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(k.window->statusText(),
                                  QStringLiteral("Layanan tidak tersedia\n") + said, kWaitMs);
        QCOMPARE(unreadTexts(*k.window), QStringList());

        mend.dismiss();
        root.exec(mendIt);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QCOMPARE(k.window->statusText(), QStringLiteral("Sentuh layanan yang Anda tuju"));
        QCOMPARE(unreadTexts(*k.window), QStringList());
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Showing, kWaitMs);
        QCOMPARE(unreadTexts(*k.window), QStringList());
    }

    // A press the server refused says plainly that no ticket was issued, until the kiosk has
    // asked the server again.
    void aRefusedPressSaysNoTicketWasIssued() {
        TestServer root;
        Kiosk k;
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        root.exec("UPDATE tenant SET tenant_aktif = 0 WHERE tenant_id = '" + kTenantA + "'");
        auto reopen = qScopeGuard([&] {
            root.exec("UPDATE tenant SET tenant_aktif = 1 WHERE tenant_id = '" + kTenantA + "'");
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("out of service"));
        k.flow->press(kTenantA);
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::ServerDown, kWaitMs);
        QCOMPARE(k.window->statusText(),
                 QStringLiteral("Tiket tidak terbit. Layanan tidak tersedia, silakan coba lagi "
                                "sebentar lagi."));
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QVERIFY(!k.window->buttonFor(kTenantA));
        QCOMPARE(tickets(root), QStringList());
    }

    // None of the configured tenants is known to the server, or reachable by the account.
    void noKnownTenantIsSaid() {
        Kiosk k(PrinterStandIn::Mode::Ready, TestServer::port(),
                {QStringLiteral("NOSUCH"), kTenantC});
        QTRY_COMPARE_WITH_TIMEOUT(k.flow->state(), State::Ready, kWaitMs);
        QTest::qWait(kTiming.refreshMs * 2);
        QVERIFY(!k.window->buttonFor(kTenantC));
        QCOMPARE(k.window->statusText(),
                 QStringLiteral("Belum ada layanan di kios ini. Mohon hubungi petugas."));
    }

    // KIOS_SCREENSHOT=path writes the screen with its buttons up, for the README.
    // The kiosk from its folder: a setting it cannot work without puts the screen that says
    // why (with the file and the key) in place of the buttons; a missing office name is only
    // noted, and the kiosk serves under the default name.
    void theKioskStopsOnlyForWhatItCannotDoWithout_data() {
        QTest::addColumn<QByteArray>("kios");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("serves");
        QTest::newRow("no office")
            << QByteArray("tenant=KIOSA\nprinter=none\n") << "office" << true;
        QTest::newRow("no printer") << QByteArray("tenant=KIOSA\noffice=K\n") << "printer" << false;
        QTest::newRow("a bad zone, a bad paper")
            << QByteArray("tenant=KIOSA,,KIOSB\nprinter=none\npaper=76\noffice=K\n") << "tenant"
            << false;
    }
    void theKioskStopsOnlyForWhatItCannotDoWithout() {
        QFETCH(QByteArray, kios);
        QFETCH(QString, named);
        QFETCH(bool, serves);
        QTemporaryDir folder;
        writeKioskFolder(folder.path(), TestServer::port(), kios);
        KiosApp app(folder.path());
        const QString file = folder.path() + QStringLiteral("/config/configuration.ini");
        const QStringList& messages = app.settingsReport().messages;
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.first().startsWith(file + QStringLiteral(": [kios] ") + named + ' '),
                 qPrintable(messages.join('\n')));
        QCOMPARE(app.flow() != nullptr, serves);
        if (serves) {
            QCOMPARE(&app.screen(), app.window());
            QVERIFY(app.window()->findChild<QLabel*>() != nullptr);
            bool headed = false;
            for (const QLabel* l : app.window()->findChildren<QLabel*>()) {
                headed = headed || l->text() == KiosSettings().office;
            }
            QVERIFY(headed);
        } else {
            const auto* problem = qobject_cast<QLabel*>(&app.screen());
            QVERIFY(problem);
            for (const QString& m : messages) {
                QVERIFY2(problem->text().contains(m), qPrintable(problem->text()));
            }
        }
    }

    void screenshot() {
        const QString path = qEnvironmentVariable("KIOS_SCREENSHOT");
        if (path.isEmpty()) {
            QSKIP("KIOS_SCREENSHOT not set");
        }
        issueBefore(kTenantA, 4);
        Kiosk k;
        k.window->setFixedSize(1280, 1024);
        k.window->setLogo(loadTransparentBitmap(QStringLiteral(KIOS_BUILD_DIR "/image/logo.bmp")));
        QTRY_VERIFY_WITH_TIMEOUT(k.window->buttonFor(kTenantB), kWaitMs);
        QTest::qWait(200);
        QVERIFY(k.window->grab().save(path));
    }
};

QTEST_MAIN(TestKiosService)
#include "tst_kiosservice.moc"
