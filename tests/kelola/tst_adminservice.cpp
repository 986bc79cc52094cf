// SPDX-License-Identifier: GPL-3.0-or-later
// The administration procedures called as the administrator's account (role kelola): an
// operator added there signs in at the real desk and, deactivated, is refused with the desk's
// own message; a program account made there reaches its zone only, and follows a tenant taken
// out of service; hostile names stay data; the account touches no table and no account it did
// not make; the report's account cannot administer; a refused action changes nothing.
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "server/SqlSession.h"
#include "support/DeskHarness.h"

namespace {

// Operators and accounts here begin with "kla" and tenants with "KLA", because snapshot() and
// removeOwnRows() find this test's rows by those beginnings.
const QString kAdmin = QStringLiteral("klakelola");
// Every account desk_account.sql makes here has this password.
const QString kScriptPassword = QStringLiteral("Skrip-Test-1");
// Exactly one character may follow "KLA": removeOwnRows() deletes tenants LIKE 'KLA_', and a
// longer id would be left behind.
const QString kTenantA = QStringLiteral("KLAA");
const QString kTenantB = QStringLiteral("KLAB");
// The desk shows this same text for a deactivated operator and for a wrong password, so the tests
// tell the two apart by changing one thing at a time.
const QString kRefusedAtDesk =
    QStringLiteral("Warning: Login gagal, periksa username, password dan pastikan user aktif!");

// Returns "" on success and the script's output otherwise, so that comparing with QString() prints
// the reason when the script fails.
QString makeScriptAccount(const QString& user, const QString& role, const QString& tenants) {
    const ClientRun run = runAccountScript(
        QStringLiteral("SET @desk_user = %1, @desk_host = '%', @desk_password = %2, "
                       "@desk_database = %3, @desk_role = %4, @desk_tenant = %5")
            .arg(sqlLiteral(user), sqlLiteral(kScriptPassword), sqlLiteral(TestServer::database()),
                 sqlLiteral(role), sqlLiteral(tenants)));
    return run.exitCode == 0 ? QString() : run.output;
}

}  // namespace

// The tests share the server's rows and run in the order declared. operatorAtTheDesk() leaves the
// operator klapetugas behind, and refusedActionsChangeNothing() needs that name to be taken.
class AdminServiceTest : public QObject {
    Q_OBJECT
private slots:
    // Leftovers of a run that was cut short go first, or the names would already be taken. The
    // administrator's account comes before the tenants, because call() signs in with it.
    void initTestCase() {
        m_root = std::make_unique<TestServer>();
        removeOwnRows();
        QCOMPARE(makeScriptAccount(kAdmin, QStringLiteral("kelola"), QString()), QString());
        // The values are id, name, short name, urusan, queue letter and standard minutes. A has
        // all of them and B only the first two, so later checks can see what is shown where no
        // short name is set.
        QVERIFY(call("kelola_tenant_tambah", {kTenantA, "Layanan Uji A", "UJI-A", "KTP", "A", "15"})
                    .ok);
        QVERIFY(call("kelola_tenant_tambah", {kTenantB, "Layanan Uji B", "", "", "", ""}).ok);
    }

    // Skipped when the server is no longer running, as there is then nothing to delete from.
    void cleanupTestCase() {
        if (TestServer::running()) {
            removeOwnRows();
        }
    }

    // Added, deactivated, reactivated with a new password: each as the real desk sees it.
    void operatorAtTheDesk() {
        // Login, full name, tenant, counter and password, in that order.
        QVERIFY(call("kelola_petugas_tambah",
                     {"klapetugas", "Rina Wulandari", kTenantA, "4", "Sandi-Awal-1"})
                    .ok);
        Operator op;
        op.tenant = kTenantA;
        op.user = QStringLiteral("klapetugas");
        op.password = QStringLiteral("Sandi-Awal-1");
        {
            // Each stage has a desk of its own, gone at the closing brace, so no sign-in state
            // carries over into the next one.
            DeskHarness desk;
            TfMain& w = desk.start();
            desk.signIn(op);
            QCOMPARE(desk.boxes.texts(), QString());
            QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
            QCOMPARE(w.state().user_loket, QStringLiteral("4"));
        }
        QVERIFY(call("kelola_petugas_aktif", {"klapetugas", "0"}).ok);
        // The row holds login, name, tenant id, tenant name, counter and the active flag, which is
        // now "0".
        const SqlResult list = call("kelola_petugas_daftar", {});
        QVERIFY(list.rows.contains(
            QStringList{"klapetugas", "Rina Wulandari", kTenantA, "Layanan Uji A", "4", "0"}));
        {
            DeskHarness desk;
            TfMain& w = desk.start();
            // The password is still the right one, so the refusal can only come from the
            // deactivation.
            desk.signIn(op);
            QCOMPARE(desk.boxes.texts(), kRefusedAtDesk);
            QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
        }
        // The order of these three changes matters further down: the history lists the newest
        // first, so petugas_ubah is expected in row 0 and petugas_sandi in row 1.
        QVERIFY(call("kelola_petugas_aktif", {"klapetugas", "1"}).ok);
        QVERIFY(call("kelola_petugas_sandi", {"klapetugas", "Sandi-Baru-2"}).ok);
        QVERIFY(call("kelola_petugas_ubah", {"klapetugas", "Rina W.", kTenantB, "7"}).ok);
        {
            DeskHarness desk;
            TfMain& w = desk.start();
            // `op` still has the first password. The operator is active again, so this refusal
            // shows that the old password has stopped working.
            desk.signIn(op);
            QCOMPARE(desk.boxes.texts(), kRefusedAtDesk);
            desk.boxes.clear();
            op.password = QStringLiteral("Sandi-Baru-2");
            desk.signIn(op);
            QCOMPARE(desk.boxes.texts(), QString());
            QCOMPARE(w.state().user_loket, QStringLiteral("7"));
            // op.tenant is still A; the B seen here comes from the operator's changed row.
            QCOMPARE(w.state().user_tenant, kTenantB);
        }
        const SqlResult history = call("kelola_riwayat_daftar", {});
        QVERIFY(history.ok);
        // Columns 1 to 3 are who did it, what was done and to whom. The actor is the signed-in
        // account with the host it connected from.
        QCOMPARE(history.rows.at(0).mid(1, 3),
                 (QStringList{kAdmin + "@127.0.0.1", "petugas_ubah", "klapetugas"}));
        QCOMPARE(history.rows.at(1).mid(2, 2), (QStringList{"petugas_sandi", "klapetugas"}));
        // Column 4 holds the details of the change, where the new password must not be written
        // down.
        QVERIFY(!history.rows.at(1).at(4).contains(QStringLiteral("Sandi-Baru-2")));
    }

    // Made for tenant A: reaches A alone, with exactly the display's two procedures; follows A
    // out of service and back (as a kiosk of both tenants does, which takes no ticket of A
    // meanwhile), and a change of zone; removed, it cannot sign in.
    void programAccountZone() {
        // Account, host, role and zone. The caller gives no password: the service makes one and
        // hands it back in the result.
        const SqlResult made = call("kelola_akun_buat", {"klalayar", "%", "layar", kTenantA});
        QVERIFY2(made.ok, qPrintable(made.message));
        QCOMPARE(made.columns, (QStringList{"db_user", "db_host", "db_role", "sandi"}));
        const QString password = made.rows.at(0).at(3);
        QCOMPARE(password.size(), 24);
        const QString both = kTenantA + ',' + kTenantB;
        // Asks for both tenants on purpose; only A comes back, so the zone is enforced by the
        // server and not by what the display asks for.
        QCOMPARE(tenantsSeen("klalayar", password, both), QStringList{kTenantA});
        // USAGE is how the server lists an account without privileges, so a count of 0 means
        // nothing was granted on the whole server.
        QCOMPARE(m_root
                     ->query("SELECT COUNT(*) FROM information_schema.user_privileges "
                             "WHERE grantee = \"'klalayar'@'%'\" AND privilege_type <> 'USAGE'")
                     .at(0)
                     .at(0),
                 QStringLiteral("0"));
        // Grants on single routines are kept in procs_priv. The full list is compared, so a
        // procedure granted in excess fails as surely as one left out.
        const QList<QStringList> grants = m_root->query(
            "SELECT Routine_name FROM mysql.procs_priv WHERE User = 'klalayar' ORDER BY 1");
        QCOMPARE(grants, (QList<QStringList>{{"layar_panggilan"}, {"layar_tunggu"}}));

        const SqlResult kiosk = call("kelola_akun_buat", {"klaanjungan", "%", "kios", both});
        QVERIFY(kiosk.ok);
        // This session stays open while A is switched off and on, so the checks below show that
        // the change reaches a kiosk already connected.
        SqlSession kios = SqlSession::tcp("klaanjungan", kiosk.rows.at(0).at(3));
        QVERIFY(kios.connected());
        // Each row carries the short name for screens, the id where none is set.
        const SqlResult zone = kios.call("kios_tenant", {both});
        QCOMPARE(zone.columns.last(), QStringLiteral("tenant_singkat"));
        QCOMPARE(zone.rows.size(), 2);
        QCOMPARE(zone.rows.at(0).last(), QStringLiteral("UJI-A"));
        // B was added with an empty short name, so its id stands in the last column.
        QCOMPARE(zone.rows.at(1).last(), kTenantB);

        // From here the display, whose zone is A alone, sees nothing, while the kiosk keeps B.
        QVERIFY(call("kelola_tenant_aktif", {kTenantA, "0"}).ok);
        QCOMPARE(tenantsSeen("klalayar", password, both), QStringList());
        const SqlResult buttons = kios.call("kios_tenant", {both});
        QCOMPARE(buttons.rows.size(), 1);
        QCOMPARE(buttons.rows.at(0).at(0), kTenantB);
        const SqlResult ticket = kios.call("antrian_ambil", {kTenantA});
        // 1644 is the server's error for a SIGNAL, here a refusal raised by the routine's own
        // code. Missing privileges give other numbers, such as 1142 or 1370.
        QCOMPARE(ticket.error, 1644u);
        QVERIFY2(ticket.message.contains(QStringLiteral("out of service")),
                 qPrintable(ticket.message));
        // Putting A back is enough: neither account needs its zone set again.
        QVERIFY(call("kelola_tenant_aktif", {kTenantA, "1"}).ok);
        QCOMPARE(kios.call("kios_tenant", {both}).rows.size(), 2);
        QVERIFY(call("kelola_akun_hapus", {"klaanjungan"}).ok);
        // The new zone replaces the old one, so although both are asked for, only B is seen.
        QVERIFY(call("kelola_akun_zona", {"klalayar", kTenantB}).ok);
        QCOMPARE(tenantsSeen("klalayar", password, both), QStringList{kTenantB});

        const SqlResult fresh = call("kelola_akun_sandi", {"klalayar"});
        QVERIFY(fresh.ok);
        // The account remains but its first password must stop working as soon as a new one is
        // made.
        QVERIFY(!SqlSession::tcp("klalayar", password).connected());
        // In this result the password is in column 2, whereas kelola_akun_buat has it in column 3.
        QCOMPARE(tenantsSeen("klalayar", fresh.rows.at(0).at(2), both), QStringList{kTenantB});

        QVERIFY(call("kelola_akun_hapus", {"klalayar"}).ok);
        QVERIFY(!SqlSession::tcp("klalayar", fresh.rows.at(0).at(2)).connected());
        // The zone rows must go with the account, so that none are left under a name that could be
        // used again.
        QCOMPARE(m_root->value("SELECT COUNT(*) FROM desk_account_tenant "
                               "WHERE db_user = 'klalayar'"),
                 QStringLiteral("0"));
    }

    // Names that try to leave a quoted identifier or string: refused as account names and
    // hosts, kept as typed where free text is allowed; no account appears or goes.
    void hostileNames_data() {
        QTest::addColumn<QString>("text");
        // Between single quotes this would become 'x'@'%', an account x on any host, followed by
        // leftovers.
        QTest::newRow("account and host") << "x'@'%";
        // A backquote ends an identifier quoted with backquotes.
        QTest::newRow("backquote") << "a`b";
        // Ends the string, adds a statement of its own and comments out whatever follows.
        QTest::newRow("statement") << "'; DROP USER root;--";
        // Gets past quoting that only doubles quotes: in \'' the backslash takes up the first
        // quote and the second ends the string.
        QTest::newRow("backslash") << "x\\'@'%";
    }

    void hostileNames() {
        QFETCH(QString, text);
        // Counted before the attempts and again after them. Root is included because one of the
        // texts tries to drop it.
        const QString accounts = m_root->value(
            "SELECT COUNT(*) FROM mysql.global_priv WHERE User LIKE 'kla%' OR User = 'root'");
        // The text is tried in turn as account name, host and zone of a new account, and then as
        // the account to get a new password. Each must be refused by the service itself with 1644
        // and not end in a syntax error.
        SqlResult r = call("kelola_akun_buat", {text, "%", "kios", kTenantA});
        QCOMPARE(r.error, 1644u);
        QVERIFY(r.message.startsWith(QStringLiteral("Nama akun")));
        r = call("kelola_akun_buat", {"klaaman", text, "kios", kTenantA});
        QCOMPARE(r.error, 1644u);
        r = call("kelola_akun_buat", {"klaaman", "%", "kios", text});
        QCOMPARE(r.error, 1644u);
        r = call("kelola_akun_sandi", {text});
        QCOMPARE(r.error, 1644u);
        QCOMPARE(
            m_root->value(
                "SELECT COUNT(*) FROM mysql.global_priv WHERE User LIKE 'kla%' OR User = 'root'"),
            accounts);

        // Name and urusan are free text, so here the same strings must be accepted and read back
        // unchanged.
        QVERIFY(call("kelola_tenant_ubah", {kTenantB, text, "", text, "", ""}).ok);
        QCOMPARE(m_root->query("SELECT tenant_nama, tenant_urusan FROM tenant WHERE tenant_id = "
                               "'KLAB'"),
                 (QList<QStringList>{{text, text}}));
        // As an operator's login the text is refused; as full name and inside the password, just
        // below, it is kept as typed.
        QCOMPARE(call("kelola_petugas_tambah", {text, "Nama", kTenantA, "1", "Sandi-123"}).error,
                 1644u);
        // The suffix makes the password long enough: "a`b" has 3 characters and "12345" is already
        // refused as too short, while "a`b-sandi" has 9.
        QVERIFY(
            call("kelola_petugas_tambah", {"klajahil", text, kTenantA, "1", text + "-sandi"}).ok);
        QCOMPARE(m_root->query("SELECT user_fullname, user_password FROM user_account "
                               "WHERE user_name = 'klajahil'"),
                 (QList<QStringList>{{text, text + "-sandi"}}));
        // The next data row adds the same login again, so it must be free.
        m_root->exec("DELETE FROM user_account WHERE user_name = 'klajahil'");
    }

    // No table, no account it did not make (root, one made by desk_account.sql, one made by
    // hand), no role beyond the hall's four; the report's account may not administer at all.
    void limitsOfTheAccounts() {
        SqlSession admin = SqlSession::tcp(kAdmin, kScriptPassword);
        QVERIFY2(admin.connected(), qPrintable(admin.connectError()));
        // 1142 is the server's own refusal of a table command: the account can change these tables
        // through the procedures only.
        QCOMPARE(admin.query("SELECT * FROM tenant").error, 1142u);
        QCOMPARE(admin.query("UPDATE user_account SET user_active = 1").error, 1142u);
        QCOMPARE(admin.query("SELECT * FROM mysql.global_priv").error, 1142u);
        // 1227 means that a server-wide privilege is missing, here the one to create users;
        // kelola_akun_buat is the account's way to do it.
        QCOMPARE(admin.query("CREATE USER klalain IDENTIFIED BY 'x'").error, 1227u);

        QCOMPARE(makeScriptAccount("klaskrip", "kios", kTenantA), QString());
        m_root->exec("CREATE USER IF NOT EXISTS klatangan@localhost IDENTIFIED BY 'Tangan-1'");
        // The administrator's own account is in the list too: it was made by the script, so it
        // cannot be changed or removed from here either.
        for (const QString& other : QStringList{"root", "klaskrip", "klatangan", kAdmin}) {
            for (const char* procedure : {"kelola_akun_sandi", "kelola_akun_hapus"}) {
                const SqlResult r = call(procedure, {other});
                QCOMPARE(r.error, 1644u);
                QVERIFY2(r.message.contains(QStringLiteral("tidak dibuat lewat Kelola Antrian")),
                         qPrintable(r.message));
            }
            QCOMPARE(call("kelola_akun_zona", {other, ""}).error, 1644u);
            // To the server the same name with another host is a different account, so this shows
            // that the name alone is enough for a refusal.
            QCOMPARE(call("kelola_akun_buat", {other, "10.0.0.%", "desk", ""}).error, 1644u);
        }
        // The old password still works after the loop, so neither kelola_akun_sandi nor
        // kelola_akun_hapus had any effect before refusing.
        QVERIFY(SqlSession::tcp("klaskrip", kScriptPassword).connected());
        QCOMPARE(m_root->value("SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'klatangan'"),
                 QStringLiteral("1"));
        // An empty zone was asked for above; the one given by the script must still be there.
        QCOMPARE(m_root->value("SELECT GROUP_CONCAT(tenant_id) FROM desk_account_tenant "
                               "WHERE db_user = 'klaskrip'"),
                 kTenantA);
        // An administrator cannot make further administrators through the service.
        QCOMPARE(call("kelola_akun_buat", {"klabaru", "%", "kelola", ""}).error, 1644u);

        QCOMPARE(makeScriptAccount("klalaporan", "laporan", QString()), QString());
        SqlSession report = SqlSession::tcp("klalaporan", kScriptPassword);
        QVERIFY(report.connected());
        for (const char* procedure : {"kelola_tenant_daftar", "kelola_riwayat_daftar"}) {
            // 1370 is the server denying EXECUTE, so the procedure does not even start; a refusal
            // from inside it would be 1644.
            QCOMPARE(report.call(procedure, {}).error, 1370u);
        }
        QCOMPARE(report.call("kelola_akun_buat", {"klabaru", "%", "desk", ""}).error, 1370u);
        QCOMPARE(report.call("kelola_petugas_aktif", {"klapetugas", "0"}).error, 1370u);
        // The report's own procedure works on the same session, so the refusals above are not due
        // to an account that can do nothing.
        QVERIFY(report.call("laporan_tenant", {QString()}).ok);
    }

    // Each refusal names what was wrong and leaves tenants, operators, accounts and the
    // history as they were.
    void refusedActionsChangeNothing_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // The third column is only the beginning of the expected message, as far as the test needs
        // to tell one refusal from another.
        QTest::newRow("tenant id with a space")
            << "kelola_tenant_tambah" << QStringList{"KLA C", "C", "", "", "", ""}
            << "Kode layanan";
        QTest::newRow("tenant taken")
            << "kelola_tenant_tambah" << QStringList{kTenantA, "Lagi", "", "", "", ""}
            << "Kode layanan KLAA sudah dipakai.";
        QTest::newRow("lower-case letter")
            << "kelola_tenant_ubah" << QStringList{kTenantA, "A", "", "", "a", ""}
            << "Huruf antrian";
        QTest::newRow("short name of 17 characters")
            << "kelola_tenant_ubah" << QStringList{kTenantA, "A", QString(17, 'S'), "", "", ""}
            << "Nama singkat";
        QTest::newRow("standard of 0 minutes")
            << "kelola_tenant_ubah" << QStringList{kTenantA, "A", "", "", "", "0"} << "Standar";
        QTest::newRow("unknown tenant")
            << "kelola_tenant_aktif" << QStringList{"KLAZ", "0"} << "Layanan KLAZ tidak ada.";
        // Taken because operatorAtTheDesk() added klapetugas; upper case must not get round that.
        QTest::newRow("operator name taken, other case")
            << "kelola_petugas_tambah"
            << QStringList{"KLAPETUGAS", "Lain", kTenantA, "2", "Sandi-123"}
            << "Nama pengguna KLAPETUGAS sudah dipakai.";
        QTest::newRow("short password")
            << "kelola_petugas_sandi" << QStringList{"klapetugas", "12345"} << "Kata sandi";
        QTest::newRow("operator of no tenant")
            << "kelola_petugas_ubah" << QStringList{"klapetugas", "R", "KLAZ", "2"}
            << "Layanan KLAZ tidak ada.";
        QTest::newRow("unknown operator") << "kelola_petugas_aktif" << QStringList{"klatidak", "0"}
                                          << "Petugas klatidak tidak ada.";
        // One known and one unknown tenant: the whole request is refused, and no account with just
        // the known part may remain.
        QTest::newRow("zone with an unknown tenant")
            << "kelola_akun_buat" << QStringList{"klakios", "%", "kios", kTenantA + ",KLAZ"}
            << "Layanan KLAZ tidak ada.";
        QTest::newRow("unknown role")
            << "kelola_akun_buat" << QStringList{"klakios", "%", "root", ""} << "Peran akun";
    }

    // Takes the state as text before and after the call. Any row added, changed or removed in what
    // snapshot() covers shows up as a difference.
    void refusedActionsChangeNothing() {
        QFETCH(QString, procedure);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString before = snapshot();
        const SqlResult r = call(procedure, args);
        QCOMPARE(r.error, 1644u);
        QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
        QCOMPARE(snapshot(), before);
    }

private:
    // Signs in anew for each call, so no session state passes from one to the next. If the
    // connection fails, its error is returned as the message, where the caller's check can print
    // it.
    SqlResult call(const QString& procedure, const QStringList& args) {
        SqlSession s = SqlSession::tcp(kAdmin, kScriptPassword);
        if (!s.connected()) {
            SqlResult failed;
            failed.message = s.connectError();
            return failed;
        }
        const SqlResult r = s.call(procedure, args);
        // Many callers check only `ok` and drop the result, so the reason for a refusal is logged
        // here.
        if (!r.ok) {
            qInfo() << procedure << "refused:" << r.error << r.message;
        }
        return r;
    }

    // The tenant ids a display account sees of `zone`.
    static QStringList tenantsSeen(const QString& user, const QString& password,
                                   const QString& zone) {
        SqlSession s = SqlSession::tcp(user, password);
        QStringList ids;
        for (const QStringList& row : s.call(QStringLiteral("layar_tunggu"), {zone}).rows) {
            ids << row.at(0);
        }
        return ids;
    }

    // Joins the rows into one text, columns by '|' and rows by line. The ORDER BY clauses matter:
    // without them equal rows could come back in another order and look like a change.
    QString snapshot() {
        QString all;
        // For the history, the count and the highest rw_id are enough to notice a new entry. From
        // global_priv only names and hosts are taken, so a changed password would not show here.
        for (const char* sql :
             {"SELECT * FROM tenant WHERE tenant_id LIKE 'KLA%' ORDER BY 1",
              "SELECT * FROM user_account WHERE user_name LIKE 'kla%' ORDER BY 1",
              "SELECT User, Host FROM mysql.global_priv WHERE User LIKE 'kla%' ORDER BY 1, 2",
              "SELECT * FROM desk_account_made ORDER BY 1",
              "SELECT * FROM desk_account_tenant ORDER BY 1, 2",
              "SELECT COUNT(*), MAX(rw_id) FROM kelola_riwayat"}) {
            for (const QStringList& row : m_root->query(QString::fromLatin1(sql))) {
                all += row.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
        return all;
    }

    // Operators are matched by name or by tenant, and go before the tenants themselves. DROP USER
    // takes no patterns, so an account used in a new test has to be added to the list with its
    // host.
    void removeOwnRows() {
        m_root->exec(
            "DELETE FROM user_account WHERE user_name LIKE 'kla%' OR tenant_id LIKE 'KLA_';"
            "DELETE FROM tenant WHERE tenant_id LIKE 'KLA_';"
            "DELETE FROM desk_account_made WHERE db_user LIKE 'kla%';"
            "DELETE FROM desk_account_tenant WHERE db_user LIKE 'kla%';"
            "DROP USER IF EXISTS klakelola@'%', klalayar@'%', klaskrip@'%', klalaporan@'%', "
            "klatangan@localhost, klakios@'%', klaaman@'%', klabaru@'%', klaanjungan@'%'");
    }

    // The root connection, used to look at and clean up what the administrator's account may not
    // touch. Empty until initTestCase() has run.
    std::unique_ptr<TestServer> m_root;
};

QTEST_MAIN(AdminServiceTest)
#include "tst_adminservice.moc"
