// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include "layar/LayarWindow.h"
#include "platform/widgets/LedDisplay.h"
#include "settings/IniFile.h"
#include "settings/SectionReader.h"
#include "support/AccessibilityLog.h"

// Feeds a display window hand-made calls, waiting counts and settings, then checks what it shows,
// when it changes and how it is laid out. Two small helpers supply the calls and a two-tenant
// configuration; a test pushes them into a LayarWindow and reads back its texts, geometry or
// accessible names. Timers in the window advance only while the event loop runs, so checks made
// straight after a push see the state before any hold has expired, and the waiting checks let time
// pass. Two timing tests keep the window's own hold and therefore run for seconds. The metatype
// lets lists of tenants be test data columns.
Q_DECLARE_METATYPE(ZoneTenant)

namespace {

// Fixed base for the made-up calls, at 14:00, so the times expected in the rows do not depend on
// when the test runs.
const QDateTime kNoon(QDate(2026, 12, 17), QTime(14, 0));

// One id fills three fields: the call, the ticket and, as minutes after kNoon, the time. Id 3 is
// therefore ticket 3 called at 14:03, and rising ids give rising times.
CallEvent call(qint64 id, const QString& letter, int number, const QString& loket,
               const QString& tenant = QStringLiteral("DUKCAPIL"), bool recall = false) {
    return {.callId = id,
            .ticketId = id,
            .tenantId = tenant,
            .letter = letter,
            .number = number,
            .loket = loket,
            .calledAt = kNoon.addSecs(id * 60),
            .recall = recall};
}

// Fields not set here keep the defaults of LayarSettings. Each call returns equal values, so a
// test may also use the result as its expected text.
LayarSettings settings() {
    LayarSettings s;
    s.tenants = {QStringLiteral("DUKCAPIL"), QStringLiteral("SAMSAT")};
    s.officeName = QStringLiteral("KANTOR PELAYANAN TERPADU KOTA MADIUN");
    s.runningText = QStringLiteral("Selamat datang. Siapkan KTP-el dan nomor antrian Anda.");
    return s;
}

}  // namespace

// Each test builds its own window and destroys it on return, so no call, hold time or setting
// passes from one test to the next.
class TestLayarWindow : public QObject {
    Q_OBJECT
private slots:
    // Call 1 takes the empty place on arrival. Calls 2 and 3 come while it is held, so they queue
    // and are then shown in the order they came, each after a hold cut to 150 ms.
    void theLatestCallHoldsItsPlaceAndLaterOnesWait() {
        LayarWindow w(settings());
        w.setHoldMs(150);
        w.setBlinkMs(10);
        w.show();
        // Before the first call there is nothing to show, so latestCall() may be dereferenced only
        // once a call has been pushed.
        QVERIFY(!w.latestCall());
        w.enqueueCall(call(1, "A", 123, "12"));
        QCOMPARE(w.latestCall()->callId, 1);
        QVERIFY(w.blinking());
        w.enqueueCall(call(2, "B", 45, "1", "SAMSAT"));
        w.enqueueCall(call(3, "A", 124, "3"));
        // The event loop has not run since the first call, so the 150 ms hold cannot have ended
        // however slow the machine is.
        QCOMPARE(w.latestCall()->callId, 1);
        QCOMPARE(w.callsWaiting(), 2);
        // From here the checks run the event loop, which lets the blink and the hold expire.
        QTRY_VERIFY(!w.blinking());
        QTRY_COMPARE(w.latestCall()->callId, 2);
        QTRY_COMPARE(w.latestCall()->callId, 3);
        QCOMPARE(w.callsWaiting(), 0);
    }

    // A call alone holds the place five seconds; one that comes meanwhile is listed at once
    // and takes the place within a second.
    void theHoldIsFiveSecondsAndShortWhileCallsWait() {
        // The hold is not shortened here, because its real length is what this test measures.
        LayarWindow w(settings());
        w.enqueueCall(call(1, "A", 1, "1"));
        // Longer than the short hold and well inside the long one: call 1 has had its second by
        // the time call 2 arrives.
        QTest::qWait(1500);
        QCOMPARE(w.latestCall()->callId, 1);
        w.enqueueCall(call(2, "A", 2, "1"));
        // The list and the large place are separate: call 2 is already listed while call 1 still
        // holds the place.
        QCOMPARE(w.historyRows().size(), 2);
        QCOMPARE(w.latestCall()->callId, 1);
        // One second for the change, with 200 ms of slack for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(w.latestCall()->callId, 2, 1200);
        QTest::qWait(3000);
        QCOMPARE(w.latestCall()->callId, 2);
    }

    // A call a second, thirty times, with the shipped hold: each call is in the list as it
    // arrives, and the latest-call place is never more than a few seconds behind.
    void aCallASecondKeepsTheScreenCurrent() {
        LayarWindow w(settings());
        w.show();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> shownAt(31, -1);
        int worstBehindMs = 0;
        for (int i = 1; i <= 30; ++i) {
            // The counter cycles through 1 to 7: call 6 goes to 7, call 7 back to 1.
            w.enqueueCall(call(i, "A", i, QString::number(i % 7 + 1)));
            // Numbers are padded to three digits, so call 7 must start with "A 007 ". value(0)
            // gives an empty string for an empty list, which fails the check instead of stopping
            // the program.
            QVERIFY2(w.historyRows().value(0).startsWith(
                         QStringLiteral("A %1 ").arg(i, 3, 10, QChar('0'))),
                     qPrintable(w.historyRows().join('\n')));
            // Paces the calls at one a second. The short waits inside run the window's timers and
            // sample the place about twenty times between two calls.
            const QDeadlineTimer next(1000);
            while (!next.hasExpired()) {
                QTest::qWait(50);
                const qint64 shown = w.latestCall()->callId;
                if (shownAt[shown] < 0) {
                    shownAt[shown] = clock.elapsed();
                }
                // The call shown is behind the newest by the time since the first one after it
                // came.
                if (shown < i) {
                    // Call 1 comes at about 0 ms, so call n + 1 comes at about n * 1000. With call
                    // 4 still shown at 6500 ms, call 5 came near 4000 and the place is 2500 ms
                    // behind. Rounds may overrun a little, which makes this figure err on the high
                    // side.
                    worstBehindMs = std::max<int>(worstBehindMs,
                                                  static_cast<int>(clock.elapsed() - shown * 1000));
                }
            }
        }
        QVERIFY2(worstBehindMs <= 3000, qPrintable(QString::number(worstBehindMs)));
        // After the last arrival the remaining queue must drain too, ending on the newest call.
        QTRY_COMPARE_WITH_TIMEOUT(w.latestCall()->callId, 30, 3000);
    }

    // Eight calls go into a list of six rows, so calls 8 down to 3 remain and the two oldest drop
    // out.
    void theHistoryIsNewestFirstWithRecallsMarked() {
        LayarSettings s = settings();
        s.history = 6;
        LayarWindow w(s);
        w.setHoldMs(0);
        // Two tenants in the waiting list make the rows name the tenant. The next test has the
        // same settings but a single entry here, and its row carries no tenant.
        w.setWaiting({{"DUKCAPIL", "DUKCAPIL", 12, "A", "DUKCAPIL"},
                      {"SAMSAT", "SAMSAT", 3, "B", "SAMSAT"}});
        for (int i = 1; i <= 8; ++i) {
            // Odd ids belong to DUKCAPIL with letter A, even ones to SAMSAT with letter B. Only
            // call 7 is a recall.
            w.enqueueCall(call(i, i % 2 == 1 ? "A" : "B", 100 + i, QString::number(i),
                               i % 2 == 1 ? "DUKCAPIL" : "SAMSAT", i == 7));
        }
        QTRY_COMPARE(w.latestCall()->callId, 8);
        const QStringList rows = w.historyRows();
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0), QStringLiteral("B 108 | Loket 8 SAMSAT | 14:08"));
        // A recall shows its mark where the other rows show the time of the call.
        QCOMPARE(rows.at(1), QStringLiteral("A 107 | Loket 7 DUKCAPIL | ULANG"));
        QCOMPARE(rows.at(5), QStringLiteral("A 103 | Loket 3 DUKCAPIL | 14:03"));
    }

    void oneTenantNamesNoTenantAndWaitingCountsShow() {
        LayarWindow w(settings());
        w.setWaiting({{"DUKCAPIL", "DUKCAPIL", 12, "A", "DUKCAPIL"}});
        // With an empty letter the row starts at the padded number, with no blank in front.
        w.enqueueCall(call(1, "", 7, "2"));
        QCOMPARE(w.historyRows(), QStringList{"007 | Loket 2 | 14:01"});
        QCOMPARE(w.waitingRows(), QStringList{"DUKCAPIL  12 menunggu"});
        // A new list replaces the old one whole, and a tenant with nobody waiting keeps its row
        // with a zero.
        w.setWaiting({{"DUKCAPIL", "DUKCAPIL", 11, "A", "DUKCAPIL"},
                      {"SAMSAT", "SAMSAT", 0, "B", "SAMSAT"}});
        // The extra parentheses keep the comma of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(w.waitingRows(), (QStringList{"DUKCAPIL  11 menunggu", "SAMSAT  0 menunggu"}));
    }

    // The time is handed in, and the event loop does not run before the texts are read, so no
    // timer can replace it. The second date checks that a one-digit day gets no leading zero.
    void theClockAndDateAreIndonesian() {
        LayarWindow w(settings());
        w.showTime(QDateTime(QDate(2026, 12, 17), QTime(14, 5, 32)));
        QCOMPARE(w.dateText(), QStringLiteral("Kamis, 17 Desember 2026"));
        QCOMPARE(w.clockText(), QStringLiteral("14:05:32"));
        w.showTime(QDateTime(QDate(2027, 3, 7), QTime(8, 0)));
        QCOMPARE(w.dateText(), QStringLiteral("Minggu, 7 Maret 2027"));
    }

    void theDisconnectMarkShowsWhileDown() {
        LayarWindow w(settings());
        QVERIFY(w.connectionMark().isEmpty());
        // The mark gives the time passed in, to the minute: 14:06:10 reads 14:06. Reconnecting
        // clears it.
        w.setConnected(false, QDateTime(QDate(2026, 12, 17), QTime(14, 6, 10)));
        QCOMPARE(w.connectionMark(), QStringLiteral("Koneksi terputus 14:06"));
        w.setConnected(true);
        QVERIFY(w.connectionMark().isEmpty());
    }

    // "keys" lists the keys expected in the error messages, in the order of the messages; an empty
    // list means the settings are accepted.
    void badSettingsNameTheFileAndKey_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("keys");
        // This row and the next differ only in the spelling of the keys and must read the same.
        // Both repeat a tenant and put a blank after a comma.
        QTest::newRow("good")
            << "tenant=DUKCAPIL, SAMSAT,DUKCAPIL\nkantor=K\nwarna_latar=#101010\nriwayat=8\n"
            << QStringList{};
        QTest::newRow("good, today's names")
            << "tenant=DUKCAPIL, SAMSAT,DUKCAPIL\noffice=K\nbackground_color=#101010\nhistory=8\n"
            << QStringList{};
        QTest::newRow("missing") << "" << QStringList{"tenant", "office"};
        // The two literals join into "SAMSAT PAJAK", a tenant with a blank inside. The history
        // length 9 is refused, while 8 passes in the good rows. Messages name the key as the file
        // spells it.
        QTest::newRow("bad values")
            << "tenant=DUKCAPIL,SAMSAT "
               "PAJAK\nkantor=K\nsuara=loud\nvolume=101\nwarna_nomor=kuningish\nriwayat=9\n"
            << QStringList{"tenant", "suara", "volume", "warna_nomor", "riwayat"};
    }
    void badSettingsNameTheFileAndKey() {
        QFETCH(QString, ini);
        QFETCH(QStringList, keys);
        QTemporaryDir dir;
        const QString path = dir.filePath("configuration.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("[layar]\n" + ini).toUtf8());
        f.close();
        // The file is closed first, so its whole text is on disk when it is read.
        IniFile file(path);
        SettingsReport report;
        const LayarSettings s = LayarSettings::read(file, report);
        const QStringList& errors = report.messages;
        // Comparing the sizes first keeps errors.at(i) below within range.
        QCOMPARE(errors.size(), keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // The blank after the key stops a longer key with the same beginning from matching.
            QVERIFY2(errors.at(i).startsWith(path + ": [layar] " + keys.at(i) + " "),
                     qPrintable(errors.at(i)));
        }
        if (keys.isEmpty()) {
            // The repeated DUKCAPIL is dropped and the order of first appearance is kept.
            QCOMPARE(s.tenants, (QStringList{"DUKCAPIL", "SAMSAT"}));
            QCOMPARE(s.background, QColor(0x10, 0x10, 0x10));
            QCOMPARE(s.history, 8);
        }
        // Of the rows here, the two with a tenant error must set the flag and the two good ones
        // must not.
        QCOMPARE(report.stops, keys.contains("tenant"));
        // The window is built from whatever was read, even after errors, since it has to show the
        // message itself.
        LayarWindow w(s);
        w.resize(1280, 720);
        w.show();
        w.showSettingsError(errors.join('\n'));
        QCOMPARE(w.settingsError(), errors.join('\n'));
        // The message never covers the calls: the latest, the list of the last ones, the
        // header.
        const QLabel* box = w.findChild<QLabel*>("settingsError");
        QVERIFY(box);
        QVERIFY(!box->geometry().intersects(w.latestCallWidget()->geometry()));
        // geometry() is relative to a widget's parent, so only the window's direct children can be
        // compared with each other this way.
        for (const QLabel* l : w.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY(l == box || !box->geometry().intersects(l->geometry()));
        }
    }

    void everyTextIsNamedAndANewCallIsAnnounced() {
        AccessibilityLog events;
        if (!events.works()) {
            QSKIP("no platform accessibility");
        }
        LayarWindow w(settings());
        w.setWaiting({{"DUKCAPIL", "DUKCAPIL", 12, "A", "DUKCAPIL"},
                      {"SAMSAT", "SAMSAT", 3, "B", "SAMSAT"}});
        w.show();
        // Name changes made while the window was filled and shown do not count; what follows
        // belongs to the one call.
        events.nameChanges.clear();
        w.enqueueCall(call(1, "A", 123, "12"));
        // Exactly one change: a second would have the same call announced twice.
        QCOMPARE(events.nameChanges.count(w.latestCallWidget()), 1);
        QCOMPARE(accessibleName(w.latestCallWidget()),
                 QStringLiteral("NOMOR ANTRIAN A 123 LOKET 12 DUKCAPIL"));
        for (QLabel* l : w.findChildren<QLabel*>()) {
            if (l->isVisibleTo(&w) && !l->text().isEmpty()) {
                QCOMPARE(accessibleName(l), l->text());
            }
        }
        const auto* led = w.findChild<LedDisplay*>();
        // The name is the complete running text.
        QCOMPARE(accessibleName(const_cast<LedDisplay*>(led)), settings().runningText);
    }

    // From 720p to 4K, with the demo's names and names as long as the service takes: every
    // text at or above the readable minimum, one size for the rows of a list and for the
    // tenants of the waiting band, a tenant's full name only where it fits at that size, else
    // its short name, shortened rather than made smaller; nothing overlaps or leaves the
    // window.
    void everyTextReadsFromTheBackOfTheHall_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<ZoneTenant>>("zone");
        QTest::addColumn<bool>("shortNamesFit");
        const QList<ZoneTenant> demo{
            {"DUKCAPIL", "Dinas Kependudukan dan Pencatatan Sipil", 12, "A", "DUKCAPIL"},
            {"SAMSAT", "Kantor Bersama Samsat", 3, "B", "SAMSAT"}};
        // The limits of the service: the first name has 60 characters and its short name 16.
        // DUKCAPIL has an empty short name, so its id stands in.
        const QList<ZoneTenant> longest{
            {"BPPKAD", "Badan Pengelolaan Pendapatan dan Keuangan Daerah Kota Madiun", 104, "A",
             "BPPKAD KT MADIUN"},
            {"DPMPTSP", "Dinas Penanaman Modal dan Pelayanan Terpadu Satu Pintu", 7, "B",
             "DPMPTSP"},
            {"DUKCAPIL", "Dinas Kependudukan dan Pencatatan Sipil", 12, "C", ""},
            {"SAMSAT", "Kantor Bersama Samsat", 3, "D", "SAMSAT"}};
        // Four sizes with two zones give eight rows.
        for (const QSize size :
             {QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080), QSize(3840, 2160)}) {
            const QByteArray at =
                QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow("demo names, " + at) << size << demo << true;
            QTest::newRow("60 characters, " + at) << size << longest << false;
        }
    }
    void everyTextReadsFromTheBackOfTheHall() {
        QFETCH(QSize, size);
        QFETCH(QList<ZoneTenant>, zone);
        QFETCH(bool, shortNamesFit);
        LayarSettings s = settings();
        s.history = 8;
        LayarWindow w(s);
        w.setWaiting(zone);
        w.setHoldMs(0);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<CallEvent> calls;
        // Nine calls fill the eight rows and push call 1 out. Counters run from 3 to 27, so both
        // one-digit and two-digit numbers are laid out, and the tenants take turns.
        for (int i = 1; i <= 9; ++i) {
            const ZoneTenant& t = zone.at(i % zone.size());
            calls << call(i, t.letter, 120 + i, QString::number(i * 3), t.id, i == 5);
            w.enqueueCall(calls.last());
        }
        QTRY_COMPARE(w.latestCall()->callId, 9);
        // The large number takes at least a quarter of the height: 180 px at 720p, 540 px at 4K.
        QVERIFY(w.ticketPixelSize() >= size.height() / 4);

        const int minimum = qFloor(size.height() * LayarWindow::kMinTextShare);
        QHash<QString, QSet<int>> listSizes;
        QList<QRect> placed;
        for (QLabel* l : w.findChildren<QLabel*>()) {
            if (!l->isVisibleTo(&w) || l->text().isEmpty()) {
                continue;
            }
            QVERIFY2(l->font().pixelSize() >= minimum,
                     qPrintable(QString("%1 at %2 px").arg(l->text()).arg(l->font().pixelSize())));
            // Labels may sit inside other widgets, so their corners are mapped to the window
            // before rectangles are compared.
            const QRect r(l->mapTo(&w, QPoint(0, 0)), l->size());
            QVERIFY2(w.rect().contains(r), qPrintable(l->text()));
            // A line may be up to a quarter taller than its label: a label of 40 px accepts a line
            // height of 50.
            QVERIFY2(l->fontMetrics().height() <= l->height() + l->height() / 4,
                     qPrintable(l->text()));
            // A wrapping label may hold text wider than itself, so the width is checked only for
            // single lines.
            if (!l->wordWrap()) {
                QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                         qPrintable(l->text()));
            }
            // Each label is compared with those placed before it, which covers every pair once.
            for (const QRect& other : placed) {
                QVERIFY2(!other.intersects(r), qPrintable(l->text()));
            }
            placed << r;
            // All cells of the history share one group, so one font size must serve the whole
            // list; other labels are grouped by their own name.
            const QString list =
                l->objectName().startsWith("history") ? "history" : l->objectName();
            listSizes[list].insert(l->font().pixelSize());
        }
        // Exactly one size also means the group exists: a missing group would give 0.
        QCOMPARE(listSizes.value("history").size(), 1);
        QCOMPARE(listSizes.value("waiting").size(), 1);

        // Each name is the full one where that fits at its text's size, else the short one,
        // shortened only where even that does not fit; the demo's short names always fit.
        const auto verifyName = [shortNamesFit](const QLabel* l, const QString& before,
                                                const ZoneTenant& t, const QString& after) {
            // A failed check in here leaves only the lambda. The test is still marked as failed,
            // and the caller's loop goes on.
            const QString shown = l->text();
            QVERIFY2(shown.startsWith(before) && shown.endsWith(after), qPrintable(shown));
            // Cuts the name from between its fixed parts: "DUKCAPIL  12 menunggu" without "  12
            // menunggu" leaves DUKCAPIL.
            const QString name =
                shown.mid(before.size(), shown.size() - before.size() - after.size());
            const QString shortName = t.shortName.isEmpty() ? t.id : t.shortName;
            const bool fullFits =
                l->fontMetrics().horizontalAdvance(before + t.name + after) <= l->width();
            // Works both ways: a full name that fits must be used, and one that does not fit must
            // not be.
            QCOMPARE(name == t.name, fullFits);
            if (!fullFits) {
                // U+2026 is the ellipsis. "BPPKAD KT…" without it must be a beginning of the short
                // name.
                const bool elided = name.endsWith(QChar(0x2026));
                QVERIFY2(elided ? shortName.startsWith(name.chopped(1)) : name == shortName,
                         qPrintable(shown));
                QVERIFY2(!elided || !shortNamesFit, qPrintable(shown));
            }
        };
        const QList<QLabel*> lokets = w.findChildren<QLabel*>("historyLoket");
        for (qsizetype i = 0; i < 8; ++i) {
            // Newest first: row 0 belongs to call 9 and row 7 to call 2.
            const CallEvent& c = calls.at(calls.size() - 1 - i);
            // Finds an entry each time, because the calls took their tenant ids from this zone.
            const auto t = std::find_if(zone.begin(), zone.end(),
                                        [&c](const ZoneTenant& z) { return z.id == c.tenantId; });
            verifyName(lokets.at(i), "Loket " + c.loket + " ", *t, "");
        }
        const QList<QLabel*> waiting = w.findChildren<QLabel*>("waiting");
        QCOMPARE(waiting.size(), zone.size());
        for (qsizetype i = 0; i < zone.size(); ++i) {
            verifyName(waiting.at(i), "", zone.at(i),
                       QString("  %1 menunggu").arg(zone.at(i).waiting));
        }

        const QByteArray dir = qgetenv("LAYAR_SCREENSHOT_DIR");
        // Saves a picture only when the variable names a directory, and only from the one row with
        // the demo names at 1920x1080.
        if (!dir.isEmpty() && size == QSize(1920, 1080) && zone.size() == 2) {
            w.setBlinkMs(1);
            // The grab waits for the blink to end, so the picture does not depend on its phase.
            QTRY_VERIFY(!w.blinking());
            // Connection lost at 14:06:20, with the clock then set to 14:07:05.
            w.setConnected(false, kNoon.addSecs(380));
            w.showTime(kNoon.addSecs(425));
            QVERIFY(w.grab().save(QString::fromLocal8Bit(dir) + "/layar.png"));
        }
    }
};

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestLayarWindow)
#include "tst_layarwindow.moc"
