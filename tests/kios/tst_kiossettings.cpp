// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk's [kios] section: what is read, and a bad or missing value named with its file
// and key, stopping the kiosk where it cannot serve without it.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "kios/KiosSettings.h"
#include "printer/TicketLayout.h"
#include "settings/IniFile.h"
#include "settings/SectionReader.h"

namespace {

// Checks KiosSettings::read against configuration files written to a temporary directory. One test
// reads this complete section and expects no message; the table-driven one changes a single key of
// the same text, or writes no file, and expects a first message naming file and key, along with
// the right stops flag. Both tests start from this text, so an edit here reaches nearly every
// case. SAMSAT stands in the list twice and DUKCAPIL follows a space, so the good case also covers
// trimming and duplicates.
const QByteArray kGood =
    "[kios]\ntenant=SAMSAT, DUKCAPIL,SAMSAT\nprinter=tcp://127.0.0.1:9100\npaper=58\noffice=KANTOR "
    "PELAYANAN\n"
    "qr=https://antrian.example/\n";

// Filters out the key's old line and appends the new one at the end, which still falls under
// [kios] because that is the only section. An empty `line` adds just a blank line, leaving the key
// missing.
QByteArray replaced(const QByteArray& key, const QByteArray& line) {
    QByteArray text;
    for (const QByteArray& l : kGood.split('\n')) {
        if (!l.isEmpty() && !l.startsWith(key + '=')) {
            text += l + '\n';
        }
    }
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
        IniFile ini(path);
        SettingsReport report;
        const KiosSettings s = KiosSettings::read(ini, report);
        QVERIFY2(report.messages.isEmpty(), qPrintable(report.messages.join('\n')));
        QVERIFY(!report.stops);
        // Three listed parts give two ids: the second SAMSAT is dropped and the order of first
        // appearance is kept.
        QCOMPARE(s.tenantIds, (QStringList{QStringLiteral("SAMSAT"), QStringLiteral("DUKCAPIL")}));
        QCOMPARE(s.printer.kind, PrinterSetting::Kind::Network);
        QCOMPARE(s.printer.port, 9100);
        QCOMPARE(s.paper, Paper::Mm58);
        QCOMPARE(s.office, QStringLiteral("KANTOR PELAYANAN"));
        // The file has no key for the closing text, so this is the default.
        QCOMPARE(s.closing, QStringLiteral("Simpan tiket ini. Terima kasih."));
        QCOMPARE(s.qrPayload, QByteArray("https://antrian.example/"));
    }

    // The kiosk cannot serve without its zone, its printer and the paper it prints on; a
    // missing office name or a QR text too long for a ticket takes the default and is noted.
    void namesFileAndKey_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stops");
        QTest::newRow("tenant missing") << replaced("tenant", "") << "tenant" << true;
        // The valid id A comes first, so one bad id is enough to refuse the whole list.
        QTest::newRow("tenant id too long")
            << replaced("tenant", "tenant=A," + QByteArray(21, 'x')) << "tenant" << true;
        QTest::newRow("tenant blank") << replaced("tenant", "tenant= ") << "tenant" << true;
        QTest::newRow("tenant empty part") << replaced("tenant", "tenant=A,,B") << "tenant" << true;
        QTest::newRow("printer missing") << replaced("printer", "") << "printer" << true;
        QTest::newRow("printer bad") << replaced("printer", "printer=lpt1") << "printer" << true;
        QTest::newRow("paper bad") << replaced("paper", "paper=76") << "paper" << true;
        QTest::newRow("office missing") << replaced("office", "") << "office" << false;
        // One byte over the limit, taken from the constant so that the row follows it if it
        // changes.
        QTest::newRow("qr too long")
            << replaced("qr", "qr=" + QByteArray(TicketLayout::maxQrBytes + 1, 'x')) << "qr"
            << false;
        QTest::newRow("no file") << QByteArray() << "tenant" << true;
    }
    void namesFileAndKey() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(bool, stops);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("configuration.ini"));
        // A default-constructed QByteArray is null, which marks the "no file" row; an empty but
        // non-null one would still create a file.
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        IniFile ini(path);
        SettingsReport report;
        const KiosSettings s = KiosSettings::read(ini, report);
        QVERIFY(!report.messages.isEmpty());
        const QString& first = report.messages.first();
        // The space after the key keeps a longer key with the same beginning from matching.
        QVERIFY2(first.startsWith(path + QStringLiteral(": [kios] ") + key + ' '),
                 qPrintable(first));
        QCOMPARE(report.stops, stops);
        if (key == u"office") {
            // Comparing with a default-constructed object avoids repeating the default text here.
            QCOMPARE(s.office, KiosSettings().office);
        } else if (key == u"qr") {
            QVERIFY(s.qrPayload.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestKiosSettings)
#include "tst_kiossettings.moc"
