// SPDX-License-Identifier: GPL-3.0-or-later
// The office program's administration on real widgets and the real service: the administrator's
// account sees the administration's tabs and the report's account does not; an operator added
// through the "Petugas" form signs in at the real desk and, deactivated there, is refused at the
// desk; moved to another counter and given a new password there, signs in at that counter with
// it; the history shows the change; an addition the service refuses shows its message and leaves
// the list as it was. A tenant added and changed in "Layanan" and taken out of service leaves a
// kiosk's list and the operators' choice; a display's account made in "Akun Program" for one
// tenant signs in with the password its dialog shows once and sees that tenant alone; hostile
// names are refused or stored as typed.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "ReportHall.h"
#include "desk/TfMain.h"
#include "kelola/KelolaWindow.h"
#include "server/SqlSession.h"
#include "support/AccountScript.h"
#include "support/DeskHarness.h"
#include "support/TestSupport.h"
#include "support/WindowControl.h"

namespace {

const QString kOperator = QStringLiteral("adwpetugas");
const QString kPassword = QStringLiteral("Sandi-Awal-1");
const QString kNewPassword = QStringLiteral("Sandi-Baru-2");
// The tenant the "Layanan" tab adds, and the kiosk account that lists it.
const QString kTenant = QStringLiteral("ADWK");
const QString kKiosk = QStringLiteral("adwkios");
const QString kKioskPassword = QStringLiteral("Kios-Test-1");
const QString kDisplay = QStringLiteral("adwlayar");
const QStringList kTabs{QStringLiteral("Laporan"), QStringLiteral("Layanan"),
                        QStringLiteral("Petugas"), QStringLiteral("Akun Program"),
                        QStringLiteral("Riwayat")};

// Fills the "Petugas" form and presses "Tambah petugas".
void addOperator(KelolaWindow& w, const QString& user, const QString& tenant) {
    control<QLineEdit>(w, "edtPetugasUser")->setText(user);
    control<QLineEdit>(w, "edtPetugasNama")->setText(QStringLiteral("Dewi Lestari"));
    auto* tenants = control<QComboBox>(w, "cmbPetugasLayanan");
    tenants->setCurrentIndex(tenants->findData(tenant));
    control<QLineEdit>(w, "edtPetugasLoket")->setText(QStringLiteral("5"));
    control<QLineEdit>(w, "edtPetugasSandi")->setText(kPassword);
    QTest::mouseClick(control<QPushButton>(w, "btnPetugasTambah"), Qt::LeftButton);
}

// The operator added through the window, as the desk harness signs in.
Operator deskOperator(const QString& tenant, const QString& password = kPassword) {
    Operator op;
    op.tenant = tenant;
    op.user = kOperator;
    op.password = password;
    return op;
}

// Fills the "Layanan" form; the id only when given.
void fillTenant(KelolaWindow& w, const QString& id, const QString& name, const QString& standard) {
    if (!id.isEmpty()) {
        control<QLineEdit>(w, "edtLayananKode")->setText(id);
    }
    control<QLineEdit>(w, "edtLayananNama")->setText(name);
    control<QLineEdit>(w, "edtLayananSingkat")->setText(QStringLiteral("KIOS-K"));
    control<QLineEdit>(w, "edtLayananUrusan")->setText(QStringLiteral("Surat keterangan"));
    control<QLineEdit>(w, "edtLayananHuruf")->setText(QStringLiteral("K"));
    control<QLineEdit>(w, "edtLayananStandar")->setText(standard);
}

QStringList tabTitles(KelolaWindow& w) {
    auto* tabs = control<QTabWidget>(w, "tabsKelola");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
    }
    return titles;
}

// The row whose first cell reads `key`, -1 when none.
int rowOf(QTableWidget* table, const QString& key) {
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 0) != nullptr && table->item(r, 0)->text() == key) {
            return r;
        }
    }
    return -1;
}

// Selects the row of `key` and presses the button.
void pressFor(KelolaWindow& w, QTableWidget* table, const QString& key, const char* button) {
    table->setCurrentCell(rowOf(table, key), 0);
    QTest::mouseClick(control<QPushButton>(w, button), Qt::LeftButton);
}

// The confirmation box on screen, or null.
QMessageBox* confirmation(KelolaWindow& w) {
    for (QMessageBox* box : w.findChildren<QMessageBox*>(QStringLiteral("dlgKonfirmasi"))) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// The dialog with a drawn password on screen, or null.
QDialog* secretDialog(KelolaWindow& w) {
    for (QDialog* d : w.findChildren<QDialog*>(QStringLiteral("dlgSandiAkun"))) {
        if (d->isVisible()) {
            return d;
        }
    }
    return nullptr;
}

// How many of the choices are of this tenant.
int choicesOf(QComboBox* choice, const QString& tenant) {
    int n = 0;
    for (int i = 0; i < choice->count(); ++i) {
        n += choice->itemData(i).toString() == tenant ? 1 : 0;
    }
    return n;
}

// The tenants of these ids a kiosk account is offered (kios_tenant).
QStringList kioskTenants(const QString& ids) {
    SqlSession kiosk = SqlSession::tcp(kKiosk, kKioskPassword);
    QStringList out;
    for (const QStringList& row : kiosk.call(QStringLiteral("kios_tenant"), {ids}).rows) {
        out << row.at(0);
    }
    return out;
}

// The tenants ADWA and ADWB as the display account sees them (layar_tunggu); none when it
// cannot sign in.
QStringList displayTenants(const QString& password) {
    SqlSession display = SqlSession::tcp(kDisplay, password);
    QStringList out;
    for (const QStringList& row :
         display.call(QStringLiteral("layar_tunggu"), {QStringLiteral("ADWA,ADWB")}).rows) {
        out << row.at(0);
    }
    return out;
}

// The value of `key=` in configuration lines.
QString iniValue(const QString& lines, const QString& key) {
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return QString();
}

}  // namespace

class AdminWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_admin = std::make_unique<ReportHall>(QStringLiteral("ADW"));
        m_report = std::make_unique<ReportHall>(QStringLiteral("ADX"));
        removeOwnRows();
        QCOMPARE(m_admin->makeAccount(QString(), QStringLiteral("kelola")), QString());
        QCOMPARE(m_report->makeAccount(m_report->tenant('A')), QString());
        m_adminFolder =
            std::make_unique<KelolaFolder>(m_admin->settings(), QStringLiteral("KANTOR UJI"));
        m_reportFolder =
            std::make_unique<KelolaFolder>(m_report->settings(), QStringLiteral("KANTOR UJI"));
    }

    void cleanupTestCase() {
        if (TestServer::running()) {
            removeOwnRows();
        }
    }

    // The access is decided before the report's tenants come (one worker thread, in order):
    // once those are listed, the report's account has been told it cannot administer.
    void reportAccountSeesTheReportOnly() {
        KelolaWindow w(m_reportFolder->path());
        w.show();
        QComboBox* tenants = nullptr;
        for (QComboBox* c : w.findChildren<QComboBox*>()) {
            if (c->accessibleName() == QStringLiteral("Layanan")) {
                tenants = c;
            }
        }
        QVERIFY(tenants != nullptr);
        QTRY_COMPARE(tenants->count(), 2);
        QCOMPARE(tabTitles(w), QStringList{QStringLiteral("Laporan")});
    }

    void operatorAddedSignsInAtTheDesk() {
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        QTRY_VERIFY(control<QComboBox>(w, "cmbPetugasLayanan")->findData(m_admin->tenant('A')) >=
                    0);
        BoxRecorder boxes;
        addOperator(w, kOperator, m_admin->tenant('A'));
        auto* table = control<QTableWidget>(w, "tblPetugas");
        QTRY_VERIFY(!table->findItems(kOperator, Qt::MatchExactly).isEmpty());
        QCOMPARE(boxes.texts(), QString());
        const int row = table->findItems(kOperator, Qt::MatchExactly).first()->row();
        QCOMPARE(table->item(row, 3)->text(), QStringLiteral("5"));
        QCOMPARE(table->item(row, 4)->text(), QStringLiteral("Aktif"));
        // The history, read again after the addition, shows it first.
        auto* history = control<QTableWidget>(w, "tblRiwayat");
        QTRY_VERIFY(history->rowCount() > 0 && history->item(0, 3)->text() == kOperator);
        QCOMPARE(history->item(0, 2)->text(), QStringLiteral("petugas_tambah"));
        QCOMPARE(history->item(0, 1)->text(), m_admin->user() + QStringLiteral("@127.0.0.1"));

        DeskHarness desk;
        TfMain& d = desk.start();
        desk.signIn(deskOperator(m_admin->tenant('A')));
        QCOMPARE(desk.boxes.texts(), QString());
        QCOMPARE(d.state().LoginState, QStringLiteral("LI"));
        QCOMPARE(d.state().user_loket, QStringLiteral("5"));
    }

    // Deactivated in the tab: refused at the desk with the desk's own message; then back.
    void operatorDeactivatedIsRefusedAtTheDesk() {
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        auto* table = control<QTableWidget>(w, "tblPetugas");
        QTRY_VERIFY(!table->findItems(kOperator, Qt::MatchExactly).isEmpty());
        const int row = table->findItems(kOperator, Qt::MatchExactly).first()->row();
        table->setCurrentCell(row, 0);
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasAktif"), Qt::LeftButton);
        QTRY_COMPARE(table->item(row, 4)->text(), QStringLiteral("Nonaktif"));

        {
            DeskHarness desk;
            TfMain& d = desk.start();
            desk.signIn(deskOperator(m_admin->tenant('A')));
            QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: Login gagal, periksa username, "
                                                        "password dan pastikan user aktif!"));
            QCOMPARE(d.state().LoginState, QStringLiteral("LO"));
        }
        table->setCurrentCell(row, 0);
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasAktif"), Qt::LeftButton);
        QTRY_COMPARE(table->item(row, 4)->text(), QStringLiteral("Aktif"));
    }

    // Each refused by the service: its message in a box, the list and the table unchanged.
    void refusedAdditionChangesNothing_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate") << kOperator << QStringLiteral("sudah dipakai");
        QTest::newRow("quote") << QStringLiteral("x'@'%") << QStringLiteral("Nama pengguna: 1");
    }

    void refusedAdditionChangesNothing() {
        QFETCH(QString, user);
        QFETCH(QString, message);
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        auto* table = control<QTableWidget>(w, "tblPetugas");
        QTRY_VERIFY(!table->findItems(kOperator, Qt::MatchExactly).isEmpty());
        const int rows = table->rowCount();
        const QString before = ownOperators();
        BoxRecorder boxes;
        addOperator(w, user, m_admin->tenant('B'));
        QTRY_COMPARE(boxes.count(), 1);
        QVERIFY2(boxes.texts().contains(message), qPrintable(boxes.texts()));
        QCOMPARE(ownOperators(), before);
        QTest::qWait(200);
        QCOMPARE(table->rowCount(), rows);
    }

    // Moved to tenant B at counter 9 through the form: the desk signs the operator in there.
    // A new password typed differently twice is refused in the window and changes nothing;
    // typed the same, the old one is refused at the desk and the new one signs in. The
    // password never reaches the history.
    void operatorChangedSignsInAtTheNewCounter() {
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        auto* table = control<QTableWidget>(w, "tblPetugas");
        QTRY_VERIFY(rowOf(table, kOperator) >= 0);
        table->setCurrentCell(rowOf(table, kOperator), 0);
        // Selecting fills the form with the operator as listed.
        QCOMPARE(control<QLineEdit>(w, "edtPetugasLoket")->text(), QStringLiteral("5"));
        QCOMPARE(control<QComboBox>(w, "cmbPetugasLayanan")->currentData().toString(),
                 m_admin->tenant('A'));
        control<QLineEdit>(w, "edtPetugasNama")->setText(QStringLiteral("Dewi L. Putri"));
        auto* tenants = control<QComboBox>(w, "cmbPetugasLayanan");
        tenants->setCurrentIndex(tenants->findData(m_admin->tenant('B')));
        control<QLineEdit>(w, "edtPetugasLoket")->setText(QStringLiteral("9"));
        BoxRecorder boxes;
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasUbah"), Qt::LeftButton);
        QTRY_COMPARE(table->item(rowOf(table, kOperator), 3)->text(), QStringLiteral("9"));
        QCOMPARE(table->item(rowOf(table, kOperator), 1)->text(), QStringLiteral("Dewi L. Putri"));
        QCOMPARE(boxes.texts(), QString());

        auto* fresh = control<QLineEdit>(w, "edtPetugasSandiBaru");
        auto* again = control<QLineEdit>(w, "edtPetugasSandiUlang");
        QCOMPARE(fresh->echoMode(), QLineEdit::Password);
        QCOMPARE(again->echoMode(), QLineEdit::Password);
        const QString before = ownOperators();
        fresh->setText(kNewPassword);
        again->setText(kNewPassword + QLatin1Char('x'));
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasSandi"), Qt::LeftButton);
        QTRY_COMPARE(boxes.count(), 1);
        QVERIFY2(boxes.texts().contains(QStringLiteral("tidak sama")), qPrintable(boxes.texts()));
        QCOMPARE(fresh->text(), QString());
        QCOMPARE(again->text(), QString());
        QTest::qWait(200);
        QCOMPARE(ownOperators(), before);
        boxes.clear();

        fresh->setText(kNewPassword);
        again->setText(kNewPassword);
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasSandi"), Qt::LeftButton);
        QCOMPARE(fresh->text(), QString());
        auto* history = control<QTableWidget>(w, "tblRiwayat");
        QTRY_VERIFY(history->rowCount() > 0 &&
                    history->item(0, 2)->text() == QStringLiteral("petugas_sandi"));
        QCOMPARE(boxes.texts(), QString());
        for (int r = 0; r < history->rowCount(); ++r) {
            QVERIFY(!history->item(r, 4)->text().contains(kNewPassword));
        }

        DeskHarness desk;
        TfMain& d = desk.start();
        desk.signIn(deskOperator(m_admin->tenant('B')));
        QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: Login gagal, periksa username, "
                                                    "password dan pastikan user aktif!"));
        desk.boxes.clear();
        desk.signIn(deskOperator(m_admin->tenant('B'), kNewPassword));
        QCOMPARE(desk.boxes.texts(), QString());
        QCOMPARE(d.state().LoginState, QStringLiteral("LI"));
        QCOMPARE(d.state().user_loket, QStringLiteral("9"));
        QCOMPARE(d.state().user_tenant, m_admin->tenant('B'));
    }

    // Added and changed in "Layanan": listed as typed, offered to the operators and the
    // report, and to a kiosk whose zone has it. Taken out of service after the confirmation
    // (refused, nothing happens): the kiosk's next list and the operators' choice leave it out,
    // the report still offers it (its tickets stay), and its operator keeps it when moved to
    // another counter; back in service, the kiosk lists it again.
    void tenantOutOfServiceLeavesTheKiosk() {
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        auto* table = control<QTableWidget>(w, "tblLayanan");
        QTRY_VERIFY(rowOf(table, m_admin->tenant('A')) >= 0);
        BoxRecorder boxes;
        fillTenant(w, kTenant, QStringLiteral("Layanan Kios"), QStringLiteral("12"));
        QTest::mouseClick(control<QPushButton>(w, "btnLayananTambah"), Qt::LeftButton);
        QTRY_VERIFY(rowOf(table, kTenant) >= 0);
        QCOMPARE(boxes.texts(), QString());
        auto rowText = [&] {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                cells << table->item(rowOf(table, kTenant), c)->text();
            }
            return cells;
        };
        QCOMPARE(rowText(),
                 (QStringList{kTenant, "Layanan Kios", "KIOS-K", "K", "12", "Melayani", "0"}));

        table->setCurrentCell(rowOf(table, kTenant), 0);
        QCOMPARE(control<QLineEdit>(w, "edtLayananNama")->text(), QStringLiteral("Layanan Kios"));
        // The id is the selection's: a changed "Kode" does not rename the tenant.
        fillTenant(w, QStringLiteral("ADWZ"), QStringLiteral("Layanan Kios Baru"), QString());
        QTest::mouseClick(control<QPushButton>(w, "btnLayananUbah"), Qt::LeftButton);
        QTRY_COMPARE(table->item(rowOf(table, kTenant), 1)->text(),
                     QStringLiteral("Layanan Kios Baru"));
        QCOMPARE(rowText().at(4), QString());
        QCOMPARE(rowOf(table, QStringLiteral("ADWZ")), -1);
        QCOMPARE(boxes.texts(), QString());

        auto* operatorChoice = control<QComboBox>(w, "cmbPetugasLayanan");
        QComboBox* reportChoice = nullptr;
        for (QComboBox* c : w.findChildren<QComboBox*>()) {
            if (c->accessibleName() == QStringLiteral("Layanan")) {
                reportChoice = c;
            }
        }
        QVERIFY(reportChoice != nullptr);
        QVERIFY(operatorChoice->findData(kTenant) >= 0);
        // Once each, though both the report's and the administration's lists came.
        QCOMPARE(choicesOf(reportChoice, kTenant), 1);
        QCOMPARE(choicesOf(reportChoice, m_admin->tenant('A')), 1);

        const QString zone = kTenant + QLatin1Char(',') + m_admin->tenant('A');
        const ClientRun made = runAccountScript(
            QStringLiteral("SET @desk_user = %1, @desk_host = '%', @desk_password = %2, "
                           "@desk_database = %3, @desk_role = 'kios', @desk_tenant = %4")
                .arg(sqlLiteral(kKiosk), sqlLiteral(kKioskPassword),
                     sqlLiteral(TestServer::database()), sqlLiteral(zone)));
        QVERIFY2(made.exitCode == 0, qPrintable(made.output));
        QCOMPARE(kioskTenants(zone), (QStringList{kTenant, m_admin->tenant('A')}));

        table->setCurrentCell(rowOf(table, kTenant), 0);
        QTest::mouseClick(control<QPushButton>(w, "btnLayananAktif"), Qt::LeftButton);
        QTRY_VERIFY(confirmation(w) != nullptr);
        QTest::mouseClick(control<QPushButton>(*confirmation(w), "btnBatal"), Qt::LeftButton);
        QTRY_VERIFY(confirmation(w) == nullptr);
        QTest::qWait(200);
        QCOMPARE(rowText().at(5), QStringLiteral("Melayani"));

        const QString kioskOperator = QStringLiteral("adwkpetugas");
        auto* operators = control<QTableWidget>(w, "tblPetugas");
        addOperator(w, kioskOperator, kTenant);
        QTRY_VERIFY(rowOf(operators, kioskOperator) >= 0);
        QTRY_COMPARE(rowText().at(6), QStringLiteral("1"));

        QTest::mouseClick(control<QPushButton>(w, "btnLayananAktif"), Qt::LeftButton);
        QTRY_VERIFY(confirmation(w) != nullptr);
        QTest::mouseClick(control<QPushButton>(*confirmation(w), "btnYa"), Qt::LeftButton);
        QTRY_COMPARE(rowText().at(5), QStringLiteral("Berhenti"));
        QCOMPARE(kioskTenants(zone), QStringList{m_admin->tenant('A')});
        QCOMPARE(operatorChoice->findData(kTenant), -1);
        QVERIFY(reportChoice->findData(kTenant) >= 0);

        // Its operator moved to another counter keeps the tenant, which is not offered.
        operators->setCurrentCell(rowOf(operators, kioskOperator), 0);
        control<QLineEdit>(w, "edtPetugasLoket")->setText(QStringLiteral("6"));
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasUbah"), Qt::LeftButton);
        QTRY_COMPARE(operators->item(rowOf(operators, kioskOperator), 3)->text(),
                     QStringLiteral("6"));
        QCOMPARE(operators->item(rowOf(operators, kioskOperator), 2)->text(),
                 kTenant + QStringLiteral(" - Layanan Kios Baru"));

        table->setCurrentCell(rowOf(table, kTenant), 0);
        QTest::mouseClick(control<QPushButton>(w, "btnLayananAktif"), Qt::LeftButton);
        QTRY_VERIFY(confirmation(w) != nullptr);
        QTest::mouseClick(control<QPushButton>(*confirmation(w), "btnYa"), Qt::LeftButton);
        QTRY_COMPARE(rowText().at(5), QStringLiteral("Melayani"));
        QCOMPARE(kioskTenants(zone), (QStringList{kTenant, m_admin->tenant('A')}));
        QCOMPARE(boxes.texts(), QString());
    }

    // A display's account made for tenant A: the dialog shows the lines of the display's
    // configuration once, with its zone; with that password the account sees tenant A alone.
    // Closed, the dialog is gone with its text; the account listed with its zone, which is
    // then changed; a new password replaces the old; removed after the confirmation, it no
    // longer signs in.
    void displayAccountSeesItsZoneOnly() {
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        auto* zone = control<QListWidget>(w, "lstAkunZona");
        QTRY_VERIFY(zone->count() > 0);
        control<QLineEdit>(w, "edtAkunNama")->setText(kDisplay);
        auto* role = control<QComboBox>(w, "cmbAkunPeran");
        role->setCurrentIndex(role->findText(QStringLiteral("Layar")));
        QCOMPARE(role->currentData().toString(), QStringLiteral("layar"));
        QCOMPARE(control<QLineEdit>(w, "edtAkunHost")->text(), QStringLiteral("%"));
        QVERIFY(!control<QCheckBox>(w, "chkAkunSemua")->isChecked());
        for (int i = 0; i < zone->count(); ++i) {
            const bool mine = zone->item(i)->data(Qt::UserRole).toString() == m_admin->tenant('A');
            zone->item(i)->setCheckState(mine ? Qt::Checked : Qt::Unchecked);
        }
        BoxRecorder boxes;
        QTest::mouseClick(control<QPushButton>(w, "btnAkunBuat"), Qt::LeftButton);
        QTRY_VERIFY(secretDialog(w) != nullptr);
        QDialog* dialog = secretDialog(w);
        const QString lines = control<QPlainTextEdit>(*dialog, "txtKonfigurasiAkun")->toPlainText();
        const ConnectionSettings server = m_admin->settings();
        QVERIFY2(lines.contains(QStringLiteral("[connections]\nserver=%1\nport=%2\nuser=%3\n")
                                    .arg(server.server, server.port, kDisplay)),
                 qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("[layar]\ntenant=") + m_admin->tenant('A') +
                                QLatin1Char('\n')),
                 qPrintable(lines));
        QCOMPARE(iniValue(lines, QStringLiteral("database")), server.database);
        QVERIFY(lines.contains(QStringLiteral("/etc/layarantrian/configuration.ini")));
        const QString password = iniValue(lines, QStringLiteral("password"));
        QCOMPARE(password.size(), 24);
        QTest::mouseClick(control<QPushButton>(*dialog, "btnSalin"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), lines);
        QGuiApplication::clipboard()->clear();
        QCOMPARE(boxes.texts(), QString());

        QCOMPARE(displayTenants(password), QStringList{m_admin->tenant('A')});

        const QPointer<QDialog> shown(dialog);
        QTest::mouseClick(control<QPushButton>(*dialog, "btnTutup"), Qt::LeftButton);
        QTRY_VERIFY(shown.isNull());
        auto* table = control<QTableWidget>(w, "tblAkun");
        QTRY_VERIFY(rowOf(table, kDisplay) >= 0);
        QCOMPARE(table->item(rowOf(table, kDisplay), 2)->text(), QStringLiteral("Layar"));
        QCOMPARE(table->item(rowOf(table, kDisplay), 3)->text(), m_admin->tenant('A'));
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                QVERIFY(!table->item(r, c)->text().contains(password));
            }
        }

        // Its zone changed to tenant B; then a new password, shown in the dialog again with
        // the new zone: the old one no longer signs in.
        table->setCurrentCell(rowOf(table, kDisplay), 0);
        for (int i = 0; i < zone->count(); ++i) {
            const bool mine = zone->item(i)->data(Qt::UserRole).toString() == m_admin->tenant('B');
            zone->item(i)->setCheckState(mine ? Qt::Checked : Qt::Unchecked);
        }
        QTest::mouseClick(control<QPushButton>(w, "btnAkunZona"), Qt::LeftButton);
        QTRY_COMPARE(table->item(rowOf(table, kDisplay), 3)->text(), m_admin->tenant('B'));
        QCOMPARE(displayTenants(password), QStringList{m_admin->tenant('B')});
        pressFor(w, table, kDisplay, "btnAkunSandi");
        QTRY_VERIFY(confirmation(w) != nullptr);
        QTest::mouseClick(control<QPushButton>(*confirmation(w), "btnYa"), Qt::LeftButton);
        QTRY_VERIFY(secretDialog(w) != nullptr);
        const QString redrawn =
            control<QPlainTextEdit>(*secretDialog(w), "txtKonfigurasiAkun")->toPlainText();
        QVERIFY2(redrawn.contains(QStringLiteral("[layar]\ntenant=") + m_admin->tenant('B')),
                 qPrintable(redrawn));
        const QString newPassword = iniValue(redrawn, QStringLiteral("password"));
        QCOMPARE(newPassword.size(), 24);
        QVERIFY(newPassword != password);
        QVERIFY(!SqlSession::tcp(kDisplay, password).connected());
        QCOMPARE(displayTenants(newPassword), QStringList{m_admin->tenant('B')});
        QTest::mouseClick(control<QPushButton>(*secretDialog(w), "btnTutup"), Qt::LeftButton);
        QTRY_VERIFY(secretDialog(w) == nullptr);

        pressFor(w, table, kDisplay, "btnAkunHapus");
        QTRY_VERIFY(confirmation(w) != nullptr);
        QTest::mouseClick(control<QPushButton>(*confirmation(w), "btnYa"), Qt::LeftButton);
        QTRY_COMPARE(rowOf(table, kDisplay), -1);
        QVERIFY(!SqlSession::tcp(kDisplay, newPassword).connected());
        QCOMPARE(boxes.texts(), QString());
    }

    // Quotes, backquotes and a statement: refused where the service allows only plain names (a
    // tenant's id, an account's name or host), with its message and nothing made; stored as
    // typed where free text is allowed (a tenant's name).
    void hostileNames_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        const QString statement = QStringLiteral("'; DROP TABLE tenant;--");
        QTest::newRow("tenant name") << "tenant name"
                                     << "Layanan `O'Brien\\\"" << QString();
        QTest::newRow("tenant name statement") << "tenant name" << statement << QString();
        QTest::newRow("tenant id") << "tenant id"
                                   << "x'@'%"
                                   << "Kode layanan: 1";
        QTest::newRow("account name") << "account name"
                                      << "a`b"
                                      << "Nama akun: 1";
        QTest::newRow("account name statement") << "account name"
                                                << "'; DROP USER root;--"
                                                << "Nama akun: 1";
        QTest::newRow("account host") << "account host"
                                      << "x'@'%"
                                      << "Alamat komputer";
    }

    void hostileNames() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        QTRY_VERIFY(rowOf(control<QTableWidget>(w, "tblLayanan"), m_admin->tenant('A')) >= 0);
        const QString before = ownAccounts();
        BoxRecorder boxes;
        if (field.startsWith(QStringLiteral("tenant"))) {
            const bool name = field == u"tenant name";
            fillTenant(w, name ? QStringLiteral("ADWH") : text,
                       name ? text : QStringLiteral("Layanan Uji"), QString());
            QTest::mouseClick(control<QPushButton>(w, "btnLayananTambah"), Qt::LeftButton);
        } else {
            const bool host = field == u"account host";
            control<QLineEdit>(w, "edtAkunNama")->setText(host ? QStringLiteral("adwhost") : text);
            control<QLineEdit>(w, "edtAkunHost")->setText(host ? text : QStringLiteral("%"));
            control<QCheckBox>(w, "chkAkunSemua")->setChecked(true);
            QTest::mouseClick(control<QPushButton>(w, "btnAkunBuat"), Qt::LeftButton);
        }
        if (refusal.isEmpty()) {
            auto* table = control<QTableWidget>(w, "tblLayanan");
            QTRY_VERIFY(rowOf(table, QStringLiteral("ADWH")) >= 0);
            QCOMPARE(table->item(rowOf(table, QStringLiteral("ADWH")), 1)->text(), text);
            QCOMPARE(m_admin->root().value(
                         QStringLiteral("SELECT tenant_nama FROM tenant WHERE tenant_id = 'ADWH'")),
                     text);
            QCOMPARE(boxes.texts(), QString());
            m_admin->root().exec(QStringLiteral("DELETE FROM tenant WHERE tenant_id = 'ADWH'"));
        } else {
            QTRY_COMPARE(boxes.count(), 1);
            QVERIFY2(boxes.texts().contains(refusal), qPrintable(boxes.texts()));
            QVERIFY(secretDialog(w) == nullptr);
        }
        QCOMPARE(ownAccounts(), before);
    }

    // The guide's pictures, saved only when ADMIN_SCREENSHOT_DIR names a folder: the "Layanan"
    // and "Akun Program" tabs and the dialog of a new display account's password.
    void screenshots() {
        const QString dir = qEnvironmentVariable("ADMIN_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            QSKIP("ADMIN_SCREENSHOT_DIR not set");
        }
        KelolaWindow w(m_adminFolder->path());
        w.resize(1000, 700);
        w.show();
        QTRY_COMPARE(tabTitles(w), kTabs);
        auto* tenants = control<QTableWidget>(w, "tblLayanan");
        QTRY_VERIFY(rowOf(tenants, m_admin->tenant('A')) >= 0);
        auto* pages = control<QTabWidget>(w, "tabsKelola");
        pages->setCurrentIndex(static_cast<int>(kTabs.indexOf(QStringLiteral("Layanan"))));
        tenants->setCurrentCell(rowOf(tenants, m_admin->tenant('A')), 0);
        QTest::qWait(200);
        QVERIFY(w.grab().save(dir + QStringLiteral("/kelola-layanan.png")));

        pages->setCurrentIndex(static_cast<int>(kTabs.indexOf(QStringLiteral("Akun Program"))));
        auto* zone = control<QListWidget>(w, "lstAkunZona");
        QTRY_VERIFY(zone->count() > 0);
        control<QLineEdit>(w, "edtAkunNama")->setText(kDisplay);
        auto* role = control<QComboBox>(w, "cmbAkunPeran");
        role->setCurrentIndex(role->findData(QStringLiteral("layar")));
        for (int i = 0; i < zone->count(); ++i) {
            const QString id = zone->item(i)->data(Qt::UserRole).toString();
            const bool mine = id == m_admin->tenant('A') || id == m_admin->tenant('B');
            zone->item(i)->setCheckState(mine ? Qt::Checked : Qt::Unchecked);
        }
        QTest::mouseClick(control<QPushButton>(w, "btnAkunBuat"), Qt::LeftButton);
        QTRY_VERIFY(secretDialog(w) != nullptr);
        QTRY_VERIFY(rowOf(control<QTableWidget>(w, "tblAkun"), kDisplay) >= 0);
        QTest::qWait(200);
        QVERIFY(secretDialog(w)->grab().save(dir + QStringLiteral("/kelola-sandi-akun.png")));
        QTest::mouseClick(control<QPushButton>(*secretDialog(w), "btnTutup"), Qt::LeftButton);
        QTRY_VERIFY(secretDialog(w) == nullptr);
        QTest::qWait(200);
        QVERIFY(w.grab().save(dir + QStringLiteral("/kelola-akun.png")));
    }

private:
    // The accounts and tenants the hostile names could reach: this test's own, root, any
    // name with a quote or a backquote, and the administration's record of those. Other tests
    // of the same server make and drop their own accounts meanwhile.
    QString ownAccounts() {
        QString all;
        for (const char* sql :
             {"SELECT User, Host FROM mysql.global_priv WHERE User LIKE 'adw%' OR User = 'root' "
              "OR User LIKE '%''%' OR User LIKE '%`%' OR Host LIKE '%''%' ORDER BY 1, 2",
              "SELECT * FROM desk_account_made WHERE db_user LIKE 'adw%' OR db_user LIKE '%''%' "
              "OR db_user LIKE '%`%' OR db_host LIKE '%''%' ORDER BY 1",
              "SELECT * FROM tenant WHERE tenant_id LIKE 'ADW%' AND tenant_id <> 'ADWH' "
              "OR tenant_id LIKE '%''%' ORDER BY 1"}) {
            for (const QStringList& r : m_admin->root().query(QString::fromLatin1(sql))) {
                all += r.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
        return all;
    }

    QString ownOperators() {
        QString all;
        for (const QStringList& r :
             m_admin->root().query(QStringLiteral("SELECT * FROM user_account WHERE user_name LIKE "
                                                  "'adw%' OR user_name LIKE 'x''@%' ORDER BY 1"))) {
            all += r.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
        return all;
    }

    void removeOwnRows() {
        m_admin->root().exec(QStringLiteral(
            "DELETE FROM user_account WHERE user_name LIKE 'adw%' OR tenant_id LIKE 'ADW_';"
            "DELETE FROM desk_account_made WHERE db_user LIKE 'adw%';"
            "DELETE FROM desk_account_tenant WHERE db_user LIKE 'adw%';"
            "DELETE FROM tenant WHERE tenant_id IN ('ADWK', 'ADWH', 'ADWZ');"
            "DROP USER IF EXISTS adwkios@'%', adwlayar@'%', adwhost@'%'"));
    }

    std::unique_ptr<ReportHall> m_admin;
    std::unique_ptr<ReportHall> m_report;
    std::unique_ptr<KelolaFolder> m_adminFolder;
    std::unique_ptr<KelolaFolder> m_reportFolder;
};

QTEST_MAIN(AdminWindowTest)
#include "tst_adminwindow.moc"
