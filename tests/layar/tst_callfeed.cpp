// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "layar/CallFeed.h"

namespace {

const QDateTime kNoon(QDate(2026, 12, 17), QTime(12, 0));

CallEvent call(qint64 id, int secondsAfterNoon, bool recall = false, qint64 ticket = 0) {
    return {.callId = id,
            .ticketId = ticket == 0 ? id : ticket,
            .tenantId = QStringLiteral("DUKCAPIL"),
            .letter = QStringLiteral("A"),
            .number = static_cast<int>(id),
            .loket = QStringLiteral("3"),
            .calledAt = kNoon.addSecs(secondsAfterNoon),
            .recall = recall};
}

QList<qint64> ids(const QList<CallFeed::NewCall>& calls) {
    QList<qint64> out;
    for (const auto& c : calls) {
        out << c.call.callId;
    }
    return out;
}

}  // namespace

class TestCallFeed : public QObject {
    Q_OBJECT
private slots:
    void twoCallsInOnePollComeInTheOrderMade() {
        CallFeed feed;
        // The rows as read (id order), the second call made first within the same second.
        const auto out = feed.take({call(8, 10), call(7, 10), call(9, 9)}, kNoon.addSecs(11));
        QCOMPARE(ids(out), (QList<qint64>{9, 7, 8}));
    }

    void aHigherIdCommittedFirstLosesNeither() {
        CallFeed feed;
        // Call 21 commits first; 20, made a moment earlier, commits after the poll read 21.
        QCOMPARE(ids(feed.take({call(19, 0), call(21, 2)}, kNoon.addSecs(2))),
                 (QList<qint64>{19, 21}));
        QCOMPARE(ids(feed.take({call(19, 0), call(20, 1), call(21, 2)}, kNoon.addSecs(3))),
                 (QList<qint64>{20}));
        QCOMPARE(ids(feed.take({call(19, 0), call(20, 1), call(21, 2)}, kNoon.addSecs(4))),
                 QList<qint64>{});
    }

    void aRepeatInTheWindowIsGivenOutOnce() {
        CallFeed feed;
        QCOMPARE(ids(feed.take({call(1, 0), call(1, 0)}, kNoon)), (QList<qint64>{1}));
        for (int poll = 0; poll < 5; ++poll) {
            QVERIFY(feed.take({call(1, 0)}, kNoon.addSecs(poll)).isEmpty());
        }
    }

    void aRecallIsANewCall() {
        CallFeed feed;
        feed.take({call(1, 0)}, kNoon);
        const auto out = feed.take({call(1, 0), call(2, 30, true, 1)}, kNoon.addSecs(31));
        QCOMPARE(ids(out), (QList<qint64>{2}));
        QVERIFY(out.first().call.recall);
        QVERIFY(out.first().fresh);
    }

    void afterAnOutageOnlyYoungCallsAreFresh() {
        CallFeed feed;
        feed.take({call(1, 0)}, kNoon);
        // Ten minutes without a poll; then the calls made meanwhile arrive at once.
        const QDateTime back = kNoon.addSecs(600);
        const auto out = feed.take({call(2, 100), call(3, 470), call(4, 481), call(5, 590)}, back);
        QCOMPARE(ids(out), (QList<qint64>{2, 3, 4, 5}));
        QList<bool> fresh;
        for (const auto& c : out) {
            fresh << c.fresh;
        }
        QCOMPARE(fresh, (QList<bool>{false, false, true, true}));
    }

    // A node whose clock is two minutes behind stamps a call long after the newest seen: it is
    // given out, marked, and the next poll still reaches back to it.
    void aCallStampedByAClockBehindIsGivenOutAndMarked() {
        CallFeed feed;
        QCOMPARE(ids(feed.take({call(1, 300)}, kNoon.addSecs(301))), QList<qint64>{1});
        QVERIFY(feed.pollFrom() <= kNoon.addSecs(300 - 120));
        const auto out = feed.take({call(1, 300), call(2, 180)}, kNoon.addSecs(302));
        QCOMPARE(ids(out), QList<qint64>{2});
        QVERIFY(out.first().clockBehind);
        QCOMPARE(out.first().age, std::chrono::milliseconds(122'000));
        QVERIFY(!out.first().fresh);
        // A call one second before the newest is an ordinary late commit.
        const auto near = feed.take({call(3, 299)}, kNoon.addSecs(303));
        QVERIFY(!near.first().clockBehind && near.first().fresh);
    }

    // The server's clock stepped back an hour: the first answer after it (the newest call
    // again, with the server's clock) moves the window back, so the calls stamped since are
    // read and given out.
    void aClockSteppedBackPullsTheWindowBack() {
        CallFeed feed;
        feed.take({call(1, 3600)}, kNoon.addSecs(3601));
        QVERIFY(feed.take({call(1, 3600)}, kNoon.addSecs(4)).isEmpty());
        QVERIFY(feed.pollFrom() <= kNoon.addSecs(4 - 60));
        const auto out = feed.take({call(1, 3600), call(2, 5)}, kNoon.addSecs(6));
        QCOMPARE(ids(out), QList<qint64>{2});
        QVERIFY(out.first().fresh);
        QVERIFY(feed.pollFrom() <= kNoon.addSecs(5));
        QCOMPARE(ids(feed.take({call(1, 3600), call(2, 5), call(3, 8)}, kNoon.addSecs(9))),
                 QList<qint64>{3});
    }

    void theSeenIdsAreBounded() {
        CallFeed feed(std::chrono::seconds(60));
        QList<CallEvent> window;
        for (int i = 1; i <= 2000; ++i) {
            window.append(call(i, i));
            if (window.size() > 90) {
                window.removeFirst();
            }
            QCOMPARE(ids(feed.take(window, kNoon.addSecs(i))), QList<qint64>{i});
        }
        QVERIFY2(feed.remembered() <= 61, qPrintable(QString::number(feed.remembered())));
        QCOMPARE(feed.pollFrom(), kNoon.addSecs(2000 - 60));
    }
};

QTEST_GUILESS_MAIN(TestCallFeed)
#include "tst_callfeed.moc"
