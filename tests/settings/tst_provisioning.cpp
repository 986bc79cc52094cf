#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/errors/DeskError.h"
#include "settings/Provisioning.h"

namespace {

void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the body with the working folder set to dir.
template <typename Body>
void inFolder(const QString& dir, Body body) {
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir);
    body();
    QDir::setCurrent(before);
}

}  // namespace

class TestProvisioning : public QObject {
    Q_OBJECT

private slots:
    void firstStartCopiesTheDefault();
    void existingFileIsNeverOverwritten();
    void configFileThatIsAFolder();
    void missingDefaultCopy();
    void folderThatCannotBeCreated();
    void ensureDirectoryCreatesNestedFolders();
};

void TestProvisioning::firstStartCopiesTheDefault() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "[queue]\ninterval=1\n");
    inFolder(dir.path(), [] { Provisioning::provision(); });
    QCOMPARE(readAll(dir.filePath("config/configuration.ini")),
             QByteArray("[queue]\ninterval=1\n"));
}

void TestProvisioning::existingFileIsNeverOverwritten() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "default");
    writeAll(dir.filePath("config/configuration.ini"), "mine");
    inFolder(dir.path(), [] { Provisioning::provision(); });
    QCOMPARE(readAll(dir.filePath("config/configuration.ini")), QByteArray("mine"));
}

void TestProvisioning::configFileThatIsAFolder() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "default");
    QVERIFY(QDir().mkpath(dir.filePath("config/configuration.ini")));
    inFolder(dir.path(), [] { QVERIFY_THROWS_EXCEPTION(DeskError, Provisioning::provision()); });
    QVERIFY(QFileInfo(dir.filePath("config/configuration.ini")).isDir());
}

void TestProvisioning::missingDefaultCopy() {
    QTemporaryDir dir;
    inFolder(dir.path(), [&] {
        try {
            Provisioning::provision();
            QFAIL("no error for a missing default copy");
        } catch (const DeskError& e) {
            QVERIFY2(e.message().contains("config-default/configuration.ini"),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains("not found"), qPrintable(e.message()));
        }
    });
    // The folder was made before the copy failed; the file stays missing.
    QVERIFY(QFileInfo(dir.filePath("config")).isDir());
    QVERIFY(!QFile::exists(dir.filePath("config/configuration.ini")));
}

void TestProvisioning::folderThatCannotBeCreated() {
    QTemporaryDir dir;
    // A file where the folder should be: nobody, root included, can create config/ there.
    writeAll(dir.filePath("config"), "a file");
    writeAll(dir.filePath("config-default/configuration.ini"), "default");
    inFolder(dir.path(), [&] {
        try {
            Provisioning::provision();
            QFAIL("no error for a folder that cannot be created");
        } catch (const DeskError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Failed to create directory: ") + dir.path() + "/config/");
        }
    });
}

void TestProvisioning::ensureDirectoryCreatesNestedFolders() {
    QTemporaryDir dir;
    QVERIFY(Provisioning::EnsureDirectory(dir.filePath("a/b/c/")));
    QVERIFY(QFileInfo(dir.filePath("a/b/c")).isDir());
    QVERIFY(Provisioning::EnsureDirectory(dir.filePath("a/b/c")));
    writeAll(dir.filePath("f"), "x");
    try {
        Provisioning::EnsureDirectory(dir.filePath("f/g/h"));
        QFAIL("no error");
    } catch (const DeskError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Failed to create directory: ") + dir.filePath("f/g/h"));
    }
}

QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
