// SPDX-License-Identifier: GPL-3.0-or-later
// The report's two procedures called as the report account: the rows they answer, the
// tenants they reach, the lists and periods they refuse, and the account's one right.
#include <QtTest>

#include "ReportHall.h"
#include "server/SqlSession.h"

// Checks the report procedures against the hall that ReportHall sets up. The cases share one
// m_hall and log in with its user and password, each over its own TCP session. The account is made
// before the first case with tenants A, B and C, so tenant D stands for one that is out of reach.
// The last case remakes that account in another role and then gives the report role back.
class ReportServiceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_hall = std::make_unique<ReportHall>(QStringLiteral("RPS"));
        // The list is written with spaces around one comma on purpose: laporan_tenant must still
        // find three tenants further down.
        QCOMPARE(m_hall->makeAccount(m_hall->tenant('A') + " , " + m_hall->tenant('B') + ',' +
                                     m_hall->tenant('C')),
                 QString());
    }

    // One row a ticket of the period with its first call, its counter and its recalls; the
    // day after the period and the unreachable tenant give none, even when named.
    void ticketsOfThePeriod() {
        SqlSession s = SqlSession::tcp(m_hall->user(), m_hall->password());
        QVERIFY2(s.connected(), qPrintable(s.connectError()));
        // D is named although the account is not listed with it, and C is left out although it is.
        const QString all =
            m_hall->tenant('A') + ", " + m_hall->tenant('B') + ',' + m_hall->tenant('D');
        const SqlResult r =
            s.call(QStringLiteral("laporan_antrian"),
                   {all, QStringLiteral("2026-11-30"), QStringLiteral("2026-12-01")});
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.columns,
                 (QStringList{"tenant_id", "ar_tanggal", "diambil", "panggilan", "ulang"}));
        QCOMPARE(r.rows.size(), 9);
        // Stays empty when no row has a recall, so the comparison below fails instead of passing
        // unnoticed.
        QStringList recalled;
        for (const QStringList& row : r.rows) {
            QVERIFY(row.at(0) != m_hall->tenant('D'));
            if (row.at(4) == u"1") {
                recalled = row;
            }
        }
        // mid(1) drops the tenant. The fourth column joins the time of the first call, with
        // microseconds, and the counter in one text: "2026-11-30 08:12:00.000000 1" is counter 1.
        QCOMPARE(recalled.mid(1), (QStringList{"2026-11-30", "2026-11-30 08:01:00",
                                               "2026-11-30 08:12:00.000000 1", "1"}));
        // Empty: every tenant the account reaches.
        QCOMPARE(s.call(QStringLiteral("laporan_antrian"),
                        {QString(), QStringLiteral("2026-11-30"), QStringLiteral("2026-12-02")})
                     .rows.size(),
                 10);
        const SqlResult t = s.call(QStringLiteral("laporan_tenant"), {QString()});
        QCOMPARE(t.rows.size(), 3);
        QCOMPARE(t.rows.at(0).mid(0, 3),
                 (QStringList{m_hall->tenant('A'), QStringLiteral("Layanan A"), "10"}));
        // A NULL from the database must arrive as a null string, not as "" or "0".
        QVERIFY(t.rows.at(1).at(2).isNull());
        // Only the length is checked: 19 characters is a date and time to the second, as in
        // "2026-11-30 08:01:00".
        QCOMPARE(t.rows.at(0).at(3).size(), 19);
        // Naming an unreachable tenant gives no rows; it does not widen the answer to the tenants
        // in reach.
        QCOMPARE(s.call(QStringLiteral("laporan_tenant"), {m_hall->tenant('D')}).rows.size(), 0);
    }

    void refusedPeriodsAndLists_data() {
        QTest::addColumn<QString>("tenants");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("end before start") << ""
                                          << "2026-12-02"
                                          << "2026-12-01";
        // 365 days apart, but 366 days when both ends are counted.
        QTest::newRow("a year") << ""
                                << "2026-01-01"
                                << "2027-01-01";
        // 2026 is not a leap year, so the text has the form of a date but names no day.
        QTest::newRow("no such day") << ""
                                     << "2026-02-29"
                                     << "2026-03-01";
        QTest::newRow("not a date") << ""
                                    << "1 Desember"
                                    << "2026-12-31";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // The period is valid here, so the list alone must cause the refusal.
        QTest::newRow("list too long") << QString(2001, QLatin1Char('A')) << "2026-12-01"
                                       << "2026-12-01";
        // Not refused: the text is compared as a tenant id and matches none, so the call succeeds
        // with no rows.
        QTest::newRow("list as SQL") << "') OR 1=1 -- "
                                     << "2026-12-01"
                                     << "2026-12-01";
    }
    void refusedPeriodsAndLists() {
        QFETCH(QString, tenants);
        QFETCH(QString, from);
        QFETCH(QString, to);
        SqlSession s = SqlSession::tcp(m_hall->user(), m_hall->password());
        const SqlResult r = s.call(QStringLiteral("laporan_antrian"), {tenants, from, to});
        // currentDataTag() is a plain char pointer; the QByteArray makes this compare the text and
        // not the address.
        if (QTest::currentDataTag() == QByteArray("list as SQL")) {
            QVERIFY(r.ok);
            QCOMPARE(r.rows.size(), 0);
            return;
        }
        QVERIFY(!r.ok);
        // 1644 is the server's error for a SIGNAL that nothing handles, so the procedure itself
        // refused the input. The prefix of the message tells which procedure it was.
        QCOMPARE(r.error, 1644u);
        QVERIFY(r.message.startsWith(QStringLiteral("laporan_antrian: ")));
    }

    // The report account runs the report and nothing else; another role's account may not
    // run the report.
    void theAccountMayReportOnly() {
        SqlSession s = SqlSession::tcp(m_hall->user(), m_hall->password());
        const SqlResult take = s.call(QStringLiteral("antrian_ambil"), {m_hall->tenant('A')});
        // 1370 is a denied EXECUTE on a routine; 1142 below is a denied command on a table.
        QCOMPARE(take.error, 1370u);
        QCOMPARE(s.query(QStringLiteral("SELECT COUNT(*) FROM antrian")).error, 1142u);
        QCOMPARE(m_hall->makeAccount(m_hall->tenant('A'), QStringLiteral("layar")), QString());
        SqlSession layar = SqlSession::tcp(m_hall->user(), m_hall->password());
        QCOMPARE(layar.call(QStringLiteral("laporan_tenant"), {QString()}).error, 1370u);
        // Back to the report role, but listed with tenant A alone: a case added after this one has
        // to make the account again to reach B and C.
        QCOMPARE(m_hall->makeAccount(m_hall->tenant('A')), QString());
    }

private:
    std::unique_ptr<ReportHall> m_hall;
};

QTEST_GUILESS_MAIN(ReportServiceTest)
#include "tst_reportservice.moc"
