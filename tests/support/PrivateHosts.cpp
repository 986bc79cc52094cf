// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PrivateHosts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the current test row again as a child process that sees another /etc/hosts. rerun() probes
// for permission, writes the text to a temporary file and starts a shell under unshare that binds
// the file and becomes the test program. The variable named here marks the child, so that inside()
// is true there and the test body runs instead of a further rerun.
const char kInsideVariable[] = "DESK_TEST_PRIVATE_HOSTS";
// The exit code of the setup script when the hosts file cannot be put in place.
constexpr int kSetupFailed = 77;

}  // namespace

namespace PrivateHosts {

bool inside() {
    return qEnvironmentVariableIsSet(kInsideVariable);
}

void rerun(const QString& hosts) {
    // Tries the namespace on `true` first, so a missing permission skips the test rather than
    // failing it.
    if (QProcess::execute(QStringLiteral("unshare"),
                          {QStringLiteral("-m"), QStringLiteral("true")}) != 0) {
        QSKIP("unshare -m is not permitted here: private mount namespaces need root");
    }
    // Has to outlive the child: the folder and the hosts file in it are removed when this goes out
    // of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("hosts")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(hosts.toUtf8());
    // Closing writes out the buffer before the child binds the file.
    file.close();

    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag() != nullptr) {
        test += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    }
    // The shell gets the program as $0, the hosts file as $1 and the test as $2. Passed as
    // arguments, they need no quoting inside the script text.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // unshare -m makes the new namespace's mounts private: the bind stays inside it.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$1\" /etc/hosts || exit %1; exec \"$0\" \"$2\"")
                     .arg(kSetupFailed),
                 QCoreApplication::applicationFilePath(), file.fileName(), test});
    QVERIFY2(child.waitForFinished(600000), "the run in the mount namespace did not end");
    const QByteArray output = child.readAll();
    // Only the shell's own exit code for a failed mount skips; other failures reach the check
    // below.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kSetupFailed) {
        QSKIP(qPrintable(QStringLiteral("cannot put a hosts file of our own in place:\n") +
                         QString::fromLocal8Bit(output)));
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
}

}  // namespace PrivateHosts
