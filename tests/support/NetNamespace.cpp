// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NetNamespace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Runs the current test row again as a child process under unshare and passes its result on.
// rerun() first probes whether the namespaces are permitted, writes the overlay files, then starts
// a shell with the text from setupScript(), which configures the namespace and becomes the test
// program. This variable, set for the child alone, is what inside() looks at; without it the child
// would start yet another run.
const char kInsideVariable[] = "DESK_TEST_NETNS";
// The exit code of the setup script when the namespace cannot be configured.
constexpr int kSetupFailed = 77;

QString setupScript(const NetNamespace::Setup& setup, const QStringList& overlays) {
    // A step that is always there: with no network, files or commands the braces would otherwise
    // be empty, which the shell rejects.
    QStringList steps{QStringLiteral("true")};
    if (setup.network) {
        if (setup.loopbackUp) {
            steps << QStringLiteral("ip link set lo up");
        }
        steps << QStringLiteral("sysctl -qw net.ipv4.icmp_echo_ignore_all=%1")
                     .arg(setup.answerEcho ? 0 : 1);
        // The range 0 to 2147483647 takes in every group; 1 to 0 is an empty range, so no group
        // may open such sockets.
        steps << (setup.datagramSockets
                      ? QStringLiteral("sysctl -qw 'net.ipv4.ping_group_range=0 2147483647'")
                      : QStringLiteral("sysctl -qw 'net.ipv4.ping_group_range=1 0'"));
    }
    // overlays and setup.files run in parallel: entry i of one is mounted over the path in entry i
    // of the other.
    for (qsizetype i = 0; i < overlays.size(); ++i) {
        steps << QStringLiteral("mount --bind '%1' '%2'")
                     .arg(overlays.at(i), setup.files.at(i).first);
    }
    steps << setup.commands;
    // The steps are joined with &&, so the first that fails, a command of the test's included,
    // ends the shell with 77. Otherwise exec replaces the shell by the program in $0 with the
    // arguments in $@, and the exit code seen outside is the test's own.
    return QStringLiteral("{ %1; } || exit %2; exec \"$0\" \"$@\"")
        .arg(steps.join(QStringLiteral(" && ")))
        .arg(kSetupFailed);
}

}  // namespace

namespace NetNamespace {

bool inside() {
    return qEnvironmentVariableIsSet(kInsideVariable);
}

void rerun(const Setup& setup) {
    QStringList unshare;
    if (setup.network) {
        unshare << QStringLiteral("-n");
    }
    // With neither network nor files there is still -m, so unshare always gets a namespace to
    // make.
    if (!setup.files.isEmpty() || !setup.network) {
        unshare << QStringLiteral("-m");
    }
    // A trial run of `true` with the same flags tells a machine that forbids namespaces from a
    // test that fails.
    if (QProcess::execute(QStringLiteral("unshare"),
                          unshare + QStringList{QStringLiteral("true")}) != 0) {
        QSKIP(qPrintable(QStringLiteral("unshare %1 is not permitted here: private namespaces "
                                        "need root")
                             .arg(unshare.join(QLatin1Char(' ')))));
    }
    // QtTest takes a single row as function:tag, so row "v6" of ping() is run as ping:v6.
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag() != nullptr) {
        test += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    }
    // Held until the function ends, because a QTemporaryFile removes its file when destroyed and
    // the child mounts it by name.
    std::vector<std::unique_ptr<QTemporaryFile>> overlays;
    QStringList overlayNames;
    for (const auto& [path, content] : setup.files) {
        overlays.push_back(std::make_unique<QTemporaryFile>());
        QVERIFY(overlays.back()->open());
        // Readable by everyone, as the files it stands for, for tests that drop privileges.
        overlays.back()->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Flushed because the child reads the file itself and would miss what is still in this
        // process's buffer.
        QVERIFY(overlays.back()->write(content) == content.size() && overlays.back()->flush());
        overlayNames << overlays.back()->fileName();
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                      setupScript(setup, overlayNames),
                                      QCoreApplication::applicationFilePath(), test});
    QVERIFY2(child.waitForFinished(600000), "the run in the namespace did not end");
    const QByteArray output = child.readAll();
    // 77 means the setup failed, not the test, so the row is skipped.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kSetupFailed) {
        QSKIP(qPrintable(QStringLiteral("cannot configure the namespace:\n") +
                         QString::fromLocal8Bit(output)));
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
}

}  // namespace NetNamespace
