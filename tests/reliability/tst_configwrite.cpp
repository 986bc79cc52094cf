// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "settings/IniFile.h"

// A configuration write cut off at any moment (the process killed with SIGKILL) leaves the
// old file or the new one, whole, with every line the desk does not own.
class TestConfigWrite : public QObject {
    Q_OBJECT

private slots:
    void killedWritesLeaveAWholeFile();
};

namespace {

const char kWriterFlag[] = "--write-until-killed";

// The file as a counter PC may have it: a byte-order mark, CR LF endings, comments, a
// section of another program with the same key names, lines of no known form.
QByteArray render(const QByteArray& server, const QByteArray& port) {
    return "\xEF\xBB\xBF; adminloket, loket 3\r\n"
           "[backup]\r\n"
           "server=10.1.1.1\r\n"
           "port=3399\r\n"
           "\r\n"
           "[connections]\r\n"
           "server=" +
           server +
           "\r\n"
           "user=adminloket\r\n"
           "password=p=w;x\r\n"
           "  ; the port follows\r\n"
           "port=" +
           port +
           "\r\n"
           "database=antrian\r\n"
           "odd line without equals\r\n"
           "\r\n"
           "[queue]\r\n"
           "interval=3000\r\n"
           "[Connections]\r\n"
           "server=second-section\r\n";
}

QByteArray hostFor(int i) {
    // Lengths differ from one write to the next, so a cut would show.
    return "host-" + QByteArray::number(i) + '.' + QByteArray(i % 23, 'x') + ".kantor.go.id";
}

QByteArray portFor(int i) {
    return QByteArray::number(10000 + i % 50000);
}

// The child: the dialog's save, server then port through one IniFile, over and over.
int writeUntilKilled(const QString& path) {
    for (int i = 1;; ++i) {
        IniFile ini(path);
        ini.writeString(QStringLiteral("connections"), QStringLiteral("server"),
                        QString::fromLatin1(hostFor(i)));
        ini.writeString(QStringLiteral("connections"), QStringLiteral("port"),
                        QString::fromLatin1(portFor(i)));
        if (i == 1) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

void TestConfigWrite::killedWritesLeaveAWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("configuration.ini"));
    QByteArray previous = render("127.0.0.1", "3306");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(previous);
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill moments from seed %u", seed);
    const QRegularExpression serverLine(
        QStringLiteral("\\[connections\\]\r\nserver=host-(\\d+)\\."));
    constexpr int kRuns = 150;
    int keptOld = 0;
    int cutAfterServer = 0;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kWriterFlag), path});
        QVERIFY(child.waitForStarted());
        // Up to 40 ms into the writing, or now and then before the first write is done.
        if (run % 10 != 0) {
            QVERIFY(child.waitForReadyRead(10000));
        }
        QThread::usleep(random.bounded(40000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray now = fileBytes(path);
        if (now == previous) {
            ++keptOld;
            continue;
        }
        const QRegularExpressionMatch m = serverLine.match(QString::fromLatin1(now));
        QVERIFY2(m.hasMatch(), now.constData());
        const int i = m.captured(1).toInt();
        // Server i is written; port i is written too, or not yet (the port before it).
        const QByteArray portBefore =
            i > 1 ? portFor(i - 1)
                  : QRegularExpression(QStringLiteral("\\[connections\\][^\\[]*\r\nport=(\\d+)"))
                        .match(QString::fromLatin1(previous))
                        .captured(1)
                        .toLatin1();
        if (now == render(hostFor(i), portBefore)) {
            ++cutAfterServer;
        } else {
            QVERIFY2(now == render(hostFor(i), portFor(i)),
                     qPrintable(QStringLiteral("run %1: a cut or mixed file:\n%2")
                                    .arg(run)
                                    .arg(QString::fromLatin1(now))));
        }
        previous = now;
    }
    qInfo("%d runs: %d left the old file, %d stopped between server and port", kRuns, keptOld,
          cutAfterServer);
    // A kill between the two steps of the save's rename can leave the new file under a
    // temporary name beside the real one: whole, never cut.
    const QRegularExpression values(
        QStringLiteral("\\[connections\\]\r\nserver=([^\r]*)\r\n.*\r\nport=([^\r]*)\r\n"),
        QRegularExpression::DotMatchesEverythingOption);
    const QStringList left =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : left) {
        if (name == QLatin1String("configuration.ini")) {
            continue;
        }
        QVERIFY2(name.startsWith(QLatin1String("configuration.ini.")), qPrintable(name));
        const QByteArray data = fileBytes(dir.filePath(name));
        const QRegularExpressionMatch m = values.match(QString::fromLatin1(data));
        QVERIFY2(m.hasMatch() && data == render(m.captured(1).toLatin1(), m.captured(2).toLatin1()),
                 qPrintable(name + QLatin1Char('\n') + QString::fromLatin1(data)));
    }
    qInfo("%lld whole files left under a temporary name", static_cast<long long>(left.size() - 1));
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kWriterFlag) == 0) {
        return writeUntilKilled(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestConfigWrite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_configwrite.moc"
