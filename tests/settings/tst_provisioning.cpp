// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/errors/DeskError.h"
#include "settings/Provisioning.h"

namespace {

// The parent folders are made first, so a test can name a nested path in an empty temporary
// folder. A failed open is recorded as a test failure but returns from this helper only; the
// calling test goes on.
void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A file that cannot be opened reads as empty, so a comparison with non-empty text also proves
// that the file exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the body with the working folder set to dir.
template <typename Body>
void inFolder(const QString& dir, Body body) {
    // The working folder belongs to the whole process, so it is put back before the next test
    // runs. A failed check inside the body returns from the body only and still reaches the
    // restore; an exception would skip it, so a body that expects a DeskError has to catch it
    // itself.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir);
    body();
    QDir::setCurrent(before);
}

}  // namespace

// Each test builds its own tree in a temporary folder and, except for the EnsureDirectory one,
// runs provision() from inside it. provision() takes no arguments and finds config-default/ and
// config/ from the working folder, so the real configuration is not touched. A slot ending in
// _data supplies the rows for the slot of the same name.
class TestProvisioning : public QObject {
    Q_OBJECT

private slots:
    void firstStartCopiesTheDefault();
    void existingFileIsNeverOverwritten();
    void configFileThatIsAFolder();
    void missingDefaultCopy();
    void folderThatCannotBeCreated();
    void ensureDirectoryCreatesNestedFolders();
    void copyIsOnlyForOwnerAndGroup();
    void defaultThatIsNotAPlainFile_data();
    void defaultThatIsNotAPlainFile();
    void linkPlantedAtTheCopy();
};

void TestProvisioning::firstStartCopiesTheDefault() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "[queue]\ninterval=1\n");
    inFolder(dir.path(), [] { Provisioning::provision(); });
    // config/ did not exist before the call, so this covers both making the folder and copying the
    // content byte for byte.
    QCOMPARE(readAll(dir.filePath("config/configuration.ini")),
             QByteArray("[queue]\ninterval=1\n"));
}

void TestProvisioning::existingFileIsNeverOverwritten() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "default");
    // The two files differ in content, so the final comparison tells which one survived.
    writeAll(dir.filePath("config/configuration.ini"), "mine");
    inFolder(dir.path(), [] { Provisioning::provision(); });
    QCOMPARE(readAll(dir.filePath("config/configuration.ini")), QByteArray("mine"));
}

void TestProvisioning::configFileThatIsAFolder() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "default");
    // The last path part becomes a folder too, so the name is taken but not by a file. That must
    // raise an error, not pass for an existing configuration.
    QVERIFY(QDir().mkpath(dir.filePath("config/configuration.ini")));
    inFolder(dir.path(), [] { QVERIFY_THROWS_EXCEPTION(DeskError, Provisioning::provision()); });
    QVERIFY(QFileInfo(dir.filePath("config/configuration.ini")).isDir());
}

void TestProvisioning::missingDefaultCopy() {
    QTemporaryDir dir;
    inFolder(dir.path(), [&] {
        try {
            Provisioning::provision();
            // Reached only when provision() returns normally. It leaves the lambda, not the test,
            // so inFolder still restores the working folder.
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
    // With a usable default in place, the blocked folder is the only cause left for the error.
    writeAll(dir.filePath("config-default/configuration.ini"), "default");
    inFolder(dir.path(), [&] {
        try {
            Provisioning::provision();
            QFAIL("no error for a folder that cannot be created");
        } catch (const DeskError& e) {
            // The whole message is compared: it gives the absolute path with a trailing slash,
            // although the call ran from inside the folder.
            QCOMPARE(e.message(),
                     QStringLiteral("Failed to create directory: ") + dir.path() + "/config/");
        }
    });
}

void TestProvisioning::ensureDirectoryCreatesNestedFolders() {
    QTemporaryDir dir;
    QVERIFY(Provisioning::EnsureDirectory(dir.filePath("a/b/c/")));
    QVERIFY(QFileInfo(dir.filePath("a/b/c")).isDir());
    // The folder exists by now and the trailing slash is gone; both still count as success.
    QVERIFY(Provisioning::EnsureDirectory(dir.filePath("a/b/c")));
    writeAll(dir.filePath("f"), "x");
    try {
        // The parent "f" is a plain file, so no folder can be made below it. The error repeats the
        // path as it was passed, here without a trailing slash.
        Provisioning::EnsureDirectory(dir.filePath("f/g/h"));
        QFAIL("no error");
    } catch (const DeskError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Failed to create directory: ") + dir.filePath("f/g/h"));
    }
}

// The copy holds the database password: it never takes the default's world-readable mode.
void TestProvisioning::copyIsOnlyForOwnerAndGroup() {
    QTemporaryDir dir;
    const QString source = dir.filePath("config-default/configuration.ini");
    writeAll(source, "[connections]\npassword=secret\n");
    QVERIFY(::chmod(QFile::encodeName(source).constData(), 0644) == 0);
    // With an empty umask the mode seen later is the one the code asked for. Under a umask of 022,
    // a request for 0666 would end as 0644 and one for 0660 as 0640, so the result would depend on
    // who runs the test. The old value is restored right after the call because the umask is
    // process-wide.
    const mode_t before = ::umask(0);
    inFolder(dir.path(), [] { Provisioning::provision(); });
    ::umask(before);
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(dir.filePath("config/configuration.ini")).constData(),
                   &status) == 0);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100660 & 07777 gives 0660.
    QCOMPARE(status.st_mode & 07777, mode_t(0660));
    QCOMPARE(readAll(dir.filePath("config/configuration.ini")),
             QByteArray("[connections]\npassword=secret\n"));
}

void TestProvisioning::defaultThatIsNotAPlainFile_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("FIFO") << QByteArray("fifo");
    QTest::newRow("link to /dev/zero") << QByteArray("zero");
}

// A default copy that would block the start (a FIFO) or never end (/dev/zero) is not read:
// the start-up error names it, and no configuration file is made.
void TestProvisioning::defaultThatIsNotAPlainFile() {
    QFETCH(QByteArray, kind);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("config-default")));
    const QByteArray source = QFile::encodeName(dir.filePath("config-default/configuration.ini"));
    // The conditional picks the call for the row, and each branch compares its own result with 0,
    // so a failed setup ends the row here.
    QVERIFY(kind == "fifo" ? ::mkfifo(source.constData(), 0666) == 0
                           : ::symlink("/dev/zero", source.constData()) == 0);
    inFolder(dir.path(), [&] {
        try {
            Provisioning::provision();
            QFAIL("no error");
        } catch (const DeskError& e) {
            QVERIFY2(e.message().contains("config-default/configuration.ini"),
                     qPrintable(e.message()));
        }
    });
    QVERIFY(!QFileInfo::exists(dir.filePath("config/configuration.ini")));
}

// A dangling link at the copy's name: the copy fails and nothing is created where it points.
void TestProvisioning::linkPlantedAtTheCopy() {
    QTemporaryDir dir;
    writeAll(dir.filePath("config-default/configuration.ini"), "[connections]\npassword=s\n");
    QVERIFY(QDir().mkpath(dir.filePath("config")));
    const QString target = dir.filePath("elsewhere.ini");
    // The target does not exist, and a link may still be made to it. An ordinary create-and-write
    // through this name would follow the link and make elsewhere.ini.
    QVERIFY(QFile::link(target, dir.filePath("config/configuration.ini")));
    inFolder(dir.path(), [] { QVERIFY_THROWS_EXCEPTION(DeskError, Provisioning::provision()); });
    QVERIFY(!QFileInfo::exists(target));
    // The link itself must also survive unchanged, neither replaced by a file nor removed.
    QCOMPARE(QFileInfo(dir.filePath("config/configuration.ini")).symLinkTarget(), target);
    // QDir::System is needed for a dangling link to be listed at all. A single entry also shows
    // that no partial copy was left beside it.
    QCOMPARE(QDir(dir.filePath("config"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"configuration.ini"});
}

// The tests need only a core application, so they run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
