#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "desk/TfMain.h"
#include "dialogs/TfPassword.h"
#include "platform/widgets/LabeledEdit.h"
#include "support/DeskHarness.h"

// The desk never logs, prints or stores an operator's password, nor the current password
// the server hands over for the change check. A real sign-in and password change run in a
// child process whose output, home and temporary folders, desk folder and configuration
// file are then searched for the passwords.
namespace {

const char kCaptureVariable[] = "DESK_SECRETS_CAPTURE";

// Distinctive enough to be found anywhere, in any of the encodings searched.
const QString kOldPassword = QStringLiteral("Oud-Geheim-7c1f");
const QString kNewPassword = QStringLiteral("Nieuw-Geheim-9b2e");
const QString kWrongPassword = QStringLiteral("Fout-Geheim-5d3a");

// The ways a password could be written down.
QList<QPair<QString, QByteArray>> encodings(const QString& secret) {
    QByteArray utf16;
    for (QChar c : secret) {
        utf16.append(static_cast<char>(c.unicode() & 0xff));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    return {{QStringLiteral("UTF-8"), secret.toUtf8()},
            {QStringLiteral("UTF-16LE"), utf16},
            {QStringLiteral("hex"), secret.toUtf8().toHex()},
            {QStringLiteral("base64"), secret.toUtf8().toBase64(QByteArray::OmitTrailingEquals)}};
}

QStringList findings(const QString& where, const QByteArray& data) {
    QStringList found;
    for (const auto& [name, secret] :
         {std::pair{"old password", kOldPassword}, std::pair{"new password", kNewPassword},
          std::pair{"mistyped password", kWrongPassword}}) {
        for (const auto& [encoding, bytes] : encodings(secret)) {
            if (data.contains(bytes)) {
                found
                    << QStringLiteral("%1: the %2 (%3)").arg(where, QLatin1String(name), encoding);
            }
        }
    }
    return found;
}

void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

}  // namespace

// The child's scenario, typed as an operator would.
class SecretScenario : public QObject {
    Q_OBJECT

private slots:
    void signInChangeSignInAgain();
};

void SecretScenario::signInChangeSignInAgain() {
    const QString capture = qEnvironmentVariable(kCaptureVariable);
    DeskHarness desk;
    Operator op;
    op.tenant = QStringLiteral("RELSECRET");
    op.user = QStringLiteral("relsecret");
    op.password = kOldPassword;
    desk.seed(op);
    TfMain& w = desk.start();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // A mistyped password first, then the right one.
    type(w.lbeUsername, op.user);
    type(w.lbePassword, kWrongPassword);
    QTest::keyClick(w.lbePassword, Qt::Key_Return);
    QVERIFY(w.LoginState == QLatin1String("LO"));
    w.lbePassword->clear();
    type(w.lbePassword, kOldPassword);
    QTest::keyClick(w.lbePassword, Qt::Key_Return);
    QVERIFY(w.LoginState == QLatin1String("LI"));

    // The change: first with a wrong current password, then right.
    int saves = 0;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& d = static_cast<TfPassword&>(dialog);
        type(d.edPassLama, kWrongPassword);
        type(d.edPassBaru1, kNewPassword);
        type(d.edPassBaru2, kNewPassword);
        QTest::keyClick(d.edPassBaru2, Qt::Key_Return);
        ++saves;
        d.edPassLama->clear();
        type(d.edPassLama, kOldPassword);
        QTest::keyClick(d.edPassLama, Qt::Key_Return);
        ++saves;
    });
    QTest::mouseClick(w.btnChangePassword, Qt::LeftButton);
    QCOMPARE(saves, 2);
    QVERIFY(w.LoginState == QLatin1String("LO"));
    QVERIFY(desk.server.value(QStringLiteral("SELECT user_password = '%1' FROM user_account "
                                             "WHERE user_name = '%2'")
                                  .arg(kNewPassword, op.user)) == QLatin1String("1"));

    type(w.lbeUsername, op.user);
    type(w.lbePassword, kNewPassword);
    QTest::keyClick(w.lbePassword, Qt::Key_Return);
    QVERIFY(w.LoginState == QLatin1String("LI"));
    QTest::mouseClick(w.btnLogout, Qt::LeftButton);

    // What the desk left in its folder, taken while it still runs.
    QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), desk.folder.path(),
                                                     capture + QStringLiteral("/desk-folder")}) ==
            0);
}

// Runs the scenario in a child and searches everything it left.
class TestSecrets : public QObject {
    Q_OBJECT

private slots:
    void passwordsLeaveNoTrace();
};

void TestSecrets::passwordsLeaveNoTrace() {
    QTemporaryDir capture;
    QDir root(capture.path());
    for (const char* sub : {"home", "tmp", "config", "cache", "data", "runtime"}) {
        QVERIFY(root.mkpath(QLatin1String(sub)));
    }
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCaptureVariable), capture.path());
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    // Every logging category on, debug messages included.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(240000));
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             (out + err).constData());
    QVERIFY2(out.contains("PASS   : SecretScenario::signInChangeSignInAgain()"), out.constData());
    QVERIFY(root.exists(QStringLiteral("desk-folder/config/configuration.ini")));

    QStringList found = findings(QStringLiteral("standard output"), out) +
                        findings(QStringLiteral("standard error"), err);
    int files = 0;
    QDirIterator it(capture.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        found += findings(root.relativeFilePath(path), f.readAll());
        ++files;
    }
    qInfo("searched the output (%lld bytes) and %d files",
          static_cast<long long>(out.size() + err.size()), files);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kCaptureVariable)) {
        SecretScenario scenario;
        return QTest::qExec(&scenario, argc, argv);
    }
    TestSecrets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secrets.moc"
