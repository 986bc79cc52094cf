// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "settings/SecuritySettings.h"

namespace {

// A user that is neither root nor the test's own.
constexpr uid_t kOtherUser = 65534;

void writeFile(const QString& path, const QByteArray& data, mode_t mode = 0644) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    // The mode given when a file is created is filtered by the umask, while chmod is not, so the
    // file has exactly the requested mode on every machine.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// An administrator's folder: 0755, the file 0644, both the test user's own.
struct AdminFolder {
    // Members are initialised in declaration order: the paths below are built from dir, then from
    // folder, so this order must stay.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("security"));
    QString file = folder + QStringLiteral("/security.ini");
    QString ca = folder + QStringLiteral("/ca.pem");

    // Only the CA file is written here. security.ini stays missing until write() is called, which
    // the test for an absent file relies on.
    AdminFolder() {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        writeFile(ca, "-----BEGIN CERTIFICATE-----\n");
    }
    // Replaces the whole file and supplies the section header, so callers pass only the keys, and
    // may open further sections after them.
    void write(const QByteArray& connections) { writeFile(file, "[connections]\n" + connections); }
};

}  // namespace

// Each test starts from an AdminFolder that read() accepts and changes one thing, so a refusal can
// be traced to that change. The outcome is a state (Absent, Read or Refused), with the TLS values
// when read and a reason when refused. The rows that hand a file or folder to another user call
// chown, which normally takes root; without that right they fail at the setup check.
class TestSecuritySettings : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsAbsent();
    void trustedFileIsRead();
    void untrustedFileIsRefused_data();
    void untrustedFileIsRefused();
    void untrustedCaFileIsRefused_data();
    void untrustedCaFileIsRefused();
};

void TestSecuritySettings::missingFileIsAbsent() {
    AdminFolder admin;
    // The folder and the CA file exist, so only the settings file is missing. That counts as
    // Absent, not as Refused.
    const auto result = SecuritySettings::read(admin.file);
    QCOMPARE(result.state, SecuritySettings::Result::State::Absent);
    QVERIFY(result.tls.mode.isEmpty());
}

void TestSecuritySettings::trustedFileIsRead() {
    AdminFolder admin;
    // The upper-case key and the blanks around "=" must be accepted, and the [queue] section that
    // follows must not disturb the values. The fingerprint keeps its colons.
    admin.write("TLS = require\ntls_ca=" + admin.ca.toUtf8() +
                "\ntls_fingerprint=AB:CD\n[queue]\ninterval=5\n");
    const auto result = SecuritySettings::read(admin.file);
    QCOMPARE(result.state, SecuritySettings::Result::State::Read);
    QCOMPARE(result.tls.mode, QStringLiteral("require"));
    QCOMPARE(result.tls.ca, admin.ca);
    QCOMPARE(result.tls.fingerprint, QStringLiteral("AB:CD"));
}

// What an operator could do to the file or its folder, and the part of the reason that says so.
void TestSecuritySettings::untrustedFileIsRefused_data() {
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("reason");
    // The mode in the reason is octal: 0644 plus the group write bit 0020 gives 0664, and 0644
    // plus the world write bit 0002 gives 0646 in the next row.
    QTest::newRow("file group-writable") << "file-g+w"
                                         << "may change it (mode 0664)";
    QTest::newRow("file world-writable") << "file-o+w"
                                         << "may change it (mode 0646)";
    QTest::newRow("file of another user") << "file-owner"
                                          << "belongs to user 65534";
    QTest::newRow("folder group-writable") << "folder-g+w"
                                           << "its folder";
    QTest::newRow("folder of another user") << "folder-owner"
                                            << "its folder";
    QTest::newRow("link to a trusted file") << "link"
                                            << "symbolic link";
    QTest::newRow("a folder in its place") << "folder-at-name"
                                           << "not a plain file";
    QTest::newRow("a FIFO in its place") << "fifo"
                                         << "not a plain file";
}

void TestSecuritySettings::untrustedFileIsRefused() {
    QFETCH(QString, plant);
    QFETCH(QString, reason);
    AdminFolder admin;
    // The content is valid in every row, so a refusal comes from the file or folder and not from
    // what is written in it.
    admin.write("tls=off\n");
    const QByteArray file = QFile::encodeName(admin.file);
    const QByteArray folder = QFile::encodeName(admin.folder);
    if (plant == "file-g+w") {
        ::chmod(file.constData(), 0664);
    } else if (plant == "file-o+w") {
        ::chmod(file.constData(), 0646);
    } else if (plant == "file-owner") {
        // A group of -1 leaves the group unchanged, so the owner is the only difference.
        QCOMPARE(::chown(file.constData(), kOtherUser, static_cast<gid_t>(-1)), 0);
    } else if (plant == "folder-g+w") {
        ::chmod(folder.constData(), 0775);
    } else if (plant == "folder-owner") {
        QCOMPARE(::chown(folder.constData(), kOtherUser, static_cast<gid_t>(-1)), 0);
    } else if (plant == "link") {
        // The real file keeps its owner and mode and stays in the same folder; the link alone must
        // cause the refusal.
        const QString real = admin.folder + QStringLiteral("/real.ini");
        QVERIFY(QFile::rename(admin.file, real));
        QVERIFY(QFile::link(real, admin.file));
    } else if (plant == "folder-at-name") {
        QVERIFY(QFile::remove(admin.file));
        QVERIFY(QDir().mkdir(admin.file));
    } else if (plant == "fifo") {
        QVERIFY(QFile::remove(admin.file));
        // Opening a FIFO for reading normally waits for a writer, and there is none here, so
        // read() has to refuse it without blocking.
        QCOMPARE(::mkfifo(file.constData(), 0644), 0);
    }
    const auto result = SecuritySettings::read(admin.file);
    QCOMPARE(result.state, SecuritySettings::Result::State::Refused);
    // The reason opens with the settings file even when its folder is at fault.
    QVERIFY2(result.reason.startsWith(admin.file), qPrintable(result.reason));
    QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
    // The file says tls=off, so an empty mode proves that nothing from a refused file is handed
    // on.
    QVERIFY(result.tls.mode.isEmpty());
}

void TestSecuritySettings::untrustedCaFileIsRefused_data() {
    QTest::addColumn<QString>("plant");
    QTest::newRow("CA group-writable") << "g+w";
    QTest::newRow("CA of another user") << "owner";
    QTest::newRow("CA in an operators' folder") << "folder";
    QTest::newRow("CA missing") << "missing";
}

// The CA file decides whom the desk trusts: it must be as safe as the file that names it.
void TestSecuritySettings::untrustedCaFileIsRefused() {
    QFETCH(QString, plant);
    AdminFolder admin;
    QString ca = admin.ca;
    if (plant == "g+w") {
        ::chmod(QFile::encodeName(ca).constData(), 0664);
    } else if (plant == "owner") {
        QCOMPARE(::chown(QFile::encodeName(ca).constData(), kOtherUser, static_cast<gid_t>(-1)), 0);
    } else if (plant == "folder") {
        // The CA file written here has the usual owner and mode 0644. Only the folder differs:
        // 02770 includes group write, which would let a group member replace the file.
        const QString operators = admin.dir.filePath(QStringLiteral("config"));
        QDir().mkpath(operators);
        ::chmod(QFile::encodeName(operators).constData(), 02770);
        ca = operators + QStringLiteral("/ca.pem");
        writeFile(ca, "-----BEGIN CERTIFICATE-----\n");
    } else if (plant == "missing") {
        // A CA file that is named but missing leads to Refused, unlike a missing settings file,
        // which is Absent.
        ca = admin.folder + QStringLiteral("/none.pem");
    }
    admin.write("tls_ca=" + ca.toUtf8() + "\n");
    const auto result = SecuritySettings::read(admin.file);
    QCOMPARE(result.state, SecuritySettings::Result::State::Refused);
    // Here the reason opens with the CA path, the file to be corrected, and also mentions the
    // settings file that names it.
    QVERIFY2(result.reason.startsWith(ca), qPrintable(result.reason));
    QVERIFY2(result.reason.contains(admin.file), qPrintable(result.reason));
}

QTEST_GUILESS_MAIN(TestSecuritySettings)
#include "tst_securitysettings.moc"
