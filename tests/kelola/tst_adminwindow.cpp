// SPDX-License-Identifier: GPL-3.0-or-later
// The office program's administration on real widgets and the real service: the administrator's
// account sees the administration's tabs and the report's account does not; an operator added
// through the "Petugas" form signs in at the real desk and, deactivated there, is refused at the
// desk; the history shows the change; an addition the service refuses shows
// its message and leaves the list as it was.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "ReportHall.h"
#include "desk/TfMain.h"
#include "kelola/KelolaWindow.h"
#include "support/DeskHarness.h"
#include "support/TestSupport.h"
#include "support/WindowControl.h"

namespace {

const QString kOperator = QStringLiteral("adwpetugas");
const QString kPassword = QStringLiteral("Sandi-Awal-1");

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

QStringList tabTitles(KelolaWindow& w) {
    auto* tabs = control<QTabWidget>(w, "tabsKelola");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
    }
    return titles;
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
        QTRY_COMPARE(tabTitles(w),
                     (QStringList{QStringLiteral("Laporan"), QStringLiteral("Petugas"),
                                  QStringLiteral("Riwayat")}));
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

        Operator op;
        op.tenant = m_admin->tenant('A');
        op.user = kOperator;
        op.password = kPassword;
        DeskHarness desk;
        TfMain& d = desk.start();
        desk.signIn(op);
        QCOMPARE(desk.boxes.texts(), QString());
        QCOMPARE(d.state().LoginState, QStringLiteral("LI"));
        QCOMPARE(d.state().user_loket, QStringLiteral("5"));
    }

    // Deactivated in the tab: refused at the desk with the desk's own message; then back.
    void operatorDeactivatedIsRefusedAtTheDesk() {
        KelolaWindow w(m_adminFolder->path());
        w.show();
        QTRY_COMPARE(tabTitles(w).size(), 3);
        auto* table = control<QTableWidget>(w, "tblPetugas");
        QTRY_VERIFY(!table->findItems(kOperator, Qt::MatchExactly).isEmpty());
        const int row = table->findItems(kOperator, Qt::MatchExactly).first()->row();
        table->setCurrentCell(row, 0);
        QTest::mouseClick(control<QPushButton>(w, "btnPetugasAktif"), Qt::LeftButton);
        QTRY_COMPARE(table->item(row, 4)->text(), QStringLiteral("Nonaktif"));

        Operator op;
        op.tenant = m_admin->tenant('A');
        op.user = kOperator;
        op.password = kPassword;
        {
            DeskHarness desk;
            TfMain& d = desk.start();
            desk.signIn(op);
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
        QTRY_COMPARE(tabTitles(w).size(), 3);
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

private:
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
            "DELETE FROM user_account WHERE user_name LIKE 'adw%' OR tenant_id LIKE 'ADW_'"));
    }

    std::unique_ptr<ReportHall> m_admin;
    std::unique_ptr<ReportHall> m_report;
    std::unique_ptr<KelolaFolder> m_adminFolder;
    std::unique_ptr<KelolaFolder> m_reportFolder;
};

QTEST_MAIN(AdminWindowTest)
#include "tst_adminwindow.moc"
