// SPDX-License-Identifier: GPL-3.0-or-later
// Calling tickets (admloket_call_new) and issuing them (antrian_ambil), one counter at a time
// and with counters racing each other on separate connections.
#include <QtTest>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "SqlSession.h"
#include "data/DbConnection.h"
#include "support/TestServer.h"

namespace {

// Issues count tickets of today for tenant through antrian_ambil; returns their ar_ids.
QStringList issueTickets(const QString& tenant, int count) {
    SqlSession root = SqlSession::root();
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        const SqlResult r = root.call("antrian_ambil", {tenant});
        if (!r.ok || r.rows.size() != 1) {
            qFatal("antrian_ambil failed: %s", qPrintable(r.message));
        }
        ids << r.rows[0][0];
    }
    return ids;
}

// A root session whose open transaction holds the rows `select` reads (FOR UPDATE), as a
// concurrent writer would; ROLLBACK or COMMIT on it lets them go.
SqlSession holdRows(const QString& select) {
    SqlSession holder = SqlSession::root();
    if (!holder.query("START TRANSACTION").ok || !holder.query(select + " FOR UPDATE").ok) {
        qFatal("could not lock the rows of: %s", qPrintable(select));
    }
    return holder;
}

struct CallOutcome {
    bool ok = false;
    QString message;
    int rows = 0;
};

// Runs one thread per counter, each on its own desk connection. In round i every thread
// waits for the others, then calls entriesOf(counter, i) at its counter "1", "2", ...
template <typename EntryOf>
std::vector<std::vector<CallOutcome>> raceCalls(int counters, int rounds, EntryOf entryOf) {
    std::vector<std::vector<CallOutcome>> outcomes(counters, std::vector<CallOutcome>(rounds));
    std::barrier sync(counters);
    std::vector<std::thread> threads;
    for (int c = 0; c < counters; ++c) {
        threads.emplace_back([&, c] {
            SqlSession desk = SqlSession::desk();
            for (int i = 0; i < rounds; ++i) {
                sync.arrive_and_wait();
                const SqlResult r =
                    desk.call("admloket_call_new", {entryOf(c, i), QString::number(c + 1)});
                outcomes[c][i] = {r.ok, r.message, static_cast<int>(r.rows.size())};
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    return outcomes;
}

void verifyAllSucceeded(const std::vector<std::vector<CallOutcome>>& outcomes) {
    for (const auto& counter : outcomes) {
        for (const CallOutcome& o : counter) {
            QVERIFY2(o.ok, qPrintable(o.message));
            QCOMPARE(o.rows, 1);
        }
    }
}

// Entries of tenant whose state disagrees with their latest recorded call.
QString entriesOutOfStepWithHistory(TestServer& root, const QString& tenant) {
    return root.value(
        QStringLiteral(
            "SELECT COUNT(*) FROM antrian a WHERE a.tenant_id = '%1' AND ("
            " a.ar_status <> 'called' OR a.called_at IS NULL"
            " OR a.called_at <> (SELECT MAX(p.called_at) FROM antrian_panggil p"
            "                    WHERE p.ar_id = a.ar_id)"
            " OR a.ar_loket <> (SELECT p.ar_loket FROM antrian_panggil p WHERE p.ar_id = a.ar_id"
            "                   ORDER BY p.ap_id DESC LIMIT 1))")
            .arg(tenant));
}

}  // namespace

class ServerCallsTest : public QObject {
    Q_OBJECT

private slots:
    void callMarksEntryAndRecordsIt();
    void recallStaysWithTheCallingCounter();
    void callRefusesBadArguments_data();
    void callRefusesBadArguments();
    void concurrentCallsOnDifferentEntries();
    void concurrentCallsOnSameEntry();
    void callsQueuedOnALockedEntrySeeEachOther();
    void callOnAnEntryLockedTooLongAnswersInTime();
    void writersWaitOutABriefLockWhateverTheSessionDefault_data();
    void writersWaitOutABriefLockWhateverTheSessionDefault();
    void countersPollingAndCallingNeverShareOrSkipAVisitor();
    void ticketsNumberPerTenantAndDay();
    void ticketRefusesUnknownTenant();
    void concurrentTicketsAreUniqueAndConsecutive();

private:
    TestServer m_root;
};

void ServerCallsTest::callMarksEntryAndRecordsIt() {
    resetTenant(m_root, "SRVK1");
    const QStringList ids = issueTickets("SRVK1", 2);

    SqlSession desk = SqlSession::desk();
    const SqlResult r = desk.call("admloket_call_new", {ids[0], "3"});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.resultSets, 1);
    QCOMPARE(r.columns, (QStringList{"ar_id", "ar_nomorurut", "called_at"}));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0], ids[0]);
    QCOMPARE(r.rows[0][1], QString("1"));
    const QString stored = m_root.value(
        QStringLiteral("SELECT CAST(called_at AS DATETIME) FROM antrian WHERE ar_id = %1")
            .arg(ids[0]));
    QCOMPARE(r.rows[0][2], stored);

    QCOMPARE(m_root.query(QStringLiteral("SELECT ar_status, ar_loket, DATE(called_at) = CURDATE() "
                                         "FROM antrian WHERE tenant_id = 'SRVK1' ORDER BY ar_id")),
             (QList<QStringList>{{"called", "3", "1"}, {"waiting", "", ""}}));
    QCOMPARE(m_root.query("SELECT ar_id, ar_loket, tenant_id, ap_recall FROM antrian_panggil "
                          "WHERE tenant_id = 'SRVK1'"),
             (QList<QStringList>{{ids[0], "3", "SRVK1", "0"}}));
    // The id arrives as text and may carry blanks around it.
    QVERIFY(desk.call("admloket_call_new", {" " + ids[1] + " ", "3"}).ok);
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SRVK1'"),
             QString("2"));
}

void ServerCallsTest::recallStaysWithTheCallingCounter() {
    resetTenant(m_root, "SRVK2");
    const QStringList ids = issueTickets("SRVK2", 3);
    SqlSession desk = SqlSession::desk();

    QVERIFY(desk.call("admloket_call_new", {ids[0], "1"}).ok);
    const QString firstCall =
        m_root.value(QStringLiteral("SELECT called_at FROM antrian WHERE ar_id = %1").arg(ids[0]));
    QVERIFY(desk.call("admloket_call_new", {ids[1], "2"}).ok);

    // Another counter, with the stale id of its check or from the recall list, is refused
    // and told who has the visitor; nothing changes.
    for (const QString& other : {QStringLiteral("2"), QStringLiteral("3")}) {
        const SqlResult refused = desk.call("admloket_call_new", {ids[0], other});
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, 1644u);
        QCOMPARE(refused.message, QString("Antrian nomor 1 sudah dipanggil oleh loket 1."));
    }
    QCOMPARE(m_root.value(QStringLiteral("SELECT CONCAT(ar_loket, ' ', called_at = '%1') FROM "
                                         "antrian WHERE ar_id = %2")
                              .arg(firstCall, ids[0])),
             QString("1 1"));

    // The counter that holds it calls it again (F9 twice, or its recall list).
    const SqlResult recall = desk.call("admloket_call_new", {ids[0], "1"});
    QVERIFY2(recall.ok, qPrintable(recall.message));
    QCOMPARE(recall.rows.size(), 1);
    QCOMPARE(m_root.query(QStringLiteral("SELECT ar_status, ar_loket, called_at > '%1' FROM "
                                         "antrian WHERE ar_id = %2")
                              .arg(firstCall, ids[0])),
             (QList<QStringList>{{"called", "1", "1"}}));
    QCOMPARE(m_root.query("SELECT ar_id, ar_loket, ap_recall FROM antrian_panggil "
                          "WHERE tenant_id = 'SRVK2' ORDER BY ap_id"),
             (QList<QStringList>{{ids[0], "1", "0"}, {ids[1], "2", "0"}, {ids[0], "1", "1"}}));

    // The recalled ticket is the one called last and heads the called list.
    const SqlResult queue = desk.call("admloket_notyetcalled_cek", {"SRVK2"});
    QCOMPARE(queue.rows, (QList<QStringList>{{"1", ids[2], "3", "1", "3"}}));
    const SqlResult called = desk.call("antrian_called", {"SRVK2"});
    QCOMPARE(called.rows.size(), 2);
    QCOMPARE(called.rows[0][0], ids[0]);
    QCOMPARE(called.rows[1][0], ids[1]);

    // A ticket marked called without a counter (entered by hand) goes to the first caller.
    m_root.exec(
        "UPDATE antrian SET ar_status = 'called', ar_loket = NULL, called_at = NOW() "
        "WHERE ar_id = " +
        ids[2]);
    QVERIFY(desk.call("admloket_call_new", {ids[2], "4"}).ok);
    QVERIFY(!desk.call("admloket_call_new", {ids[2], "1"}).ok);
}

void ServerCallsTest::callRefusesBadArguments_data() {
    QTest::addColumn<QString>("id");  // "known" stands for an existing entry
    QTest::addColumn<QString>("loket");
    QTest::addColumn<QString>("message");

    const QString unknown = QStringLiteral("unknown queue entry");
    QTest::newRow("id never issued") << "987654321098"
                                     << "1" << unknown;
    QTest::newRow("id zero") << "0"
                             << "1" << unknown;
    QTest::newRow("empty id") << ""
                              << "1" << unknown;
    QTest::newRow("letters") << "abc"
                             << "1" << unknown;
    QTest::newRow("negative") << "-1"
                              << "1" << unknown;
    QTest::newRow("decimal") << "1.5"
                             << "1" << unknown;
    QTest::newRow("id with SQL") << "1 OR 1=1"
                                 << "1" << unknown;
    QTest::newRow("beyond BIGINT") << "99999999999999999999"
                                   << "1" << unknown;
    QTest::newRow("empty counter") << "known"
                                   << ""
                                   << "counter number";
    QTest::newRow("blank counter") << "known"
                                   << "   "
                                   << "counter number";
    QTest::newRow("counter too long") << "known"
                                      << "12345678901"
                                      << "counter number";
}

void ServerCallsTest::callRefusesBadArguments() {
    QFETCH(QString, id);
    QFETCH(QString, loket);
    QFETCH(QString, message);
    resetTenant(m_root, "SRVK3");
    const QStringList ids = issueTickets("SRVK3", 1);
    if (id == "known") {
        id = ids[0];
    }

    SqlSession desk = SqlSession::desk();
    const SqlResult r = desk.call("admloket_call_new", {id, loket});
    QVERIFY(!r.ok);
    QCOMPARE(r.error, 1644u);  // raised by the procedure itself
    QVERIFY2(r.message.contains(message), qPrintable(r.message));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SRVK3'"),
             QString("0"));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE ar_status = 'called' "
                          "AND tenant_id = 'SRVK3'"),
             QString("0"));
    // The connection stays usable after the error.
    QVERIFY(desk.call("admloket_notyetcalled_cek", {"SRVK3"}).ok);
}

void ServerCallsTest::concurrentCallsOnDifferentEntries() {
    const int rounds = 100;
    resetTenant(m_root, "SRVK4");
    const QStringList ids = issueTickets("SRVK4", 2 * rounds);

    const auto outcomes =
        raceCalls(2, rounds, [&](int counter, int round) { return ids[2 * round + counter]; });
    verifyAllSucceeded(outcomes);

    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SRVK4'"),
             QString::number(2 * rounds));
    QCOMPARE(entriesOutOfStepWithHistory(m_root, "SRVK4"), QString("0"));
    // Every entry went to the counter that called it.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRVK4' "
                          "AND ar_loket <> IF(ar_nomorurut % 2 = 1, '1', '2')"),
             QString("0"));
}

void ServerCallsTest::concurrentCallsOnSameEntry() {
    const int rounds = 100, counters = 3;
    resetTenant(m_root, "SRVK5");
    const QStringList ids = issueTickets("SRVK5", rounds);

    const auto outcomes = raceCalls(counters, rounds, [&](int, int round) { return ids[round]; });

    // Exactly one counter gets each entry; the others are told which one has it.
    for (int round = 0; round < rounds; ++round) {
        const QString holder =
            m_root.value("SELECT ar_loket FROM antrian WHERE ar_id = " + ids[round]);
        int winners = 0;
        for (int c = 0; c < counters; ++c) {
            const CallOutcome& o = outcomes[c][round];
            if (o.ok) {
                ++winners;
                QCOMPARE(QString::number(c + 1), holder);
                QCOMPARE(o.rows, 1);
            } else {
                QCOMPARE(o.message,
                         QStringLiteral("Antrian nomor %1 sudah dipanggil oleh loket %2.")
                             .arg(round + 1)
                             .arg(holder));
            }
        }
        QCOMPARE(winners, 1);
    }
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SRVK5' "
                          "AND ap_recall = 0"),
             QString::number(rounds));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SRVK5'"),
             QString::number(rounds));
    QCOMPARE(entriesOutOfStepWithHistory(m_root, "SRVK5"), QString("0"));
}

void ServerCallsTest::callsQueuedOnALockedEntrySeeEachOther() {
    // Another transaction holds the entry while two counters call it: both calls must wait
    // for the row, so the second one finds the entry with the first counter and is refused.
    resetTenant(m_root, "SRVK6");
    const QString id = issueTickets("SRVK6", 1).first();
    SqlSession holder = holdRows("SELECT ar_id FROM antrian WHERE ar_id = " + id);

    std::vector<CallOutcome> outcomes(2);
    std::vector<std::thread> threads;
    for (int c = 0; c < 2; ++c) {
        threads.emplace_back([&, c] {
            SqlSession desk = SqlSession::desk();
            const SqlResult r = desk.call("admloket_call_new", {id, QString::number(c + 1)});
            outcomes[c] = {r.ok, r.message, static_cast<int>(r.rows.size())};
        });
    }
    // Both calls stuck for a while in a statement on antrian: waiting for the row.
    const bool bothWaiting = QTest::qWaitFor(
        [&] {
            return m_root.value(
                       "SELECT COUNT(*) FROM information_schema.processlist "
                       "WHERE command <> 'Sleep' AND id <> CONNECTION_ID() "
                       "AND time_ms > 300 AND info LIKE '%antrian%'") == "2";
        },
        10000);
    QVERIFY(holder.query("COMMIT").ok);
    for (auto& t : threads) {
        t.join();
    }
    QVERIFY(bothWaiting);
    QCOMPARE(outcomes[0].ok + outcomes[1].ok, 1);
    const QString winner = outcomes[0].ok ? "1" : "2";
    QCOMPARE(outcomes[outcomes[0].ok ? 1 : 0].message,
             "Antrian nomor 1 sudah dipanggil oleh loket " + winner + ".");
    QCOMPARE(m_root.value("SELECT GROUP_CONCAT(ar_loket, ':', ap_recall ORDER BY ap_id) "
                          "FROM antrian_panggil WHERE ar_id = " +
                          id),
             winner + ":0");
    QCOMPARE(entriesOutOfStepWithHistory(m_root, "SRVK6"), QString("0"));
}

void ServerCallsTest::callOnAnEntryLockedTooLongAnswersInTime() {
    // Another transaction keeps the entry locked. The call gives up with a lock wait timeout
    // while the desk still waits for its answer (its read timeout), whatever lock wait the
    // session had, and leaves the session's own setting as it found it.
    resetTenant(m_root, "SRVK8");
    const QString id = issueTickets("SRVK8", 1).first();
    SqlSession holder = holdRows("SELECT ar_id FROM antrian WHERE ar_id = " + id);

    SqlSession desk = SqlSession::desk();
    QVERIFY(desk.query("SET SESSION innodb_lock_wait_timeout = 40").ok);
    SqlResult call;
    std::atomic<bool> answered{false};
    std::thread counter([&] {
        call = desk.call("admloket_call_new", {id, "1"});
        answered = true;
    });
    const bool inTime =
        QTest::qWaitFor([&] { return answered.load(); }, DbConnection::kReadTimeout * 1000);
    QVERIFY(holder.query("ROLLBACK").ok);
    counter.join();
    QVERIFY2(inTime, "the call was still waiting for the lock when the desk would give up");
    QCOMPARE(call.error, 1205u);
    QCOMPARE(desk.query("SELECT @@SESSION.innodb_lock_wait_timeout").rows,
             QList<QStringList>{{"40"}});
    QCOMPARE(m_root.value("SELECT ar_status FROM antrian WHERE ar_id = " + id), QString("waiting"));
}

void ServerCallsTest::writersWaitOutABriefLockWhateverTheSessionDefault_data() {
    // {id} stands for the ar_id of the tenant's one ticket.
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("asDesk");        // else as root: antrian_ambil is the kiosks'
    QTest::addColumn<QString>("lockedRow");  // the row the writer needs, held FOR UPDATE
    QTest::addColumn<QString>("effect");     // what the writer changed, read afterwards
    QTest::addColumn<QString>("expected");
    QTest::newRow("call") << "admloket_call_new" << QStringList{"{id}", "1"} << true
                          << "SELECT ar_id FROM antrian WHERE ar_id = {id}"
                          << "SELECT ar_loket FROM antrian WHERE ar_id = {id}"
                          << "1";
    QTest::newRow("ticket") << "antrian_ambil" << QStringList{"SRVK9"} << false
                            << "SELECT tenant_id FROM tenant WHERE tenant_id = 'SRVK9'"
                            << "SELECT MAX(ar_nomorurut) FROM antrian WHERE tenant_id = 'SRVK9'"
                            << "2";
    QTest::newRow("password") << "user_ubah_sandi" << QStringList{"srvk9", "Sandi-Baru-9"} << true
                              << "SELECT user_id FROM user_account WHERE user_name = 'srvk9'"
                              << "SELECT user_password FROM user_account WHERE user_name = 'srvk9'"
                              << "Sandi-Baru-9";
}

void ServerCallsTest::writersWaitOutABriefLockWhateverTheSessionDefault() {
    // A cluster node's own lock wait is short (see the server's README), shorter than the pause
    // of a cluster after a node died: every writer still waits out a lock held a few seconds,
    // and leaves the session's own setting as it found it.
    QFETCH(QString, procedure);
    QFETCH(QStringList, args);
    QFETCH(bool, asDesk);
    QFETCH(QString, lockedRow);
    QFETCH(QString, effect);
    QFETCH(QString, expected);
    resetTenant(m_root, "SRVK9");
    m_root.exec(
        "INSERT INTO user_account (user_name, user_password, user_level, tenant_id, "
        "user_loket) VALUES ('srvk9', 'Sandi-Lama-9', 'admin_loket', 'SRVK9', '1')");
    const QString id = issueTickets("SRVK9", 1).first();
    args.replaceInStrings("{id}", id);
    SqlSession holder = holdRows(lockedRow.replace("{id}", id));

    SqlSession writer = asDesk ? SqlSession::desk() : SqlSession::root();
    QVERIFY(writer.query("SET SESSION innodb_lock_wait_timeout = 1").ok);
    SqlResult result;
    std::thread thread([&] { result = writer.call(procedure, args); });
    QTest::qWait(2500);
    QVERIFY(holder.query("ROLLBACK").ok);
    thread.join();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(writer.query("SELECT @@SESSION.innodb_lock_wait_timeout").rows,
             QList<QStringList>{{"1"}});
    QCOMPARE(m_root.value(effect.replace("{id}", id)), expected);
}

void ServerCallsTest::countersPollingAndCallingNeverShareOrSkipAVisitor() {
    // Counters work the queue as desks do: check, then call the ticket the check offered,
    // each on its own desk connection. Every fifth press a counter recalls its own last
    // visitor, and picks another counter's visitor from its recall list, which is refused.
    const int counters = 6, tickets = 300;
    resetTenant(m_root, "SRVK7");
    issueTickets("SRVK7", tickets);

    struct Desk {
        QStringList called;    // ar_ids it got with a first call
        int recalls = 0;       // own visitors called again
        int refusedStale = 0;  // an offered ticket another counter got first
        QStringList faults;
    };
    std::vector<Desk> desks(counters);
    std::barrier sync(counters);
    std::vector<std::thread> threads;
    for (int c = 0; c < counters; ++c) {
        threads.emplace_back([&, c] {
            Desk& me = desks[c];
            const QString loket = QString::number(c + 1);
            const QRegularExpression taken(
                QStringLiteral("^Antrian nomor \\d+ sudah dipanggil oleh loket (\\d+)\\.$"));
            SqlSession desk = SqlSession::desk();
            sync.arrive_and_wait();
            for (int press = 1;; ++press) {
                const SqlResult check = desk.call("admloket_notyetcalled_cek", {"SRVK7"});
                if (!check.ok) {
                    me.faults << "check: " + check.message;
                    break;
                }
                if (check.rows.isEmpty()) {
                    break;  // nothing waits any more
                }
                const QString offered = check.rows[0][1];
                const SqlResult r = desk.call("admloket_call_new", {offered, loket});
                const QRegularExpressionMatch m = taken.match(r.message);
                if (r.ok) {
                    me.called << offered;
                } else if (m.hasMatch() && m.captured(1) != loket) {
                    ++me.refusedStale;
                } else {
                    me.faults << "call " + offered + ": " + r.message;
                }
                if (press % 5 != 0 || me.called.isEmpty()) {
                    continue;
                }
                const SqlResult again = desk.call("admloket_call_new", {me.called.last(), loket});
                if (again.ok) {
                    ++me.recalls;
                } else {
                    me.faults << "recall: " + again.message;
                }
                const SqlResult list = desk.call("antrian_called", {"SRVK7"});
                for (const QStringList& row : list.rows) {
                    if (me.called.contains(row[0])) {
                        continue;
                    }
                    const SqlResult other = desk.call("admloket_call_new", {row[0], loket});
                    if (other.ok || !taken.match(other.message).hasMatch()) {
                        me.faults << "recall of " + row[0] + " from the list: " +
                                         (other.ok ? QStringLiteral("called") : other.message);
                    }
                    break;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }

    int calls = 0, recalls = 0, stale = 0;
    for (int c = 0; c < counters; ++c) {
        QVERIFY2(desks[c].faults.isEmpty(), qPrintable(desks[c].faults.join('\n')));
        for (const QString& id : desks[c].called) {
            // The counter that got the call holds the visitor.
            QCOMPARE(m_root.value("SELECT ar_loket FROM antrian WHERE ar_id = " + id),
                     QString::number(c + 1));
        }
        calls += desks[c].called.size();
        recalls += desks[c].recalls;
        stale += desks[c].refusedStale;
    }
    qInfo("%d calls, %d recalls, %d stale presses refused", calls, recalls, stale);
    // Every ticket called exactly once, each call and recall recorded once.
    QCOMPARE(calls, tickets);
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRVK7' "
                          "AND ar_status <> 'called'"),
             QString("0"));
    QCOMPARE(m_root.value("SELECT COUNT(DISTINCT ar_id) FROM antrian_panggil "
                          "WHERE tenant_id = 'SRVK7' AND ap_recall = 0"),
             QString::number(tickets));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian_panggil WHERE tenant_id = 'SRVK7'"),
             QString::number(calls + recalls));
    // No visitor recorded at two counters.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM (SELECT ar_id FROM antrian_panggil "
                          "WHERE tenant_id = 'SRVK7' GROUP BY ar_id "
                          "HAVING COUNT(DISTINCT ar_loket) > 1) x"),
             QString("0"));
    // None skipped: first calls went out in ticket order.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM (SELECT a.ar_nomorurut, "
                          "ROW_NUMBER() OVER (ORDER BY p.ap_id) AS n FROM antrian_panggil p "
                          "JOIN antrian a ON a.ar_id = p.ar_id "
                          "WHERE p.tenant_id = 'SRVK7' AND p.ap_recall = 0) x "
                          "WHERE ar_nomorurut <> n"),
             QString("0"));
    QCOMPARE(entriesOutOfStepWithHistory(m_root, "SRVK7"), QString("0"));
}

void ServerCallsTest::ticketsNumberPerTenantAndDay() {
    resetTenant(m_root, "SRVA1");
    resetTenant(m_root, "SRVA2");
    m_root.exec(
        "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) VALUES "
        "('SRVA1', CURDATE() - INTERVAL 1 DAY, 1), ('SRVA1', CURDATE() - INTERVAL 1 DAY, 2)");
    SqlSession root = SqlSession::root();

    SqlResult r = root.call("antrian_ambil", {"SRVA1"});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.columns, (QStringList{"ar_id", "ar_nomorurut", "sisa_antrian"}));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][1], QString("1"));  // a new day starts at 1
    QCOMPARE(r.rows[0][2], QString("1"));  // waiting: yesterday's tickets do not count
    QCOMPARE(m_root.query(QStringLiteral("SELECT tenant_id, ar_tanggal = CURDATE(), ar_status, "
                                         "ar_nomorurut FROM antrian WHERE ar_id = %1")
                              .arg(r.rows[0][0])),
             (QList<QStringList>{{"SRVA1", "1", "waiting", "1"}}));

    r = root.call("antrian_ambil", {"SRVA1"});
    QCOMPARE(r.rows[0][1], QString("2"));
    QCOMPARE(r.rows[0][2], QString("2"));
    QCOMPARE(root.call("antrian_ambil", {"SRVA2"}).rows[0][1], QString("1"));
    // A called ticket no longer waits.
    m_root.exec(
        "UPDATE antrian SET ar_status = 'called', ar_loket = '1', called_at = NOW(6) "
        "WHERE tenant_id = 'SRVA1' AND ar_tanggal = CURDATE() AND ar_nomorurut = 1");
    // Tickets entered by other means are respected: numbering continues after the highest.
    m_root.exec(
        "INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut) "
        "VALUES ('SRVA1', CURDATE(), 10)");
    r = root.call("antrian_ambil", {"SRVA1"});
    QCOMPARE(r.rows[0][1], QString("11"));
    QCOMPARE(r.rows[0][2], QString("3"));  // 2, 10 and 11 wait
}

void ServerCallsTest::ticketRefusesUnknownTenant() {
    SqlSession root = SqlSession::root();
    const SqlResult r = root.call("antrian_ambil", {"SRV-NO-SUCH"});
    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains("unknown tenant"), qPrintable(r.message));
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRV-NO-SUCH'"),
             QString("0"));
}

void ServerCallsTest::concurrentTicketsAreUniqueAndConsecutive() {
    const int kiosks = 4, each = 50;
    resetTenant(m_root, "SRVA3");
    std::vector<QStringList> numbers(kiosks), errors(kiosks);
    std::barrier sync(kiosks);
    std::vector<std::thread> threads;
    for (int k = 0; k < kiosks; ++k) {
        threads.emplace_back([&, k] {
            SqlSession root = SqlSession::root();
            sync.arrive_and_wait();
            for (int i = 0; i < each; ++i) {
                const SqlResult r = root.call("antrian_ambil", {"SRVA3"});
                if (r.ok && r.rows.size() == 1) {
                    numbers[k] << r.rows[0][1];
                } else {
                    errors[k] << r.message;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }

    QList<int> all;
    for (int k = 0; k < kiosks; ++k) {
        QVERIFY2(errors[k].isEmpty(), qPrintable(errors[k].join('\n')));
        for (const QString& n : numbers[k]) {
            all << n.toInt();
        }
    }
    std::sort(all.begin(), all.end());
    QList<int> expected;
    for (int n = 1; n <= kiosks * each; ++n) {
        expected << n;
    }
    QCOMPARE(all, expected);
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM antrian WHERE tenant_id = 'SRVA3'"),
             QString::number(kiosks * each));
}

QTEST_GUILESS_MAIN(ServerCallsTest)
#include "tst_server_calls.moc"
