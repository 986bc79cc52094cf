// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "LayarZone.h"
#include "data/DbError.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"

namespace {

QString numbers(const QList<LayarCall>& calls) {
    QStringList out;
    for (const LayarCall& c : calls) {
        out << c.letter + c.number + QLatin1Char('@') + c.loket + (c.recall == u"1" ? "R" : "");
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// The display's two procedures through the queue client, with the display's own account as
// desk_account.sql makes it: what they answer, the zone's reach, and what they refuse.
class TestLayarService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_zone = std::make_unique<LayarZone>(QStringLiteral("LSV"));
        QCOMPARE(m_zone->makeAccount(m_zone->tenantA() + ", " + m_zone->tenantB()), QString());
        m_db = std::make_unique<QueueConnection>(
            QStringLiteral(LAYAR_BUILD_DIR "/lib/libmariadb.so.3"));
        m_db->client().apply(TestServer::connection(m_zone->user(), m_zone->password()));
    }

    // Calls of both tenants come oldest first with their letters, counters and recall flags;
    // "since" cuts the window at the server's time; every row carries the server's clock.
    void callsSinceAPoint() {
        LayarZone& z = *m_zone;
        const QString a5 = z.ticket(z.tenantA(), 5);
        const QString b9 = z.ticket(z.tenantB(), 9);
        z.call(a5, "2");
        z.call(b9, "7");
        z.call(a5, "2");
        QueueClient& c = m_db->client();
        const QString zone = z.tenantA() + "," + z.tenantB();
        const QList<LayarCall> all = c.layarCalls(zone, QString());
        QCOMPARE(numbers(all), QStringLiteral("A5@2 B9@7 A5@2R"));
        QCOMPARE(all.at(0).tenantId, z.tenantA());
        QCOMPARE(all.at(1).ticketId, b9);
        QVERIFY(all.at(0).callId.toLongLong() < all.at(1).callId.toLongLong());
        QVERIFY(all.at(2).calledAt >= all.at(1).calledAt);
        QCOMPARE(all.at(0).calledAt.size(), 26);
        QVERIFY(all.at(0).serverTime >= all.at(2).calledAt);

        QCOMPARE(numbers(c.layarCalls(zone, all.at(1).calledAt)), QStringLiteral("B9@7 A5@2R"));
        QVERIFY(c.layarCalls(zone, all.at(0).serverTime).isEmpty());
        QCOMPARE(numbers(c.layarCalls(z.tenantB(), QString())), QStringLiteral("B9@7"));
        // Blanks in the list are ignored; an unknown tenant adds nothing.
        QCOMPARE(c.layarCalls(" " + z.tenantB() + " , NOSUCH", QString()).size(), 1);
    }

    void waitingCountsInTheListedOrder() {
        LayarZone& z = *m_zone;
        z.ticket(z.tenantB(), 21);
        z.ticket(z.tenantB(), 22);
        QueueClient& c = m_db->client();
        const QList<ZoneTenant> t = c.layarWaiting(z.tenantB() + "," + z.tenantA());
        QCOMPARE(t.size(), 2);
        QCOMPARE(t.at(0).id, z.tenantB());
        QCOMPARE(t.at(0).name, z.nameB());
        QCOMPARE(t.at(0).letter, QStringLiteral("B"));
        const int waitingB = z.root()
                                 .value(QStringLiteral("SELECT COUNT(*) FROM antrian WHERE "
                                                       "tenant_id = '%1' AND ar_status = 'waiting'")
                                            .arg(z.tenantB()))
                                 .toInt();
        QCOMPARE(t.at(0).waiting, waitingB);
        QVERIFY(waitingB >= 2);
        QCOMPARE(t.at(1).id, z.tenantA());
    }

    // An account listed with tenant A alone gets neither B's calls nor its count, whatever
    // the zone asks for; an account of another role may not call the procedures, and the
    // display's may call nothing else.
    void theAccountReachesItsTenantsOnly() {
        LayarZone& z = *m_zone;
        z.call(z.ticket(z.tenantB(), 30), "4");
        QCOMPARE(z.makeAccount(z.tenantA()), QString());
        QueueClient& c = m_db->client();
        c.close();
        const QString zone = z.tenantA() + "," + z.tenantB();
        for (const LayarCall& call : c.layarCalls(zone, QString())) {
            QCOMPARE(call.tenantId, z.tenantA());
        }
        const QList<ZoneTenant> t = c.layarWaiting(zone);
        QCOMPARE(t.size(), 1);
        QCOMPARE(t.at(0).id, z.tenantA());

        try {
            QueueOperation op(c);
            op->call(z.ticket(z.tenantA(), 31), "1");
            QFAIL("the display's account called a ticket");
        } catch (const DbError& e) {
            QCOMPARE(e.code(), 1370u);  // execute command denied
        }

        QCOMPARE(z.makeAccount(z.tenantA(), QStringLiteral("desk")), QString());
        c.close();
        try {
            c.layarCalls(zone, QString());
            QFAIL("a desk's account read the display's calls");
        } catch (const DbError& e) {
            QCOMPARE(e.code(), 1370u);
        }
        QCOMPARE(z.makeAccount(zone), QString());
        c.close();
    }

    void badParametersAreRefused_data() {
        QTest::addColumn<QString>("tenants");
        QTest::addColumn<QString>("since");
        QTest::newRow("since not a time") << "LSVA"
                                          << "yesterday";
        QTest::newRow("since with text after") << "LSVA"
                                               << "2026-12-17 10:00:00' OR 1=1";
        QTest::newRow("list too long") << QString(2001, QLatin1Char('A')) << "";
    }
    void badParametersAreRefused() {
        QFETCH(QString, tenants);
        QFETCH(QString, since);
        try {
            m_db->client().layarCalls(tenants, since);
            QFAIL("accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith("layar_panggilan: "), qPrintable(e.message()));
        }
    }

private:
    std::unique_ptr<LayarZone> m_zone;
    std::unique_ptr<QueueConnection> m_db;
};

QTEST_GUILESS_MAIN(TestLayarService)
#include "tst_layarservice.moc"
