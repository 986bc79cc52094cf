#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "RogueServer.h"
#include "data/Tdm.h"
#include "platform/errors/DeskError.h"
#include "support/TestSupport.h"

// A rogue or spoofed server that answers the sign-in call with a LOCAL INFILE request gets
// no file: the desk neither offers to send files when it connects nor sends the one asked
// for, and the call fails.
class TestRogueServer : public QObject {
    Q_OBJECT

private slots:
    void localInfileRequestGetsNoFile();
};

void TestRogueServer::localInfileRequestGetsNoFile() {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("operator-notes.txt"));
    const QByteArray content = "private operator notes 5e1c0d";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    RogueServer rogue(path.toLocal8Bit());
    QVERIFY(rogue.port() > 0);

    DeskFolder folder;
    Tdm dm;
    dm.fd.setParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    dm.fd.setParam(QStringLiteral("Port"), QString::number(rogue.port()));
    dm.fd.setParam(QStringLiteral("User_Name"), QStringLiteral("adminloket"));
    dm.fd.setParam(QStringLiteral("Password"), QStringLiteral("desk-pw"));
    dm.fd.setParam(QStringLiteral("Database"), QStringLiteral("antrian"));
    dm.zq1.setSql(QStringLiteral("Call `login_cek`(:vLevel, :vUser, :vPass)"));
    dm.zq1.bind(QStringLiteral("vLevel"), QStringLiteral("admin_loket"));
    dm.zq1.bind(QStringLiteral("vUser"), QStringLiteral("petugas1"));
    dm.zq1.bind(QStringLiteral("vPass"), QStringLiteral("Rahasia-01"));

    QVERIFY_THROWS_EXCEPTION(DeskError, dm.zq1.open());

    QVERIFY(rogue.query().contains("login_cek"));
    QVERIFY(rogue.requestSent());
    // CLIENT_LOCAL_FILES: the desk never says it would send files.
    QCOMPARE(rogue.clientCapabilities() & 0x80u, 0u);
    QVERIFY(rogue.clientCapabilities() != 0);
    for (const QByteArray& packet : rogue.afterRequest()) {
        QVERIFY2(!packet.contains(content), packet.constData());
    }
}

QTEST_GUILESS_MAIN(TestRogueServer)
#include "tst_rogueserver.moc"
