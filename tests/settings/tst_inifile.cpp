// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <future>

#include "platform/errors/Convert.h"
#include "platform/errors/DeskError.h"
#include "settings/IniFile.h"

namespace {

// A file that cannot be opened gives an empty array, so a comparison with the result cannot tell a
// missing file from an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data is flushed when f goes out of scope, so the file is complete on disk once this returns.
// QVERIFY contains a plain return, which is why the helper is void.
void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// What may stand at the configuration file's name instead of a small plain file.
enum class Planted { LinkToFile, LinkToDevZero, Fifo, Device, Folder, Oversized };

// A configuration whose values would show if it were read.
const QByteArray kPlantedConfig = "[connections]\nserver=planted.example\n";

// Makes one kind of obstacle at path, which must not exist yet. Only the link to a plain file uses
// scratch, as its target; for the other kinds nothing is made there.
void plant(Planted kind, const QString& path, const QString& scratch) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
        case Planted::LinkToFile:
            writeAll(scratch, kPlantedConfig);
            QVERIFY(::symlink(QFile::encodeName(scratch).constData(), name.constData()) == 0);
            return;
        case Planted::LinkToDevZero:
            QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
            return;
        case Planted::Fifo:
            QVERIFY(::mkfifo(name.constData(), 0666) == 0);
            return;
        case Planted::Device:
            // A node of /dev/zero's kind; only root may make one.
            if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
                QSKIP("cannot make a device node here (needs root and a mount that allows it)");
            }
            return;
        case Planted::Folder:
            QVERIFY(QDir().mkdir(path));
            return;
        case Planted::Oversized:
            // The valid 37 bytes come first and the filler alone is as long as the cap, so the
            // file is 37 bytes too large. A reader that merely stopped at the cap would still find
            // the planted server and be caught.
            writeAll(path, kPlantedConfig + QByteArray(PlainFile::kMaxSize, ';'));
            return;
    }
}

// The file's type and content as lstat and a read through the name show them.
QByteArray fingerprint(const QString& path) {
    // lstat describes a link itself rather than its target, and opens nothing, so it cannot block
    // on a FIFO.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return "missing";
    }
    // The mode is printed in octal with its type bits: a link to /dev/zero gives "120777 ->
    // /dev/zero", a plain file of mode 0640 gives "100640" and then its content. Only plain files
    // are read, since a FIFO could block and a device might never end. A link's target needs a
    // fingerprint of its own.
    QByteArray print = QByteArray::number(status.st_mode, 8);
    if (S_ISLNK(status.st_mode)) {
        print += " -> " + QFile::symLinkTarget(path).toUtf8();
    } else if (S_ISREG(status.st_mode)) {
        print += ' ' + readAll(path);
    }
    return print;
}

// Runs a read of the file on a thread; a read that blocks (on a FIFO with no writer) is
// released after a few seconds by opening the FIFO's other end, and then fails the test.
QString readWithin(const QString& path, bool& blocked) {
    // launch::async forces a real thread. A deferred task would not start until get(), so the wait
    // below could not time a blocked read. The path is captured by value, so the thread holds no
    // reference to the caller's string.
    auto reading = std::async(std::launch::async, [path] {
        return IniFile(path).readString(QStringLiteral("connections"), QStringLiteral("server"));
    });
    blocked = reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    if (blocked) {
        // Opening the write end lets a reader stuck in open go on, and closing it gives that
        // reader end of file. O_NONBLOCK makes this open fail at once if no reader is there,
        // instead of blocking the test as well.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    // get() waits for the thread and rethrows whatever the read threw, so a read still stuck here
    // would hang the test.
    return reading.get();
}

// Watches whether anything opens what stands at a name (a FIFO, a device, a folder).
class OpenWatch {
public:
    // m_fd must stay declared before m_watch, as members are initialised in that order and the
    // watch needs the descriptor. IN_DONT_FOLLOW puts the watch on a link itself, so opening its
    // target is not noticed.
    explicit OpenWatch(const QString& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_watch(::inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
                                      IN_OPEN | IN_DONT_FOLLOW)) {}
    // Closing the inotify descriptor also removes its watch. A copy would close the same
    // descriptor twice, hence the deleted copy operations.
    ~OpenWatch() { ::close(m_fd); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool watching() const { return m_watch >= 0; }
    // The descriptor is non-blocking: with no event queued, read returns -1 and the answer is
    // false. A call consumes the events it reads, so a second one tells only of later opens. The
    // buffer is aligned for the event structure that the kernel writes into it.
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
    int m_watch;
};

// The process's file-creation mask, set for one scope.
class Umask {
public:
    // umask returns the mask it replaces, which is kept for the destructor. The mask belongs to
    // the whole process, so files made by other threads in this scope are affected too.
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

// The mask 07777 removes the file type but keeps the setuid, setgid and sticky bits, so a special
// bit that survived a save would show. A failed stat gives 0, which matches no mode expected here.
mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A failed stat gives 0, which cannot pass for the group 65534 that the test expects.
gid_t groupOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_gid : 0;
}

}  // namespace

// Test data columns carry their cells through Qt's meta types, so types used in addColumn and
// QFETCH are declared first, at global scope as the macro requires.
Q_DECLARE_METATYPE(Planted)
Q_DECLARE_METATYPE(mode_t)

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
    void onlyAPlainFileIsRead_data();
    void onlyAPlainFileIsRead();
    void fileAtTheSizeCap();
    void writeKeepsModeAndGroup_data();
    void writeKeepsModeAndGroup();
    void newFileIsNotWorldReadable();

private:
    // One folder serves the tests that use it, so each keeps to its own file name there. Those
    // that depend on a fresh file remove the old one first, since rows of one table share a name.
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
    // Section and key are both matched without regard to case.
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
    // An empty value, a missing key and a key found only in another section all read as an empty
    // string, so a caller cannot tell them apart.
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
    // The 3000 characters are cut to the first 2047 without an error.
    QTest::newRow("2047 cap") << QByteArray("[c]\nk=" + longValue + "\n") << "c"
                              << "k" << QString(2047, QLatin1Char('x'));
    // The wanted key is on the last line, so a carriage return left in a section name, a key or
    // the value would show.
    QTest::newRow("CRLF") << QByteArray("[c]\r\nserver=db\r\nport=3306\r\n") << "c"
                          << "port"
                          << "3306";
    // The mark stands directly before the bracket, so a reader that did not skip it would miss the
    // first section.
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
    // The folder is missing as well as the file, and reading must still give an empty string
    // rather than throw.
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
    // C++ has no negative literals: 2147483648 alone does not fit an int, so the smallest value is
    // written as a subtraction.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
    // One above the largest int must be refused, not wrapped or clamped. The 0 in the invalid rows
    // only fills the column and is not compared.
    QTest::newRow("above range") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "+" << false << 0;
    QTest::newRow("unit") << "3000ms" << false << 0;
    QTest::newRow("thousands separator") << "3.000" << false << 0;
    QTest::newRow("comma separator") << "3,000" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("dollar hex") << "$10" << false << 0;
    QTest::newRow("inner blank") << "30 00" << false << 0;
    // Unicode classes these characters as digits too, but only ASCII digits are to be accepted.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << false << 0;
}

void TestIniFile::interval() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(strToInt(text), value);
    } else {
        // The first call proves that a DeskError is thrown; the second repeats it to get at the
        // message. Without the first, a call that threw nothing would pass unnoticed.
        QVERIFY_THROWS_EXCEPTION(DeskError, strToInt(text));
        try {
            strToInt(text);
        } catch (const DeskError& e) {
            // The message must quote the text as it was given, so "3000ms" appears as '3000ms' and
            // an empty text as two quote marks.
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
    // All up to and including the equals sign stays, and all behind it is replaced, including the
    // blank: "SERVER = old" becomes "SERVER =x".
    QTest::newRow("replace keeps the file's spelling of the key")
        << QByteArray("[Connections]\n  SERVER = old\n") << "connections"
        << "server"
        << "x" << QByteArray("[Connections]\n  SERVER =x\n");
    // The new key goes after the section's last line that is not blank, so the empty line before
    // the next section still separates the two.
    QTest::newRow("append to end of section")
        << QByteArray("[connections]\nserver=a\n\n[queue]\ninterval=5\n") << "connections"
        << "port"
        << "3306" << QByteArray("[connections]\nserver=a\nport=3306\n\n[queue]\ninterval=5\n");
    // A section added to a file with content gets an empty line before it; in the new file below
    // there is nothing to separate, so none is written.
    QTest::newRow("add section at end")
        << QByteArray("[queue]\ninterval=5\n") << "connections"
        << "server"
        << "h" << QByteArray("[queue]\ninterval=5\n\n[connections]\nserver=h\n");
    QTest::newRow("new file") << QByteArray() << "connections"
                              << "port"
                              << "3306" << QByteArray("[connections]\nport=3306\n");
    // The added line takes the file's own line ending, so the result does not mix the two kinds.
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
    // The unfinished last line must be ended before anything is appended, or the result would read
    // "server=aport=9".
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
    // An earlier row's file would otherwise still be there for the row that needs none.
    QFile::remove(path);
    // A null array means that no file is made at all; an empty but non-null one would make an
    // empty file.
    if (!before.isNull()) {
        writeAll(path, before);
    }
    IniFile(path).writeString(section, key, value);
    // Whole files are compared byte for byte, so a change to any other line, blank or line ending
    // fails the row.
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
    // The failed write must not have created the path on its way.
    QVERIFY(!QFile::exists(path));
}

void TestIniFile::writeReadsBackAndKeepsOthers() {
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    writeAll(path, "[connections]\nserver=a\nuser=desk\npassword=p=w\n[queue]\ninterval=10\n");
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("connections"), QStringLiteral("server"),
                        QStringLiteral("10.0.0.5"));
        // The second write through the same object must build on the first and not bring back the
        // old server. The leading zero shows that values are stored as text, not as numbers.
        ini.writeString(QStringLiteral("connections"), QStringLiteral("port"),
                        QStringLiteral("03306"));
    }
    // A new object does the reading, so the values come from the file and not from anything the
    // writing object might hold.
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

void TestIniFile::onlyAPlainFileIsRead_data() {
    QTest::addColumn<Planted>("planted");
    QTest::newRow("link to a plain file") << Planted::LinkToFile;
    QTest::newRow("link to /dev/zero") << Planted::LinkToDevZero;
    QTest::newRow("FIFO") << Planted::Fifo;
    QTest::newRow("device") << Planted::Device;
    QTest::newRow("folder") << Planted::Folder;
    QTest::newRow("above the size cap") << Planted::Oversized;
}

// Whatever stands at the name instead of a plain file of at most 64 KiB reads like a
// missing file, at once, and a FIFO, a device or a folder is not even opened; a write fails
// naming the file and leaves what is there alone.
void TestIniFile::onlyAPlainFileIsRead() {
    QFETCH(Planted, planted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("configuration.ini"));
    const QString scratch = dir.filePath(QStringLiteral("elsewhere.ini"));
    plant(planted, path, scratch);
    // The fingerprint is taken before the watch starts, because for the oversized file it opens
    // the file itself and would be counted as an open.
    const QByteArray before = fingerprint(path);
    const QByteArray scratchBefore = fingerprint(scratch);
    const QDir folder(dir.path());
    const auto entries = [&] {
        // QDir::System is needed to list FIFOs, device nodes and broken links, which are left out
        // otherwise.
        return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    };
    const QStringList entriesBefore = entries();

    const OpenWatch watch(path);
    bool blocked = false;
    // An empty result is proof because the plain-file link and the oversized file both hold a
    // server value that would show if it were read.
    QCOMPARE(readWithin(path, blocked), QString());
    QVERIFY2(!blocked, "the read waited for a writer");
    // Links are left out because the watch is on the link and would not see its target opened. The
    // oversized file is included, so its size has to be judged before it is opened.
    if (planted != Planted::LinkToFile && planted != Planted::LinkToDevZero) {
        QVERIFY(watch.watching());
        QVERIFY2(!watch.opened(), "the read opened what stands at the name");
    }

    try {
        IniFile(path).writeString(QStringLiteral("connections"), QStringLiteral("server"),
                                  QStringLiteral("written.example"));
        QFAIL("the write did not fail");
    } catch (const DeskError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QCOMPARE(fingerprint(path), before);
    // For the link to a plain file this shows that the write did not go through the link into its
    // target; in the other rows both fingerprints are "missing".
    QCOMPARE(fingerprint(scratch), scratchBefore);
    // Nothing was left beside it either.
    QCOMPARE(entries(), entriesBefore);
}

void TestIniFile::fileAtTheSizeCap() {
    const QString path = m_dir.filePath(QStringLiteral("cap.ini"));
    // With the cap at 65536 bytes: 37 of configuration, 65498 semicolons and one newline. The
    // filler is a single comment line, so the server value stays readable and the size is exactly
    // the limit, which is still allowed.
    const QByteArray full =
        kPlantedConfig + QByteArray(PlainFile::kMaxSize - kPlantedConfig.size() - 1, ';') + '\n';
    QCOMPARE(full.size(), PlainFile::kMaxSize);
    writeAll(path, full);
    QCOMPARE(IniFile(path).readString(QStringLiteral("connections"), QStringLiteral("server")),
             QStringLiteral("planted.example"));
    // A write that would take the file past the cap would leave a file the desk refuses
    // to read: it fails and the file stays as it was.
    QVERIFY_THROWS_EXCEPTION(
        DeskError, IniFile(path).writeString(QStringLiteral("connections"), QStringLiteral("port"),
                                             QStringLiteral("3306")));
    // The new line "port=3306" and its newline need 10 bytes more, so the write must be refused
    // before the old content is touched.
    QCOMPARE(readAll(path), full);
}

void TestIniFile::writeKeepsModeAndGroup_data() {
    QTest::addColumn<mode_t>("before");
    QTest::addColumn<mode_t>("after");
    QTest::newRow("0640 kept") << mode_t(0640) << mode_t(0640);
    QTest::newRow("0660 kept") << mode_t(0660) << mode_t(0660);
    QTest::newRow("0600 kept") << mode_t(0600) << mode_t(0600);
    // The expected mode is the old one masked with 0660: 0666 gives 0660, 0644 gives 0640, and the
    // special bits of 06660 and 01640 fall away.
    QTest::newRow("0666 narrowed") << mode_t(0666) << mode_t(0660);
    QTest::newRow("0777 narrowed") << mode_t(0777) << mode_t(0660);
    QTest::newRow("0644 narrowed") << mode_t(0644) << mode_t(0640);
    QTest::newRow("setuid and setgid dropped") << mode_t(06660) << mode_t(0660);
    QTest::newRow("sticky dropped") << mode_t(01640) << mode_t(0640);
}

// A save keeps the file's group and its mode within 0660: whatever an operator widened or
// marked with special bits ends no wider than a file the desk creates.
void TestIniFile::writeKeepsModeAndGroup() {
    QFETCH(mode_t, before);
    QFETCH(mode_t, after);
    const QString path = m_dir.filePath(QStringLiteral("mode.ini"));
    QFile::remove(path);
    writeAll(path, "[connections]\nserver=a\n");
    // Another group than the writer's own, as the package gives the file to `users`.
    const gid_t group = 65534;
    // The group is changed before the mode because chown may clear the setuid and setgid bits that
    // some rows need. An owner of -1 leaves the owner alone. Giving a file to a group the process
    // is not in takes privileges.
    QVERIFY(::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), group) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), before) == 0);
    IniFile(path).writeString(QStringLiteral("connections"), QStringLiteral("server"),
                              QStringLiteral("b"));
    QCOMPARE(modeOf(path), after);
    QCOMPARE(groupOf(path), group);
    // The content proves that a save took place; without it the rows that keep their mode would
    // pass even if nothing had been written.
    QCOMPARE(readAll(path), QByteArray("[connections]\nserver=b\n"));
}

void TestIniFile::newFileIsNotWorldReadable() {
    // With a mask of 0 the system removes no bits, so the file shows the mode the write itself
    // gives it. A common mask such as 027 could hide one that is too wide.
    const Umask mask(0);
    const QString path = m_dir.filePath(QStringLiteral("created.ini"));
    // The file must not exist, since a save over an existing one goes by that file's mode.
    QFile::remove(path);
    IniFile(path).writeString(QStringLiteral("connections"), QStringLiteral("server"),
                              QStringLiteral("h"));
    QCOMPARE(modeOf(path), PlainFile::kNewFileMode);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
