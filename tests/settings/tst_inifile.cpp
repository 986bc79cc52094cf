#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/errors/Convert.h"
#include "platform/errors/DeskError.h"
#include "settings/IniFile.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

}  // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readMissingFile();
    void interval_data();
    void interval();
    void write_data();
    void write();
    void writeIntoMissingFolderNamesTheFile();
    void writeReadsBackAndKeepsOthers();

private:
    QTemporaryDir m_dir;
};

void TestIniFile::read_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray longValue(3000, 'x');
    QTest::newRow("plain") << QByteArray("[connections]\nserver=db.local\n") << "connections"
                           << "server"
                           << "db.local";
    QTest::newRow("other case") << QByteArray("[CONNECTIONS]\nServer=db\n") << "connections"
                                << "SERVER"
                                << "db";
    QTest::newRow("blanks trimmed") << QByteArray("[queue]\n  interval  =  \t 500 \t\n") << "queue"
                                    << "interval"
                                    << "500";
    QTest::newRow("blanks in section name") << QByteArray("  [ queue ]  \ninterval=7\n") << "queue"
                                            << "interval"
                                            << "7";
    QTest::newRow("value after first equals") << QByteArray("[c]\npassword=a=b==c\n") << "c"
                                              << "password"
                                              << "a=b==c";
    QTest::newRow("empty value") << QByteArray("[c]\nuser=\n") << "c"
                                 << "user"
                                 << "";
    QTest::newRow("missing key") << QByteArray("[c]\nuser=x\n") << "c"
                                 << "server"
                                 << "";
    QTest::newRow("key in other section") << QByteArray("[a]\nserver=x\n[c]\n") << "c"
                                          << "server"
                                          << "";
    QTest::newRow("first of duplicates") << QByteArray("[c]\nk=1\nk=2\n") << "c"
                                         << "k"
                                         << "1";
    QTest::newRow("2047 cap") << QByteArray("[c]\nk=" + longValue + "\n") << "c"
                              << "k" << QString(2047, QLatin1Char('x'));
    QTest::newRow("CRLF") << QByteArray("[c]\r\nserver=db\r\nport=3306\r\n") << "c"
                          << "port"
                          << "3306";
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[c]\r\nserver=db\r\n") << "c"
                         << "server"
                         << "db";
    QTest::newRow("UTF-8 value") << QByteArray("[c]\nuser=p\xC3\xA9tugas\n") << "c"
                                 << "user" << QStringLiteral("p\u00e9tugas");
    QTest::newRow("no final newline") << QByteArray("[c]\nk=v") << "c"
                                      << "k"
                                      << "v";
    QTest::newRow("comment line ignored") << QByteArray("[c]\n; note\nk=v\n") << "c"
                                          << "k"
                                          << "v";
}

void TestIniFile::read() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("read.ini"));
    writeAll(path, content);
    IniFile ini(path);
    QCOMPARE(ini.readString(section, key), expected);
}

void TestIniFile::readMissingFile() {
    IniFile ini(m_dir.filePath(QStringLiteral("nothing/here.ini")));
    QCOMPARE(ini.readString(QStringLiteral("connections"), QStringLiteral("server")), QString());
}

void TestIniFile::interval_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "3000" << true << 3000;
    QTest::newRow("plus sign") << "+250" << true << 250;
    QTest::newRow("minus sign") << "-5" << true << -5;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("above range") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "+" << false << 0;
    QTest::newRow("unit") << "3000ms" << false << 0;
    QTest::newRow("thousands separator") << "3.000" << false << 0;
    QTest::newRow("comma separator") << "3,000" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("dollar hex") << "$10" << false << 0;
    QTest::newRow("inner blank") << "30 00" << false << 0;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false << 0;
}

void TestIniFile::interval() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(strToInt(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(DeskError, strToInt(text));
        try {
            strToInt(text);
        } catch (const DeskError& e) {
            QVERIFY2(e.message().contains(QLatin1Char('\'') + text + QLatin1Char('\'')),
                     qPrintable(e.message()));
        }
    }
}

void TestIniFile::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace in place")
        << QByteArray("; top\n[connections]\nserver=old\nport=1\n\n[queue]\ninterval=5\n")
        << "connections"
        << "server"
        << "new.host"
        << QByteArray("; top\n[connections]\nserver=new.host\nport=1\n\n[queue]\ninterval=5\n");
    QTest::newRow("replace keeps the file's spelling of the key")
        << QByteArray("[Connections]\n  SERVER = old\n") << "connections"
        << "server"
        << "x" << QByteArray("[Connections]\n  SERVER =x\n");
    QTest::newRow("append to end of section")
        << QByteArray("[connections]\nserver=a\n\n[queue]\ninterval=5\n") << "connections"
        << "port"
        << "3306" << QByteArray("[connections]\nserver=a\nport=3306\n\n[queue]\ninterval=5\n");
    QTest::newRow("add section at end")
        << QByteArray("[queue]\ninterval=5\n") << "connections"
        << "server"
        << "h" << QByteArray("[queue]\ninterval=5\n\n[connections]\nserver=h\n");
    QTest::newRow("new file") << QByteArray() << "connections"
                              << "port"
                              << "3306" << QByteArray("[connections]\nport=3306\n");
    QTest::newRow("CRLF kept") << QByteArray("[connections]\r\nserver=a\r\n[x]\r\ny=1\r\n")
                               << "connections"
                               << "port"
                               << "1"
                               << QByteArray(
                                      "[connections]\r\nserver=a\r\nport=1\r\n[x]\r\ny=1\r\n");
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF[connections]\r\nserver=a\r\n")
                              << "connections"
                              << "server"
                              << "b" << QByteArray("\xEF\xBB\xBF[connections]\r\nserver=b\r\n");
    QTest::newRow("no final newline") << QByteArray("[connections]\nserver=a") << "connections"
                                      << "port"
                                      << "9" << QByteArray("[connections]\nserver=a\nport=9\n");
    QTest::newRow("odd lines untouched")
        << QByteArray("garbage line\n[connections]\n\tweird = spacing \n;c=1\nserver=a\n")
        << "connections"
        << "server"
        << "b" << QByteArray("garbage line\n[connections]\n\tweird = spacing \n;c=1\nserver=b\n");
}

void TestIniFile::write() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QString path = m_dir.filePath(QStringLiteral("write.ini"));
    QFile::remove(path);
    if (!before.isNull()) {
        writeAll(path, before);
    }
    IniFile(path).writeString(section, key, value);
    QCOMPARE(readAll(path), after);
}

void TestIniFile::writeIntoMissingFolderNamesTheFile() {
    const QString path = m_dir.filePath(QStringLiteral("missing/config/configuration.ini"));
    try {
        IniFile(path).writeString(QStringLiteral("connections"), QStringLiteral("server"),
                                  QStringLiteral("x"));
        QFAIL("the write did not fail");
    } catch (const DeskError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(path));
}

void TestIniFile::writeReadsBackAndKeepsOthers() {
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    writeAll(path, "[connections]\nserver=a\nuser=desk\npassword=p=w\n[queue]\ninterval=10\n");
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("connections"), QStringLiteral("server"),
                        QStringLiteral("10.0.0.5"));
        ini.writeString(QStringLiteral("connections"), QStringLiteral("port"),
                        QStringLiteral("03306"));
    }
    IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("connections"), QStringLiteral("server")),
             QStringLiteral("10.0.0.5"));
    QCOMPARE(ini.readString(QStringLiteral("connections"), QStringLiteral("port")),
             QStringLiteral("03306"));
    QCOMPARE(ini.readString(QStringLiteral("connections"), QStringLiteral("password")),
             QStringLiteral("p=w"));
    QCOMPARE(ini.readString(QStringLiteral("queue"), QStringLiteral("interval")),
             QStringLiteral("10"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
