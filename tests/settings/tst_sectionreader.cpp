// SPDX-License-Identifier: GPL-3.0-or-later
// The one section reader of every program: the tenant-list rule, keys renamed without losing
// the files that use the old name, and the policy of notes and stops.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/IniFile.h"
#include "settings/SectionReader.h"

namespace {

using Absent = SettingKey::Absent;

const SettingKey kZone{"tenant", Absent::Stops};
const SettingKey kOffice{"office", Absent::Noted, "kantor"};
const SettingKey kRows{"history", Absent::Default, "riwayat"};

// A configuration file with the section [s] holding `lines`.
class Config {
public:
    explicit Config(const QByteArray& lines) {
        QFile f(path());
        if (f.open(QIODevice::WriteOnly)) {
            f.write("[s]\n" + lines);
        }
    }
    QString path() const { return m_dir.filePath(QStringLiteral("configuration.ini")); }

private:
    QTemporaryDir m_dir;
};

}  // namespace

class TestSectionReader : public QObject {
    Q_OBJECT
private slots:
    void theTenantListRule_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("ids");  // empty: refused
        QTest::newRow("one") << "DUKCAPIL" << QStringList{"DUKCAPIL"};
        QTest::newRow("blanks around, twice")
            << " SAMSAT , DUKCAPIL,SAMSAT " << QStringList{"SAMSAT", "DUKCAPIL"};
        QTest::newRow("20 characters") << QString(20, 'x') << QStringList{QString(20, 'x')};
        QTest::newRow("21 characters") << "A," + QString(21, 'x') << QStringList{};
        QTest::newRow("empty part") << "A,,B" << QStringList{};
        QTest::newRow("trailing comma") << "A,B," << QStringList{};
        QTest::newRow("blank inside") << "DUK CAPIL" << QStringList{};
        QTest::newRow("tab inside") << "DUK\tCAPIL,B" << QStringList{};
    }
    void theTenantListRule() {
        QFETCH(QString, list);
        QFETCH(QStringList, ids);
        const std::optional<QStringList> read = SectionReader::tenantIds(list);
        QCOMPARE(read.has_value(), !ids.isEmpty());
        if (read) {
            QCOMPARE(*read, ids);
        }

        // Read from a file, a refused list stops the program and reads as no tenant.
        Config c("tenant=" + list.toUtf8() + "\n");
        IniFile ini(c.path());
        SettingsReport report;
        SectionReader r(ini, QStringLiteral("s"), report);
        QCOMPARE(r.tenants(kZone), ids);
        QCOMPARE(report.stops, ids.isEmpty());
        QCOMPARE(report.messages.size(), ids.isEmpty() ? 1 : 0);
    }

    // A renamed key is read under its old name when the file has only that, and a message
    // names the key as the file writes it; the new name wins when both are there.
    void oldNamesKeepWorking_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("old names")
            << QByteArray("kantor=K\nriwayat=8\n") << "K" << 8 << QStringList{};
        QTest::newRow("new names")
            << QByteArray("office=K\nhistory=6\n") << "K" << 6 << QStringList{};
        QTest::newRow("both: the new wins")
            << QByteArray("kantor=OLD\noffice=NEW\nriwayat=6\nhistory=8\n") << "NEW" << 8
            << QStringList{};
        QTest::newRow("a bad value under the old name")
            << QByteArray("kantor=K\nriwayat=9\n") << "K" << 7
            << QStringList{": [s] riwayat harus angka 6 sampai 8: \"9\""};
        QTest::newRow("neither: the new name")
            << QByteArray() << "DEFAULT" << 7 << QStringList{": [s] office tidak diisi"};
    }
    void oldNamesKeepWorking() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, office);
        QFETCH(int, rows);
        QFETCH(QStringList, messages);
        Config c(lines);
        IniFile ini(c.path());
        SettingsReport report;
        SectionReader r(ini, QStringLiteral("s"), report);
        QString readOffice = QStringLiteral("DEFAULT");
        int readRows = 7;
        r.text(kOffice, readOffice);
        r.range(kRows, 6, 8, readRows);
        QCOMPARE(readOffice, office);
        QCOMPARE(readRows, rows);
        QStringList expected;
        for (const QString& m : messages) {
            expected << c.path() + m;
        }
        QCOMPARE(report.messages, expected);
        QVERIFY(!report.stops);
    }

    // Every bad key is reported, in reading order, and reading goes on; a key the program
    // cannot work without stops it, the others keep their defaults.
    void everyBadKeyIsReportedAndOnlyTheNeededStop() {
        Config c("history=many\nvoice=LOUD\n");
        IniFile ini(c.path());
        SettingsReport report;
        SectionReader r(ini, QStringLiteral("s"), report);
        int rows = 7;
        QString voice = QStringLiteral("on");
        r.range(kRows, 6, 8, rows);
        r.choice(SettingKey{"voice"}, {QStringLiteral("on"), QStringLiteral("off")}, voice);
        QVERIFY(!report.stops);
        QCOMPARE(r.text(SettingKey{"absent"}), QString());
        QVERIFY(!report.stops);
        QCOMPARE(r.tenants(kZone), QStringList());
        QVERIFY(report.stops);
        QCOMPARE(rows, 7);
        QCOMPARE(voice, QStringLiteral("on"));
        QCOMPARE(report.messages,
                 (QStringList{c.path() + ": [s] history harus angka 6 sampai 8: \"many\"",
                              c.path() + ": [s] voice harus on atau off: \"LOUD\"",
                              c.path() + ": [s] tenant tidak diisi"}));

        // A choice is matched without regard to case and kept as listed.
        Config upper("voice=OFF\n");
        IniFile upperIni(upper.path());
        SettingsReport none;
        SectionReader(upperIni, QStringLiteral("s"), none)
            .choice(SettingKey{"voice"}, {QStringLiteral("on"), QStringLiteral("off")}, voice);
        QCOMPARE(voice, QStringLiteral("off"));
        QVERIFY(none.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSectionReader)
#include "tst_sectionreader.moc"
