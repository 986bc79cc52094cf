// SPDX-License-Identifier: GPL-3.0-or-later
// The report's figures from the service's rows, against the same figures computed here
// independently from the raw tables (MariaDB's own PERCENTILE_CONT for the percentiles), and
// against the hall's known cases: a ticket never called, a recall, a counter's last call of
// the day, a break over an hour, a tenant without tickets, a period across a month's end and a
// tenant the account may not reach.
#include <QtTest>

#include "ReportHall.h"
#include "kelola/ReportFigures.h"
#include "kelola/ReportSource.h"
#include "queue/QueueConnection.h"

namespace {

// The figures of these tenants' tickets of the period as root reads them from the tables.
struct RawFigures {
    int taken = 0;
    int called = 0;
    int recalls = 0;
    QString median, p90, mean, longest;  // seconds, empty when nobody was called
};

RawFigures raw(TestServer& root, const QString& tenants, const QString& from, const QString& to) {
    const QString w =
        QStringLiteral(
            "WITH w AS (SELECT a.created_at,"
            "  (SELECT MIN(p.called_at) FROM antrian_panggil p WHERE p.ar_id = a.ar_id) AS f,"
            "  (SELECT COUNT(*) FROM antrian_panggil p WHERE p.ar_id = a.ar_id) AS n"
            "  FROM antrian a WHERE FIND_IN_SET(a.tenant_id, '%1')"
            "  AND a.ar_tanggal BETWEEN '%2' AND '%3'),"
            " v AS (SELECT TIMESTAMPDIFF(MICROSECOND, created_at, f) / 1e6 AS s"
            "  FROM w WHERE f IS NOT NULL) ")
            .arg(tenants, from, to);
    const QStringList row =
        root.query(w + QStringLiteral("SELECT (SELECT COUNT(*) FROM w), (SELECT COUNT(f) FROM w),"
                                      " (SELECT COALESCE(SUM(n - (n > 0)), 0) FROM w),"
                                      " (SELECT DISTINCT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER "
                                      "BY s) OVER () FROM v),"
                                      " (SELECT DISTINCT PERCENTILE_CONT(0.9) WITHIN GROUP (ORDER "
                                      "BY s) OVER () FROM v),"
                                      " (SELECT AVG(s) FROM v), (SELECT MAX(s) FROM v)"))
            .first();
    return {row.at(0).toInt(), row.at(1).toInt(), row.at(2).toInt(), row.at(3),
            row.at(4),         row.at(5),         row.at(6)};
}

void compareSeconds(std::optional<double> mine, const QString& theirs, const char* what) {
    if (theirs.isEmpty()) {
        QVERIFY2(!mine.has_value(), what);
        return;
    }
    QVERIFY2(mine.has_value(), what);
    QVERIFY2(std::abs(*mine - theirs.toDouble()) < 1e-6,
             qPrintable(QStringLiteral("%1: %2 against %3").arg(what).arg(*mine).arg(theirs)));
}

void compareRaw(const ServiceFigures& f, const RawFigures& r) {
    QCOMPARE(f.taken, r.taken);
    QCOMPARE(f.called, r.called);
    QCOMPARE(f.notCalled, r.taken - r.called);
    QCOMPARE(f.recalls, r.recalls);
    compareSeconds(f.wait.median, r.median, "median");
    compareSeconds(f.wait.p90, r.p90, "p90");
    compareSeconds(f.wait.mean, r.mean, "mean");
    compareSeconds(f.wait.longest, r.longest, "longest");
}

const ReportPeriod kPeriod{QDate(2026, 11, 30), QDate(2026, 12, 1)};

}  // namespace

class ReportFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_hall = std::make_unique<ReportHall>(QStringLiteral("RPF"));
        QCOMPARE(
            m_hall->makeAccount(
                QStringList{m_hall->tenant('A'), m_hall->tenant('B'), m_hall->tenant('C')}.join(
                    QLatin1Char(','))),
            QString());
        m_db = std::make_unique<QueueConnection>(
            QStringLiteral(DESK_BUILD_DESK_DIR "/lib/libmariadb.so.3"));
        m_db->client().apply(m_hall->settings());
    }

    // Each tenant's and the whole hall's figures are those of the raw rows; the unreachable
    // tenant D and the day after the period count nowhere.
    void figuresOfTheRawRows() {
        const Report r = ReportSource::load(m_db->client(), kPeriod, QString());
        QCOMPARE(r.tenants.size(), 3);
        const QString from = QStringLiteral("2026-11-30");
        const QString to = QStringLiteral("2026-12-01");
        for (int i = 0; i < 3; ++i) {
            const QString id = m_hall->tenant("ABC"[i]);
            QCOMPARE(r.tenants.at(i).id, id);
            compareRaw(r.tenants.at(i), raw(m_hall->root(), id, from, to));
        }
        const QString abc =
            m_hall->tenant('A') + ',' + m_hall->tenant('B') + ',' + m_hall->tenant('C');
        compareRaw(r.hall, raw(m_hall->root(), abc, from, to));
        QCOMPARE(r.hall.taken, 9);

        // Per hour: the p90 of the waits of the tickets first called in that hour.
        const QList<QStringList> hours = m_hall->root().query(
            QStringLiteral(
                "WITH f AS (SELECT a.created_at AS t,"
                " (SELECT MIN(p.called_at) FROM antrian_panggil p WHERE p.ar_id = a.ar_id) AS c"
                " FROM antrian a WHERE FIND_IN_SET(a.tenant_id, '%1')"
                " AND a.ar_tanggal BETWEEN '%2' AND '%3')"
                " SELECT DISTINCT HOUR(c), PERCENTILE_CONT(0.9) WITHIN GROUP"
                " (ORDER BY TIMESTAMPDIFF(MICROSECOND, t, c) / 1e6) OVER (PARTITION BY HOUR(c))"
                " FROM f WHERE c IS NOT NULL ORDER BY 1")
                .arg(abc, from, to));
        QCOMPARE(hours.size(), 2);  // 08 and 09
        for (const HourFigures& h : r.hours) {
            const auto it = std::find_if(hours.begin(), hours.end(), [&](const QStringList& row) {
                return row.at(0).toInt() == h.hour;
            });
            compareSeconds(h.p90, it == hours.end() ? QString() : it->at(1), "hour p90");
        }
    }

    // The cases the hall was laid out for, figure by figure.
    void knownCases() {
        const Report r = ReportSource::load(m_db->client(), kPeriod, QString());
        const ServiceFigures& a = r.tenants.at(0);
        QCOMPARE(a.taken, 7);
        QCOMPARE(a.called, 6);
        QCOMPARE(a.notCalled, 1);
        QCOMPARE(a.recalls, 1);
        // The recalled ticket waited until its first call: 11 minutes, not 19.
        QCOMPARE(*a.wait.longest, 102.0 * 60);  // 08:03 to 09:45
        // Within 10 minutes: 5:00.25 and 0:40 of six.
        QCOMPARE(a.standardMinutes, std::optional<int>(10));
        QCOMPARE(*a.withinStandard, 2.0 / 6);
        const ServiceFigures& b = r.tenants.at(1);
        QVERIFY(!b.standardSet);
        QVERIFY(!b.withinStandard);
        QCOMPARE(b.notCalled, 1);
        const ServiceFigures& c = r.tenants.at(2);
        QCOMPARE(c.taken, 0);
        QVERIFY(!c.wait.median && !c.wait.mean);
        // The hall measures against the standards that are set: A's alone.
        QVERIFY(r.hall.standardSet);
        QCOMPARE(*r.hall.withinStandard, 2.0 / 6);

        // Per counter. Loket 1 of A on 30 Nov: 08:05:00.25, 08:12, 09:45: one gap of 6:59.75,
        // then a break of 93 minutes. Loket 2 of A: 30 Nov one call (the day's last, no
        // gap), 1 Dec 08:00:10 and 08:25: 24:50. B's loket 1: one call, no estimate.
        QCOMPARE(r.counters.size(), 3);
        const CounterFigures& a1 = r.counters.at(0);
        QCOMPARE(a1.loket, QStringLiteral("1"));
        QCOMPARE(a1.called, 3);
        QCOMPARE(a1.recalls, 1);
        QCOMPARE(a1.serviceSamples, 1);
        QCOMPARE(*a1.serviceMedian, 419.75);
        const CounterFigures& a2 = r.counters.at(1);
        QCOMPARE(a2.loket, QStringLiteral("2"));
        QCOMPARE(a2.called, 3);
        QCOMPARE(a2.serviceSamples, 1);
        QCOMPARE(*a2.serviceMean, 1490.0);
        const CounterFigures& b1 = r.counters.at(2);
        QCOMPARE(b1.tenantId, m_hall->tenant('B'));
        QCOMPARE(b1.serviceSamples, 0);
        QVERIFY(!b1.serviceMedian);

        // Per day, across the month's end.
        QCOMPARE(r.days.size(), 2);
        QCOMPARE(r.days.at(0).day, QDate(2026, 11, 30));
        QCOMPARE(r.days.at(0).taken, 5);
        QCOMPARE(r.days.at(0).notCalled, 1);
        QCOMPARE(r.days.at(1).day, QDate(2026, 12, 1));
        QCOMPARE(r.days.at(1).taken, 4);

        // Per hour: taken by the hour of the ticket, called by that of the first call.
        QCOMPARE(r.hours.first().hour, 7);
        QCOMPARE(r.hours.first().taken, 1);
        QCOMPARE(r.hours.first().called, 0);
        QVERIFY(!r.hours.first().p90);
        QCOMPARE(r.hours.last().hour, 15);
        QCOMPARE(r.hours.last().taken, 1);
        QVERIFY(r.madeAt.isValid());
    }

    // A ticket of the server's today that nobody has called yet still waits: its day is not
    // over, so it is not a ticket never called; yesterday's is.
    void todaysUncalledTicketsStillWait() {
        const QString c = m_hall->tenant('C');
        m_hall->root().exec(
            QStringLiteral("INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, created_at) "
                           "VALUES ('%1', CURDATE(), 1, NOW() - INTERVAL 1 MINUTE),"
                           " ('%1', CURDATE() - INTERVAL 1 DAY, 1, NOW() - INTERVAL 1 DAY)")
                .arg(c));
        const QDate today =
            QDate::fromString(m_hall->root().value("SELECT CURDATE()"), Qt::ISODate);
        const Report r = ReportSource::load(m_db->client(), {today.addDays(-1), today}, c);
        m_hall->root().exec(QStringLiteral("DELETE FROM antrian WHERE tenant_id = '%1'").arg(c));
        QCOMPARE(r.hall.taken, 2);
        QCOMPARE(r.hall.called, 0);
        QCOMPARE(r.hall.notCalled, 1);
        QCOMPARE(r.hall.stillWaiting, 1);
        QCOMPARE(r.days.size(), 2);
        QCOMPARE(r.days.at(0).notCalled, 1);
        QCOMPARE(r.days.at(1).stillWaiting, 1);
        QCOMPARE(r.days.at(1).notCalled, 0);
    }

    // One tenant chosen, a tenant out of reach asked for by name, and a period without
    // tickets: the last two report nothing measured.
    void choiceReachAndEmptyPeriod() {
        const Report b = ReportSource::load(m_db->client(), kPeriod, m_hall->tenant('B'));
        QCOMPARE(b.tenants.size(), 1);
        QCOMPARE(b.hall.taken, 2);
        QCOMPARE(b.hall.called, 1);
        QVERIFY(!b.hall.standardSet);

        const Report d = ReportSource::load(m_db->client(), kPeriod, m_hall->tenant('D'));
        QVERIFY(d.tenants.isEmpty());
        QVERIFY(d.empty());

        const Report june = ReportSource::load(
            m_db->client(), ReportPeriod{QDate(2026, 6, 1), QDate(2026, 6, 30)}, QString());
        QVERIFY(june.empty());
        QCOMPARE(june.tenants.size(), 3);
        QVERIFY(june.hours.isEmpty() && june.counters.isEmpty() && june.days.isEmpty());
    }

    // The continuous percentile, rank p*(n-1) from 0 with linear interpolation.
    void percentile_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("expected");
        QTest::newRow("one value") << QList<double>{7} << 0.9 << 7.0;
        QTest::newRow("median of even") << QList<double>{1, 2, 3, 10} << 0.5 << 2.5;
        QTest::newRow("p90 of four") << QList<double>{1, 2, 3, 10} << 0.9 << 7.9;
        QTest::newRow("p90 of ten") << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 100} << 0.9 << 18.1;
    }
    void percentile() {
        QFETCH(QList<double>, values);
        QFETCH(double, p);
        QFETCH(double, expected);
        QVERIFY(std::abs(*ReportFigures::percentile(values, p) - expected) < 1e-9);
    }

private:
    std::unique_ptr<ReportHall> m_hall;
    std::unique_ptr<QueueConnection> m_db;
};

QTEST_GUILESS_MAIN(ReportFiguresTest)
#include "tst_reportfigures.moc"
