// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "RunningDisplay.h"

using namespace RunningLayar;

// The display as a whole, in this process: its folder and settings, the poller's thread on
// the test server, the screen and the voice heard through ALSA, with calls made by the
// service's call procedure as counters make them.
class TestLayarApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_zone = std::make_unique<LayarZone>(QStringLiteral("LAP"));
        QCOMPARE(m_zone->makeAccount(zoneList()), QString());
    }

    // Two calls and a recall of the first commit while a poll waits (the zone's tenant table
    // is locked): one poll reads all three, the screen lists them at once and shows them in
    // the order made; the voice says the two calls short, in order, one chime for both, and
    // the recall, whose first call still waits, not again.
    void aBurstInOnePollIsHeardShort() {
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(*m_zone, zoneList());
        RunningDisplay d(folder.path());
        QVERIFY(d.ready());
        const QString b7 = m_zone->ticket(m_zone->tenantB(), 7);
        const QString a123 = m_zone->ticket(m_zone->tenantA(), 123);

        TestServer lock;
        lock.exec(QStringLiteral("LOCK TABLES tenant READ LOCAL, tenant AS t WRITE"));
        QTest::qWait(400);  // a poll is now waiting for the lock
        m_zone->call(b7, "3");
        const qint64 b7Id = lastCallId(*m_zone, b7);
        m_zone->call(a123, "12");
        m_zone->call(b7, "3");
        lock.exec(QStringLiteral("UNLOCK TABLES"));

        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 1, 5000);
        QCOMPARE(d.ids(0),
                 (QList<qint64>{b7Id, lastCallId(*m_zone, a123), lastCallId(*m_zone, b7)}));
        QVERIFY(d.batches.at(0).at(0).fresh && d.batches.at(0).at(1).fresh);
        const QStringList rows = d.app.window().historyRows();
        // The full name does not fit a row of the window: the short name, the tenant's id
        // where none is set.
        QVERIFY2(rows.size() == 3 &&
                     rows.at(1).section(" | ", 0, 1) == "A 123 | Loket 12 " + m_zone->tenantA() &&
                     rows.at(0).endsWith(" | ULANG"),
                 qPrintable(rows.join('\n')));
        QCOMPARE(d.app.window().latestCall()->number, 7);
        QTRY_COMPARE(d.app.window().latestCall()->number, 123);

        QTRY_COMPARE_WITH_TIMEOUT(d.announced, 2, 30000);
        const CallSpeech::Call first{"B", 7, "3", m_zone->nameB(), false};
        const CallSpeech::Call second{"A", 123, "12", m_zone->nameA(), false};
        QCOMPARE(heard(speaker, recordings),
                 expectedShort(first, true) + expectedShort(second, false));
        verifyNoOverlap(speaker.clips());
        QTest::qWait(500);
        QCOMPARE(d.announced, 2);
    }

    // A call that cannot be said within the age limit of its making (here stamped by the
    // server 15 s before it commits, with a limit of 10 s) is on the screen, not heard, and
    // the log says so; one stamped two minutes behind the newest call seen (a node's clock
    // behind) is listed, and the log names the clocks.
    void lateAndSkewedCallsAreListed() {
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(*m_zone, m_zone->tenantA());
        QFile ini(folder.path() + "/config/configuration.ini");
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("voice_age_limit=10\n");
        ini.close();
        RunningDisplay d(folder.path());
        QVERIFY(d.ready());
        QVERIFY(d.app.settingsErrors().isEmpty());
        const auto insert = [&](const QString& ticket, const QString& loket, int secondsBack) {
            m_zone->root().exec(
                QStringLiteral("INSERT INTO antrian_panggil "
                               "(ar_id, ar_loket, tenant_id, ap_recall, called_at) "
                               "VALUES (%1, '%2', '%3', 0, NOW(6) - INTERVAL %4 SECOND)")
                    .arg(ticket, loket, m_zone->tenantA())
                    .arg(secondsBack));
        };
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Call A 071 at loket 4 .* was not announced: it "
                                                "could not begin within the voice's age limit"));
        insert(m_zone->ticket(m_zone->tenantA(), 71), "4", 15);
        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 1, 5000);
        QVERIFY(d.batches.at(0).at(0).fresh);
        QTRY_COMPARE(d.app.window().latestCall()->number, 71);
        QTest::qWait(1000);
        QCOMPARE(d.announced, 0);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Call A 072 at loket 5 is stamped .* the servers' "
                                                "clocks disagree"));
        insert(m_zone->ticket(m_zone->tenantA(), 72), "5", 120 + 15);
        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 2, 5000);
        QVERIFY(d.batches.at(1).at(0).call.number == 72);
        const QStringList rows = d.app.window().historyRows();
        const auto row = [&rows](const QString& start) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows.at(i).startsWith(start)) {
                    return i;
                }
            }
            return qsizetype{-1};
        };
        QVERIFY2(row("A 071 | Loket 4") >= 0 && row("A 071 | Loket 4") < row("A 072 | Loket 5"),
                 qPrintable(rows.join('\n')));
        QTest::qWait(500);
        QVERIFY(speaker.clips().isEmpty());
    }

    // A call takes its id, then another session's call with a higher id commits first: the
    // display shows the higher one, and the lower one when it commits; neither is lost.
    void aHigherIdCommittedFirstLosesNeither() {
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(*m_zone, zoneList());
        RunningDisplay d(folder.path());
        d.app.voice().setMode(VoiceMode::Off);
        QVERIFY(d.ready());
        const QString slow = m_zone->ticket(m_zone->tenantA(), 40);
        const QString fast = m_zone->ticket(m_zone->tenantA(), 41);

        TestServer session;
        session.exec(QStringLiteral("START TRANSACTION;"
                                    "INSERT INTO antrian_panggil "
                                    "(ar_id, ar_loket, tenant_id, ap_recall, called_at) "
                                    "VALUES (%1, '5', '%2', 0, NOW(6))")
                         .arg(slow, m_zone->tenantA()));
        const qint64 lower = session.value(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
        m_zone->call(fast, "6");
        const qint64 higher = lastCallId(*m_zone, fast);
        QVERIFY(higher > lower);
        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 1, 5000);
        QCOMPARE(d.ids(0), QList<qint64>{higher});
        QTest::qWait(700);
        session.exec(QStringLiteral("COMMIT"));
        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 2, 5000);
        QCOMPARE(d.ids(1), QList<qint64>{lower});
        QVERIFY(d.batches.at(1).at(0).fresh);
        QTest::qWait(700);
        QCOMPARE(d.batches.size(), 2);
        QTRY_COMPARE(d.app.window().latestCall()->callId, lower);
        const QStringList rows = d.app.window().historyRows();
        QVERIFY2(rows.value(0).startsWith("A 040") && rows.value(1).startsWith("A 041"),
                 qPrintable(rows.join('\n')));
    }

    // A recall is a new call: shown with its mark and announced again, "panggilan ulang" first,
    // in the office's own recording from config/audio/, the rest from audio/.
    void aRecallIsAnnouncedAgain() {
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(*m_zone, m_zone->tenantA());
        Recordings office;
        for (const FragmentSpec& f : fragmentTable()) {
            office.remove(f.fragment);
        }
        QList<short> own(1500);
        for (qsizetype k = 0; k < own.size(); ++k) {
            own[k] = static_cast<short>(k % 30 < 15 ? 7000 : -7000);
        }
        QVERIFY(office.write(Fragment::PanggilanUlang, own));
        QVERIFY(QFile::link(office.dir(), folder.path() + QStringLiteral("/config/audio")));
        RunningDisplay d(folder.path());
        QVERIFY(d.ready());
        const QString a9 = m_zone->ticket(m_zone->tenantA(), 9);
        m_zone->call(a9, "2");
        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 1, 5000);
        m_zone->call(a9, "2");
        QTRY_COMPARE_WITH_TIMEOUT(d.batches.size(), 2, 5000);
        QVERIFY(d.batches.at(1).at(0).call.recall);
        QTRY_COMPARE(d.app.window().latestCall()->callId, lastCallId(*m_zone, a9));
        // One tenant in the zone: the counter is not named with it.
        const QStringList rows = d.app.window().historyRows();
        QVERIFY2(rows.value(0).startsWith("A 009 | Loket 2 | ") &&
                     rows.value(0).endsWith(" | ULANG") &&
                     rows.value(1).startsWith("A 009 | Loket 2 | ") &&
                     !rows.value(1).endsWith(" | ULANG"),
                 qPrintable(rows.join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(d.announced, 2, 30000);
        QStringList expected =
            expectedHeard({"A", 9, "2", "", false}) + expectedHeard({"A", 9, "2", "", true});
        const qsizetype ulang = expected.indexOf(QStringLiteral("panggilan-ulang"));
        QVERIFY(ulang > 0);
        QVERIFY(sameSound(speaker.clips().value(ulang).data, own));
        expected[ulang] = QStringLiteral("?");
        QCOMPARE(heard(speaker, recordings), expected);
    }

    // Calls made before the display starts are its starting screen: listed, not announced.
    void theCallsBeforeTheStartAreListedSilently() {
        const QString a1 = m_zone->ticket(m_zone->tenantA(), 61);
        m_zone->call(a1, "8");
        Speaker speaker;
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        folder.writeZoneConfig(*m_zone, m_zone->tenantA());
        RunningDisplay d(folder.path());
        QVERIFY(d.ready());
        QCOMPARE(d.initial.size(), 1);
        QCOMPARE(d.initial.at(0).last().call.callId, lastCallId(*m_zone, a1));
        QVERIFY(!d.initial.at(0).last().fresh);
        QCOMPARE(d.app.window().latestCall()->number, 61);
        QVERIFY(!d.app.window().blinking());
        QTest::qWait(500);
        QCOMPARE(d.announced, 0);
        QCOMPARE(d.app.voice().pending(), 0);
        QVERIFY(speaker.clips().isEmpty());
    }

    // What is wrong in the configuration is on the screen with its file and key, and the
    // display then reads nothing; a first start copies the default configuration.
    void badSettingsAreShownWithFileAndKey_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<bool>("polls");
        QTest::newRow("first start: the default names no zone and no account")
            << QString() << QStringList{"[layar] tenant", "[connections] user"} << false;
        QTest::newRow("no server")
            << "[connections]\nuser=x\npassword=y\n[layar]\ntenant=A\nkantor=K\n"
            << QStringList{"[connections] server"} << false;
        QTest::newRow("a bad colour still polls")
            << "[connections]\nserver=127.0.0.1\nuser=x\npassword=y\n[layar]\ntenant=A\n"
               "kantor=K\nwarna_teks=terang\n"
            << QStringList{"[layar] warna_teks"} << true;
    }
    void badSettingsAreShownWithFileAndKey() {
        QFETCH(QString, ini);
        QFETCH(QStringList, named);
        QFETCH(bool, polls);
        Recordings recordings;
        LayarFolder folder(recordings.dir());
        QDir(folder.path()).mkpath("config-default");
        QVERIFY(QFile::copy(LAYAR_BUILD_DIR "/config-default/configuration.ini",
                            folder.path() + "/config-default/configuration.ini"));
        const QString file = folder.path() + "/config/configuration.ini";
        if (!ini.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toUtf8());
        }
        LayarApp app(folder.path());
        QVERIFY(QFileInfo(file).isFile());
        const QString shown = app.window().settingsError();
        QCOMPARE(app.settingsErrors().join('\n'), shown);
        for (const QString& key : named) {
            QVERIFY2(shown.contains(file) && shown.contains(key), qPrintable(shown));
        }
        QCOMPARE(app.settingsErrors().size(), named.size());
        QCOMPARE(app.polling(), polls);
    }

private:
    QString zoneList() const { return m_zone->tenantA() + "," + m_zone->tenantB(); }

    std::unique_ptr<LayarZone> m_zone;
};

QTEST_MAIN(TestLayarApp)
#include "tst_layarapp.moc"
