// SPDX-License-Identifier: GPL-3.0-or-later
// The desk's read procedures and the password procedures, called as the desk account.
#include <QtTest>

#include "SqlSession.h"
#include "support/TestServer.h"

namespace {

// The exact names and order login_cek must return. The login test compares them before it looks at
// the rows, so a renamed or moved column fails refused logins too. Rows are read by position in
// this order: index 3 is tenant_urusan, 4 user_loket, 5 user_name.
const QStringList kLoginColumns = {"user_fullname", "tenant_id",  "tenant_nama",
                                   "tenant_urusan", "user_loket", "user_name"};

// Adds a ticket; day and calledAt are SQL expressions. Returns its ar_id.
QString addEntry(TestServer& root, const QString& tenant, const QString& day, int nomor,
                 const QString& calledAt = QString(), const QString& loket = QStringLiteral("1")) {
    // calledAt alone decides the state. Left empty, the ticket is waiting with NULL for counter
    // and time, and loket is ignored. With todayAt("09:05:00") and "2" it becomes 'called', '2',
    // TIMESTAMP(CURDATE(), '09:05:00').
    const bool called = !calledAt.isEmpty();
    // Insert and SELECT travel together because LAST_INSERT_ID() belongs to the connection that
    // did the insert. day and calledAt go in without quotes so that the server evaluates them as
    // expressions.
    return root.value(
        QStringLiteral("INSERT INTO antrian (tenant_id, ar_tanggal, ar_nomorurut, ar_status, "
                       "ar_loket, called_at) VALUES ('%1', %2, %3, '%4', %5, %6);"
                       "SELECT LAST_INSERT_ID()")
            .arg(tenant, day)
            .arg(nomor)
            .arg(called ? QStringLiteral("called") : QStringLiteral("waiting"),
                 called ? QStringLiteral("'%1'").arg(loket) : QStringLiteral("NULL"),
                 called ? calledAt : QStringLiteral("NULL")));
}

// Kept as SQL text, not as a date worked out here, so that "today" is the server's date even if
// the test machine's clock or time zone differs.
const QString kToday = QStringLiteral("CURDATE()");
const QString kYesterday = QStringLiteral("CURDATE() - INTERVAL 1 DAY");
// Fixed clock times make the order of calls independent of how fast the rows are inserted; the
// time may still lie ahead when the tests run early in the day.
QString todayAt(const QString& time) {
    return QStringLiteral("TIMESTAMP(CURDATE(), '%1')").arg(time);
}

// %1 occurs twice in the statement and arg() fills both, so srvd_budi gets the full name "Nama
// srvd_budi", which loginReturnsAccountTenantAndCounter expects. It is a plain INSERT; the callers
// reset the tenant first.
void addAccount(TestServer& root, const QString& name, const QString& password,
                const QString& level, int active, const QString& tenant, const QString& loket) {
    root.exec(QStringLiteral("INSERT INTO user_account (user_name, user_password, user_fullname, "
                             "user_level, user_active, tenant_id, user_loket) "
                             "VALUES ('%1', '%2', 'Nama %1', '%3', %4, '%5', '%6')")
                  .arg(name, password, level)
                  .arg(active)
                  .arg(tenant, loket));
}

}  // namespace

// Tables are prepared through m_root and the procedures are called through a desk session opened
// in each test. The tests of one subject keep to their own tenants (SRVD login, SRVN waiting, SRVC
// called, SRVP passwords), so rows of one do not disturb the counts of another.
class ServerDeskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one runs first and
    // the test then runs once per row it added.
    void loginChecksLevelActivityAndExactPassword_data();
    void loginChecksLevelActivityAndExactPassword();
    void loginReturnsAccountTenantAndCounter();
    void notYetCalledReportsTodaysQueue();
    void notYetCalledWithoutCallsToday();
    void notYetCalledGivesNoRowWhenNothingWaitsToday();
    void calledListsTodaysCallsNewestFirst();
    void passwordIsReadAndChanged();
    void passwordChangeRefusesBadInput_data();
    void passwordChangeRefusesBadInput();

private:
    // Lives as long as the test object and is shared by the tests, both to set up rows and to look
    // into the tables behind the procedures.
    TestServer m_root;
};

// Qt Test runs this once before the first test. Only the login tests rely on these accounts; the
// others make their own. SRVD2 is created without an urusan because
// loginReturnsAccountTenantAndCounter checks how that is returned.
void ServerDeskTest::initTestCase() {
    resetTenant(m_root, "SRVD1", "Dinas Kependudukan", "Kependudukan dan Pencatatan Sipil");
    resetTenant(m_root, "SRVD2", "Kantor Pajak");
    addAccount(m_root, "srvd_budi", "Rahasia-Budi1", "admin_loket", 1, "SRVD1", "2");
    addAccount(m_root, "srvd_siti", "Kata Sandi \u00fc", "admin_loket", 1, "SRVD2", "3");
    // This account and the next two each have just one thing against them: inactive, another
    // level, an empty password. A login that gives no row with their own password can then have
    // only that cause.
    addAccount(m_root, "srvd_off", "Rahasia-Off1", "admin_loket", 0, "SRVD1", "1");
    addAccount(m_root, "srvd_kios", "Rahasia-Kios1", "kiosk", 1, "SRVD1", "9");
    addAccount(m_root, "srvd_kosong", "", "admin_loket", 1, "SRVD1", "4");
}

void ServerDeskTest::loginChecksLevelActivityAndExactPassword_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");  // the user_name returned, empty for no row

    QTest::newRow("good") << "admin_loket"
                          << "srvd_budi"
                          << "Rahasia-Budi1"
                          << "srvd_budi";
    // The name matches regardless of case, and the answer carries the stored spelling, not the
    // typed one.
    QTest::newRow("login name in other case") << "admin_loket"
                                              << "SRVD_Budi"
                                              << "Rahasia-Budi1"
                                              << "srvd_budi";
    QTest::newRow("non-ASCII password") << "admin_loket"
                                        << "srvd_siti"
                                        << "Kata Sandi \u00fc"
                                        << "srvd_siti";
    // This row and the next fail if the password is compared under a case-insensitive collation,
    // which would take both for Rahasia-Budi1.
    QTest::newRow("password lower case") << "admin_loket"
                                         << "srvd_budi"
                                         << "rahasia-budi1"
                                         << "";
    QTest::newRow("password upper case") << "admin_loket"
                                         << "srvd_budi"
                                         << "RAHASIA-BUDI1"
                                         << "";
    // Collations that pad with spaces treat 'abc' and 'abc ' as equal, so a plain = under one of
    // them would let this in.
    QTest::newRow("password trailing space") << "admin_loket"
                                             << "srvd_budi"
                                             << "Rahasia-Budi1 "
                                             << "";
    QTest::newRow("password prefix") << "admin_loket"
                                     << "srvd_budi"
                                     << "Rahasia-Budi"
                                     << "";
    QTest::newRow("password accent dropped") << "admin_loket"
                                             << "srvd_siti"
                                             << "Kata Sandi u"
                                             << "";
    // The password exists in the same tenant but belongs to srvd_off, so it must be checked
    // against the row of the named account.
    QTest::newRow("other account's password") << "admin_loket"
                                              << "srvd_budi"
                                              << "Rahasia-Off1"
                                              << "";
    QTest::newRow("inactive account") << "admin_loket"
                                      << "srvd_off"
                                      << "Rahasia-Off1"
                                      << "";
    // Name and password are right but the level asked for is not the account's. The next row turns
    // this round: the account is a kiosk and the desk's level is asked for.
    QTest::newRow("wrong level") << "kiosk"
                                 << "srvd_budi"
                                 << "Rahasia-Budi1"
                                 << "";
    QTest::newRow("account of another level") << "admin_loket"
                                              << "srvd_kios"
                                              << "Rahasia-Kios1"
                                              << "";
    // Stored and given password are equal here, so comparing them is not enough: an empty one has
    // to be refused in its own right.
    QTest::newRow("empty password stored") << "admin_loket"
                                           << "srvd_kosong"
                                           << ""
                                           << "";
    QTest::newRow("unknown account") << "admin_loket"
                                     << "srvd_nobody"
                                     << "Rahasia-Budi1"
                                     << "";
    QTest::newRow("empty login name") << "admin_loket"
                                      << ""
                                      << "Rahasia-Budi1"
                                      << "";
}

void ServerDeskTest::loginChecksLevelActivityAndExactPassword() {
    QFETCH(QString, level);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);

    SqlSession desk = SqlSession::desk();
    QVERIFY2(desk.connected(), qPrintable(desk.connectError()));
    const SqlResult r = desk.call("login_cek", {level, user, password});
    // A refused login is still a successful call: it answers with the usual columns and no row,
    // not with an error.
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.columns, kLoginColumns);
    if (expected.isEmpty()) {
        QCOMPARE(r.rows.size(), 0);
    } else {
        // Must come before rows[0] is read: a failing QCOMPARE leaves the function, so an empty
        // list is never indexed.
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][5], expected);
    }
}

void ServerDeskTest::loginReturnsAccountTenantAndCounter() {
    SqlSession desk = SqlSession::desk();
    const SqlResult budi = desk.call("login_cek", {"admin_loket", "srvd_budi", "Rahasia-Budi1"});
    QVERIFY2(budi.ok, qPrintable(budi.message));
    QCOMPARE(budi.rows,
             (QList<QStringList>{{"Nama srvd_budi", "SRVD1", "Dinas Kependudukan",
                                  "Kependudukan dan Pencatatan Sipil", "2", "srvd_budi"}}));
    // A tenant without an urusan gives an empty one, not NULL.
    const SqlResult siti =
        desk.call("login_cek", {"admin_loket", "srvd_siti", "Kata Sandi \u00fc"});
    QCOMPARE(siti.rows.size(), 1);
    // Needed beside the comparison below, because a null QString compares equal to an empty one
    // and a NULL would pass there unnoticed.
    QVERIFY(!siti.rows[0][3].isNull());
    QCOMPARE(siti.rows[0][3], QString(""));
    QCOMPARE(siti.rows[0][4], QString("3"));
}

// For SRVN1 today, tickets 1, 2 and 4 are called and 3, 5 and 6 wait. That gives 3 waiting, ticket
// 3 ready as the lowest waiting number, and 2 as the last called, since 09:05 is later than ticket
// 4's 09:03.
void ServerDeskTest::notYetCalledReportsTodaysQueue() {
    resetTenant(m_root, "SRVN1");
    resetTenant(m_root, "SRVN2");
    // Yesterday's queue no longer counts.
    addEntry(m_root, "SRVN1", kYesterday, 1);
    addEntry(m_root, "SRVN1", kYesterday, 2, "NOW() - INTERVAL 1 DAY + INTERVAL 1 HOUR");
    addEntry(m_root, "SRVN1", kToday, 1, todayAt("09:00:00"), "1");
    addEntry(m_root, "SRVN1", kToday, 2, todayAt("09:05:00"), "2");
    // The ar_id is generated by the server, so it is kept for the expected row.
    const QString ready = addEntry(m_root, "SRVN1", kToday, 3);
    addEntry(m_root, "SRVN1", kToday, 4, todayAt("09:03:00"), "3");
    addEntry(m_root, "SRVN1", kToday, 5);
    addEntry(m_root, "SRVN1", kToday, 6);
    // Another tenant's tickets and calls do not mix in.
    addEntry(m_root, "SRVN2", kToday, 1);
    addEntry(m_root, "SRVN2", kToday, 9, todayAt("10:00:00"), "1");

    SqlSession desk = SqlSession::desk();
    const SqlResult r = desk.call("admloket_notyetcalled_cek", {"SRVN1"});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.resultSets, 1);
    QCOMPARE(r.columns, (QStringList{"sisa_antrian", "ar_id", "ar_nomorurut", "terakhir_dipanggil",
                                     "siap_dipanggil"}));
    // Ticket 2 was called last even though ticket 4 is the highest called number.
    QCOMPARE(r.rows, (QList<QStringList>{{"3", ready, "3", "2", "3"}}));

    // The same separation seen from the other tenant. Its last call is 9 while ticket 1 is ready,
    // so the ready number cannot be derived from the last one called.
    const SqlResult other = desk.call("admloket_notyetcalled_cek", {"SRVN2"});
    QCOMPARE(other.rows.size(), 1);
    QCOMPARE(other.rows[0][0], QString("1"));
    QCOMPARE(other.rows[0][2], QString("1"));
    QCOMPARE(other.rows[0][3], QString("9"));
}

// Without a call today the last called number is "-". Yesterday's ticket 7 was called and would
// show up as "7" if the day were not respected.
void ServerDeskTest::notYetCalledWithoutCallsToday() {
    resetTenant(m_root, "SRVN3");
    addEntry(m_root, "SRVN3", kYesterday, 7, "NOW() - INTERVAL 1 DAY");
    const QString first = addEntry(m_root, "SRVN3", kToday, 1);
    addEntry(m_root, "SRVN3", kToday, 2);

    SqlSession desk = SqlSession::desk();
    const SqlResult r = desk.call("admloket_notyetcalled_cek", {"SRVN3"});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.rows, (QList<QStringList>{{"2", first, "1", "-", "1"}}));
}

// SRVN4 has a ticket waiting only from yesterday and one of today already called; SRVN-NONE has no
// tickets at all. Both get a successful call without a row, not a row with a count of 0.
void ServerDeskTest::notYetCalledGivesNoRowWhenNothingWaitsToday() {
    resetTenant(m_root, "SRVN4");
    addEntry(m_root, "SRVN4", kYesterday, 1);
    addEntry(m_root, "SRVN4", kToday, 1, todayAt("08:00:00"));

    SqlSession desk = SqlSession::desk();
    for (const QString& tenant : {QStringLiteral("SRVN4"), QStringLiteral("SRVN-NONE")}) {
        const SqlResult r = desk.call("admloket_notyetcalled_cek", {tenant});
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.rows.size(), 0);
    }
}

// The call times run against the numbers: 1 at 08:10, 3 at 08:20, 2 at 08:30. The expected order
// 2, 3, 1 therefore matches neither ascending nor descending ticket numbers.
void ServerDeskTest::calledListsTodaysCallsNewestFirst() {
    resetTenant(m_root, "SRVC1");
    resetTenant(m_root, "SRVC2");
    addEntry(m_root, "SRVC1", kYesterday, 1, "NOW() - INTERVAL 1 DAY");
    const QString a = addEntry(m_root, "SRVC1", kToday, 1, todayAt("08:10:00"));
    const QString b = addEntry(m_root, "SRVC1", kToday, 2, todayAt("08:30:00"));
    const QString c = addEntry(m_root, "SRVC1", kToday, 3, todayAt("08:20:00"));
    addEntry(m_root, "SRVC1", kToday, 4);
    addEntry(m_root, "SRVC2", kToday, 1, todayAt("08:40:00"));

    SqlSession desk = SqlSession::desk();
    const SqlResult r = desk.call("antrian_called", {"SRVC1"});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.columns, (QStringList{"ar_id", "ar_nomorurut", "called_at"}));
    // The date is asked of the server, whose CURDATE() also made the rows, to build the expected
    // text of called_at.
    const QString day = m_root.value("SELECT CURDATE()");
    QCOMPARE(r.rows, (QList<QStringList>{{b, "2", day + " 08:30:00"},
                                         {c, "3", day + " 08:20:00"},
                                         {a, "1", day + " 08:10:00"}}));

    resetTenant(m_root, "SRVC3");
    QCOMPARE(desk.call("antrian_called", {"SRVC3"}).rows.size(), 0);
}

// The steps build on each other: read the first password, change it, then see the change both in
// user_cek_sandi and in what login_cek accepts.
void ServerDeskTest::passwordIsReadAndChanged() {
    resetTenant(m_root, "SRVP1");
    addAccount(m_root, "srvp_ani", "Lama-Sandi1", "admin_loket", 1, "SRVP1", "1");
    SqlSession desk = SqlSession::desk();

    const SqlResult before = desk.call("user_cek_sandi", {"srvp_ani"});
    QVERIFY2(before.ok, qPrintable(before.message));
    QCOMPARE(before.columns, QStringList{"sandi_sekarang"});
    QCOMPARE(before.rows, (QList<QStringList>{{"Lama-Sandi1"}}));

    const SqlResult change = desk.call("user_ubah_sandi", {"srvp_ani", "Baru-Sandi2"});
    QVERIFY2(change.ok, qPrintable(change.message));
    // The change returns no result set, so a caller learns of success from ok alone.
    QCOMPARE(change.resultSets, 0);

    QCOMPARE(desk.call("user_cek_sandi", {"srvp_ani"}).rows, (QList<QStringList>{{"Baru-Sandi2"}}));
    QCOMPARE(desk.call("login_cek", {"admin_loket", "srvp_ani", "Baru-Sandi2"}).rows.size(), 1);
    QCOMPARE(desk.call("login_cek", {"admin_loket", "srvp_ani", "Lama-Sandi1"}).rows.size(), 0);

    // Setting the same password again is no error.
    QVERIFY(desk.call("user_ubah_sandi", {"srvp_ani", "Baru-Sandi2"}).ok);
    // Reading the password of an unknown account gives no row and no error, whereas changing it is
    // refused with an error, as passwordChangeRefusesBadInput shows.
    QCOMPARE(desk.call("user_cek_sandi", {"srvp_nobody"}).rows.size(), 0);
    // Only counter accounts: the password of an account of another level is not handed out.
    addAccount(m_root, "srvp_kepala", "Kepala-Sandi1", "admin", 1, "SRVP1", "");
    QCOMPARE(desk.call("user_cek_sandi", {"srvp_kepala"}).rows.size(), 0);
}

// message is a part of the server's error text, looked for with contains(), so the wording around
// it may change.
void ServerDeskTest::passwordChangeRefusesBadInput_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown account") << "srvp_nobody"
                                     << "Baru-Sandi3"
                                     << "unknown account";
    QTest::newRow("empty password") << "srvp_tono"
                                    << ""
                                    << "1 to 255 characters";
    // One character past the limit; it must be refused, not cut to 255 and stored.
    QTest::newRow("256 characters") << "srvp_tono" << QString(256, 'p') << "1 to 255 characters";
    // The password itself is acceptable, so only the level stands in the way, and the answer is
    // the same as for a name that does not exist.
    QTest::newRow("account of another level") << "srvp_ketua"
                                              << "Diambil-Alih1"
                                              << "unknown account";
}

// Runs once per row and sets up SRVP2 anew each time, then checks that the refusal also left the
// table as it was.
void ServerDeskTest::passwordChangeRefusesBadInput() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    resetTenant(m_root, "SRVP2");
    addAccount(m_root, "srvp_tono", "Tetap-Sandi1", "admin_loket", 1, "SRVP2", "1");
    addAccount(m_root, "srvp_ketua", "Tetap-Sandi1", "admin", 1, "SRVP2", "");

    SqlSession desk = SqlSession::desk();
    const SqlResult r = desk.call("user_ubah_sandi", {user, password});
    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(message), qPrintable(r.message));
    // Both accounts start with the same password, so DISTINCT folds them into one value. Had
    // either been changed, the list would hold two, separated by a comma.
    QCOMPARE(m_root.value("SELECT GROUP_CONCAT(DISTINCT user_password) FROM user_account "
                          "WHERE tenant_id = 'SRVP2'"),
             QString("Tetap-Sandi1"));
    // A refused change for an unknown name must not have created the account either.
    QCOMPARE(m_root.value("SELECT COUNT(*) FROM user_account WHERE user_name = 'srvp_nobody'"),
             QString("0"));
}

// Builds a main() around a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp.
QTEST_GUILESS_MAIN(ServerDeskTest)
#include "tst_server_desk.moc"
