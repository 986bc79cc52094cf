// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk's [kios] section: what is read, and a bad or missing value named with its file
// and key.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "kios/KiosSettings.h"
#include "platform/errors/DeskError.h"
#include "printer/TicketLayout.h"

namespace {

const QByteArray kGood =
    "[kios]\ntenant=SAMSAT, DUKCAPIL,SAMSAT\nprinter=tcp://127.0.0.1:9100\npaper=58\noffice=KANTOR "
    "PELAYANAN\n"
    "qr=https://antrian.example/\n";

QByteArray replaced(const QByteArray& key, const QByteArray& line) {
    QByteArray text;
    for (const QByteArray& l : kGood.split('\n'))
        if (!l.isEmpty() && !l.startsWith(key + '='))
            text += l + '\n';
    return text + line + '\n';
}

}  // namespace

class TestKiosSettings : public QObject {
    Q_OBJECT
private slots:
    void readsTheSection() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configuration.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kGood);
        f.close();
        const KiosSettings s = KiosSettings::read(path);
        QCOMPARE(s.tenantIds, (QStringList{QStringLiteral("SAMSAT"), QStringLiteral("DUKCAPIL")}));
        QCOMPARE(s.printer.kind, PrinterSetting::Kind::Network);
        QCOMPARE(s.printer.port, 9100);
        QCOMPARE(s.paper, Paper::Mm58);
        QCOMPARE(s.office, QStringLiteral("KANTOR PELAYANAN"));
        QCOMPARE(s.closing, QStringLiteral("Simpan tiket ini. Terima kasih."));
        QCOMPARE(s.qrPayload, QByteArray("https://antrian.example/"));
    }

    void namesFileAndKey_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::newRow("tenant missing") << replaced("tenant", "") << "tenant";
        QTest::newRow("tenant id too long")
            << replaced("tenant", "tenant=A," + QByteArray(21, 'x')) << "tenant";
        QTest::newRow("tenant blank") << replaced("tenant", "tenant= ") << "tenant";
        QTest::newRow("tenant empty part") << replaced("tenant", "tenant=A,,B") << "tenant";
        QTest::newRow("printer missing") << replaced("printer", "") << "printer";
        QTest::newRow("printer bad") << replaced("printer", "printer=lpt1") << "printer";
        QTest::newRow("paper bad") << replaced("paper", "paper=76") << "paper";
        QTest::newRow("office missing") << replaced("office", "") << "office";
        QTest::newRow("qr too long")
            << replaced("qr", "qr=" + QByteArray(TicketLayout::maxQrBytes + 1, 'x')) << "qr";
        QTest::newRow("no file") << QByteArray() << "tenant";
    }
    void namesFileAndKey() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configuration.ini"));
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        try {
            KiosSettings::read(path);
            QFAIL("read without an error");
        } catch (const DeskError& e) {
            QVERIFY2(e.message().startsWith(path + QStringLiteral(", [kios] ") + key + ':'),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestKiosSettings)
#include "tst_kiossettings.moc"
