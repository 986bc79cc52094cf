// SPDX-License-Identifier: GPL-3.0-or-later
// The office program's window on real widgets: the report of a chosen period and tenant shown
// with the same numbers as the files, the tenants the account reaches to choose from, and a
// window that keeps answering while the server does not.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <thread>

#include "ReportHall.h"
#include "kelola/KelolaWindow.h"
#include "kelola/ReportSource.h"
#include "kelola/ReportText.h"
#include "queue/QueueConnection.h"
#include "support/LoopbackListener.h"

namespace {

template <typename W>
W* named(QWidget& window, const QString& name) {
    for (W* w : window.findChildren<W*>()) {
        if (w->accessibleName() == name || w->objectName() == name) {
            return w;
        }
    }
    return nullptr;
}

QPushButton* button(QWidget& window, const QString& text) {
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

// Chooses a range of days and asks for the report.
void chooseRange(KelolaWindow& w, QDate from, QDate to) {
    named<QComboBox>(w, QStringLiteral("Periode"))->setCurrentIndex(3);
    named<QDateEdit>(w, QStringLiteral("Dari"))->setDate(from);
    named<QDateEdit>(w, QStringLiteral("Sampai"))->setDate(to);
    QTest::mouseClick(button(w, QStringLiteral("Tampilkan")), Qt::LeftButton);
}

}  // namespace

class KelolaWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_hall = std::make_unique<ReportHall>(QStringLiteral("RPW"));
        QCOMPARE(m_hall->makeAccount(m_hall->tenant('A') + ',' + m_hall->tenant('B') + ',' +
                                     m_hall->tenant('C')),
                 QString());
        m_folder = std::make_unique<KelolaFolder>(m_hall->settings(), QStringLiteral("KANTOR UJI"));
    }

    void showsTheReportsNumbers() {
        KelolaWindow w(m_folder->path());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Kelola Antrian"));
        auto* tenants = named<QComboBox>(w, QStringLiteral("Layanan"));
        QTRY_COMPARE(tenants->count(), 4);
        QCOMPARE(tenants->itemData(1).toString(), m_hall->tenant('A'));
        QCOMPARE(tenants->itemData(3).toString(), m_hall->tenant('C'));

        const QDate from(2026, 11, 30);
        const QDate to(2026, 12, 1);
        chooseRange(w, from, to);
        QCOMPARE(w.period().from, from);
        QTRY_VERIFY(named<QTableWidget>(w, QStringLiteral("per_hari")) != nullptr);

        QueueConnection db(QStringLiteral(KELOLA_BUILD_DIR "/lib/libmariadb.so.3"));
        db.client().apply(m_hall->settings());
        const QList<ReportTable> tables =
            ReportTable::of(ReportSource::load(db.client(), ReportPeriod{from, to}, QString()));
        for (const ReportTable& t : tables) {
            auto* shown = named<QTableWidget>(w, t.key);
            QVERIFY(shown != nullptr);
            QCOMPARE(shown->rowCount(), t.rows.size());
            for (int r = 0; r < shown->rowCount(); ++r) {
                for (int c = 0; c < shown->columnCount(); ++c) {
                    QCOMPARE(shown->item(r, c)->text(), ReportText::shown(t.rows.at(r).at(c)));
                }
            }
        }

        // One tenant, one day: no table per day; a day without tickets says so.
        tenants->setCurrentIndex(2);
        chooseRange(w, to, to);
        QTRY_VERIFY(named<QTableWidget>(w, QStringLiteral("per_hari")) == nullptr);
        QCOMPARE(named<QTableWidget>(w, QStringLiteral("layanan"))->rowCount(), 2);
        chooseRange(w, QDate(2026, 6, 1), QDate(2026, 6, 1));
        auto* status = named<QLabel>(w, QStringLiteral("status"));
        QTRY_VERIFY(status->text().contains(QStringLiteral("Tidak ada antrian")));
        QVERIFY(named<QTableWidget>(w, QStringLiteral("layanan")) == nullptr);

        // A range the other way round is refused on the spot.
        chooseRange(w, to, from);
        QVERIFY(status->text().contains(QStringLiteral("sebelum tanggal awal")));
    }

    // A server that takes the connection and never answers: the window goes on handling
    // events while the report is being made.
    void aSilentServerFreezesNothing() {
        LoopbackListener silent([&](int) {
            while (!m_stopSilence) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        ConnectionSettings s = m_hall->settings();
        s.port = QString::number(silent.port());
        KelolaFolder folder(s, QStringLiteral("KANTOR UJI"));
        {
            KelolaWindow w(folder.path());
            w.show();
            auto* status = named<QLabel>(w, QStringLiteral("status"));
            QCOMPARE(status->text(), QStringLiteral("Menyiapkan laporan ..."));
            QElapsedTimer clock;
            clock.start();
            bool ticked = false;
            QTimer::singleShot(50, &w, [&] { ticked = true; });
            QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
            QVERIFY(clock.elapsed() < 1000);
            QCOMPARE(status->text(), QStringLiteral("Menyiapkan laporan ..."));
            m_stopSilence = true;
            QTRY_VERIFY_WITH_TIMEOUT(
                status->text().startsWith(QStringLiteral("Laporan tidak dapat")), 30000);
        }
    }

private:
    std::atomic<bool> m_stopSilence{false};
    std::unique_ptr<ReportHall> m_hall;
    std::unique_ptr<KelolaFolder> m_folder;
};

QTEST_MAIN(KelolaWindowTest)
#include "tst_kelolawindow.moc"
