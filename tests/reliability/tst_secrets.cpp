// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLoggingCategory>

#include "data/Tdm.h"
#include "data/Wipe.h"
#include "desk/TfMain.h"
#include "dialogs/TfPassword.h"
#include "platform/widgets/LabeledEdit.h"
#include "support/DeskHarness.h"
#include "support/WindowControl.h"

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
    type(control<LabeledEdit>(w, "lbeUsername"), op.user);
    type(control<LabeledEdit>(w, "lbePassword"), kWrongPassword);
    QTest::keyClick(control<LabeledEdit>(w, "lbePassword"), Qt::Key_Return);
    QVERIFY(w.state().LoginState == QLatin1String("LO"));
    control<LabeledEdit>(w, "lbePassword")->clear();
    type(control<LabeledEdit>(w, "lbePassword"), kOldPassword);
    QTest::keyClick(control<LabeledEdit>(w, "lbePassword"), Qt::Key_Return);
    QVERIFY(w.state().LoginState == QLatin1String("LI"));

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
    QTest::mouseClick(control<QToolButton>(w, "btnChangePassword"), Qt::LeftButton);
    QCOMPARE(saves, 2);
    QVERIFY(w.state().LoginState == QLatin1String("LO"));
    QVERIFY(desk.server.value(QStringLiteral("SELECT user_password = '%1' FROM user_account "
                                             "WHERE user_name = '%2'")
                                  .arg(kNewPassword, op.user)) == QLatin1String("1"));

    type(control<LabeledEdit>(w, "lbeUsername"), op.user);
    type(control<LabeledEdit>(w, "lbePassword"), kNewPassword);
    QTest::keyClick(control<LabeledEdit>(w, "lbePassword"), Qt::Key_Return);
    QVERIFY(w.state().LoginState == QLatin1String("LI"));
    QTest::mouseClick(control<QToolButton>(w, "btnLogout"), Qt::LeftButton);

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
    void databaseLayerWipesWhatItHeld();
    void traceOfASignIn();
};

namespace {

// Secrets kept masked (each byte plus one), so that the search below finds only the copies
// the code under test made, never the test's own.
QString unmask(const char* masked) {
    const auto n = static_cast<qsizetype>(strlen(masked));
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        text[i] = QChar(static_cast<char16_t>(masked[i] - 1));
    }
    return text;
}

// The forms a secret takes in memory: UTF-8 (QByteArray), UTF-16LE (QString) and the
// lower-case hex of its UTF-8 (the literal a call is sent with).
enum class Form { Utf8, Utf16, Hex };

// How many times the process's writable memory holds the masked secret in the given form. It
// allocates nothing on the heap, so that it cannot overwrite a freed buffer it is looking for.
int occurrences(const char* masked, Form form) {
    const auto n = static_cast<qsizetype>(strlen(masked));
    const qsizetype length = form == Form::Utf8 ? n : n * 2;
    auto byteAt = [&](qsizetype k) -> char {
        switch (form) {
            case Form::Utf8:
                return static_cast<char>(masked[k] - 1);
            case Form::Utf16:
                return k % 2 == 1 ? char(0) : static_cast<char>(masked[k / 2] - 1);
            case Form::Hex: {
                const auto byte = static_cast<unsigned char>(masked[k / 2] - 1);
                return "0123456789abcdef"[k % 2 == 0 ? byte >> 4 : byte & 0xf];
            }
        }
        return 0;
    };
    constexpr size_t kChunk = 1 << 20;
    constexpr size_t kMaps = 1 << 20;
    auto* buffer = static_cast<char*>(
        mmap(nullptr, kChunk + kMaps, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED) {
        return -1;
    }
    char* maps = buffer + kChunk;
    const auto ownStart = reinterpret_cast<quintptr>(buffer);
    const int mapsFile = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    size_t mapsSize = 0;
    for (ssize_t got = 1; got > 0 && mapsSize < kMaps - 1; mapsSize += static_cast<size_t>(got)) {
        got = ::read(mapsFile, maps + mapsSize, kMaps - 1 - mapsSize);
        if (got <= 0) {
            break;
        }
    }
    ::close(mapsFile);
    maps[mapsSize] = 0;
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    int found = 0;
    for (char* line = maps; *line != 0;) {
        char* next = strchr(line, '\n');
        if (next != nullptr) {
            *next = 0;
        }
        unsigned long long start = 0;
        unsigned long long end = 0;
        char perms[8] = {};
        const bool parsed = sscanf(line, "%llx-%llx %7s", &start, &end, perms) == 3;
        line = next != nullptr ? next + 1 : line + strlen(line);
        if (!parsed || perms[0] != 'r' || perms[1] != 'w' || start == ownStart) {
            continue;
        }
        for (quintptr at = start; at < end; at += kChunk - static_cast<size_t>(length)) {
            const auto want = static_cast<size_t>(std::min<quintptr>(kChunk, end - at));
            const ssize_t got = ::pread(mem, buffer, want, static_cast<off_t>(at));
            if (got < length) {
                break;
            }
            for (qsizetype i = 0; i + length <= got; ++i) {
                qsizetype k = 0;
                while (k < length && buffer[i + k] == byteAt(k)) {
                    ++k;
                }
                found += k == length ? 1 : 0;
            }
            explicit_bzero(buffer, static_cast<size_t>(got));
            if (static_cast<size_t>(got) < want) {
                break;
            }
        }
    }
    ::close(mem);
    munmap(buffer, kChunk + kMaps);
    return found;
}

// Each a secret plus one in every byte.
const char kAccountPasswordMasked[] = "Wfscjoejoh.Xjqf.3e9b";  // "Verbinding-Wipe-2d8a"
const char kBoundMasked[] = "Hfcpoefo.Xjqf.8d5f";              // "Gebonden-Wipe-7c4e"
const char kAnswerMasked[] = "Bouxppse.Xjqf.2f9c";             // "Antwoord-Wipe-1e8b"

QStringList g_trace;

void collectTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category).startsWith("adminloket.")) {
        g_trace << message;
    }
}

}  // namespace

void TestSecrets::databaseLayerWipesWhatItHeld() {
    // The connection's password, a bound value (as login_cek's vPass) and an answer (as
    // user_cek_sandi's) are each in memory while the layer holds them, and nowhere once it
    // has let them go. The secrets reach the server reversed or hashed, so that the root
    // session's own buffers never hold them.
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer maps terabytes of shadow and allocator space writable; reading all of
    // it takes longer than the test may. The normal build scans the whole process.
    QSKIP("the memory scan runs in the build without AddressSanitizer");
#endif
    TestServer root;
    const QString account = QStringLiteral("wipetester");
    QByteArray password = unmask(kAccountPasswordMasked).toUtf8();
    const QByteArray hash =
        QCryptographicHash::hash(QCryptographicHash::hash(password, QCryptographicHash::Sha1),
                                 QCryptographicHash::Sha1)
            .toHex()
            .toUpper();
    wipe(password);
    QString answer = unmask(kAnswerMasked);
    std::reverse(answer.begin(), answer.end());
    root.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS secrets_wipe;"
                             "CREATE OR REPLACE PROCEDURE secrets_wipe.answer(p LONGTEXT) "
                             "SELECT REVERSE('%1') AS sandi_sekarang, CHAR_LENGTH(p) AS len;"
                             "CREATE OR REPLACE USER '%2'@'%' IDENTIFIED BY PASSWORD '*%3';"
                             "GRANT EXECUTE ON secrets_wipe.* TO '%2'@'%'")
                  .arg(answer, account, QString::fromLatin1(hash)));
    wipe(answer);

    {
        DeskFolder folder;
        Tdm dm;
        dm.fd.setParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        dm.fd.setParam(QStringLiteral("Port"), QString::number(TestServer::port()));
        dm.fd.setParam(QStringLiteral("User_Name"), account);
        dm.fd.setParam(QStringLiteral("Database"), QStringLiteral("secrets_wipe"));
        QString secret = unmask(kAccountPasswordMasked);
        dm.fd.setParam(QStringLiteral("Password"), secret);
        wipe(secret);
        secret = unmask(kBoundMasked);
        dm.zq1.setSql(QStringLiteral("Call answer(:p)"));
        dm.zq1.bind(QStringLiteral("p"), secret);
        QCOMPARE(secret.size(), 18);
        wipe(secret);
        dm.zq1.open();
        QCOMPARE(dm.zq1.fieldInt(QStringLiteral("len")), 18);

        QVERIFY(occurrences(kAccountPasswordMasked, Form::Utf16) >= 1);
        QVERIFY(occurrences(kBoundMasked, Form::Utf16) >= 1);
        QVERIFY(occurrences(kAnswerMasked, Form::Utf8) >= 1);

        // As the operations end: the password parameter bound empty, the connection closed;
        // as the next settings come: the connection's password replaced. First a call with a
        // longer answer, so that the client library's own network buffers (beyond the
        // layer's reach) no longer hold the answer either.
        dm.zq1.bind(QStringLiteral("p"), QString());
        dm.zq1.setSql(QStringLiteral("SELECT REPEAT('x', 4000) AS filler"));
        dm.zq1.open();
        dm.fd.close();
        dm.fd.setParam(QStringLiteral("Password"), QStringLiteral("changed"));
        // Password, bound value (as text and as the hex of the call's literal), answer.
        const QList<int> left{occurrences(kAccountPasswordMasked, Form::Utf16),
                              occurrences(kBoundMasked, Form::Utf16),
                              occurrences(kBoundMasked, Form::Hex),
                              occurrences(kAnswerMasked, Form::Utf8)};
        QVERIFY2(left == (QList<int>{0, 0, 0, 0}),
                 qPrintable(QStringLiteral("copies left: %1, %2, %3, %4")
                                .arg(left.at(0))
                                .arg(left.at(1))
                                .arg(left.at(2))
                                .arg(left.at(3))));
    }
    root.exec(QStringLiteral("DROP USER '%1'@'%'").arg(account));
}

void TestSecrets::traceOfASignIn() {
    // Off by default; switched on, a sign-in's trace names the call and tells the connect,
    // the call's rows and the close, and holds none of the values.
    Operator op;
    op.tenant = QStringLiteral("RELTRACE");
    op.user = QStringLiteral("reltrace-user");
    op.password = QStringLiteral("Trace-Geheim-4f2a");
    const QtMessageHandler previous = qInstallMessageHandler(collectTrace);
    g_trace.clear();
    for (const bool on : {false, true}) {
        QLoggingCategory::setFilterRules(on ? QStringLiteral("adminloket.*=true") : QString());
        DeskHarness desk;
        desk.seed(op);
        TfMain& w = desk.start();
        desk.signIn(op);
        QVERIFY2(w.state().LoginState == QLatin1String("LI"), qPrintable(desk.boxes.texts()));
        if (!on) {
            QVERIFY2(g_trace.isEmpty(), qPrintable(g_trace.join(QLatin1Char('\n'))));
        }
    }
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    const QString trace = g_trace.join(QLatin1Char('\n'));
    for (const QString& part :
         {QStringLiteral("call Call `login_cek`(:vLevel, :vUser, :vPass) took"),
          QStringLiteral(": 1 rows"), QStringLiteral("close took"),
          QStringLiteral("connect to 127.0.0.1:%1 took").arg(TestServer::port()),
          QStringLiteral("no TLS")}) {
        QVERIFY2(trace.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + trace));
    }
    for (const QString& value :
         {op.password, op.user, QStringLiteral("admin_loket"), TestServer::deskPassword(),
          QString::fromLatin1(op.password.toUtf8().toHex())}) {
        QVERIFY2(!trace.contains(value, Qt::CaseInsensitive), qPrintable(value));
    }
}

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
