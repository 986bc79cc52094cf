// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk's printer against real ends: the stand-in ESC/POS printer on loopback TCP, a
// pseudo-terminal answered like a USB printer, a plain file, and CUPS servers that are
// not there or never answer.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QtTest>
#include <thread>

#include "EscPosDecoder.h"
#include "PrinterStandIn.h"
#include "printer/PrinterError.h"
#include "printer/TicketPrinter.h"

Q_DECLARE_METATYPE(PrinterStandIn::Mode)
Q_DECLARE_METATYPE(PrinterState)
Q_DECLARE_METATYPE(PrinterSetting::Kind)

namespace {

// A silent printer costs one answer time per status; the rest as the kiosk has them.
const PrinterTimeouts timeouts{.connectMs = 2000, .writeMs = 2000, .answerMs = 1000};

// Far above every timeout added up: a call that takes longer is stuck.
constexpr qint64 stuckMs = 15000;

// Letter B and number 45 print as "B 045", while the QR payload is "B045" without the space, so a
// search for one cannot match the other.
TicketPrint sampleTicket() {
    TicketPrint t;
    t.office = QStringLiteral("KANTOR PELAYANAN TERPADU");
    t.ticket.tenantName = QStringLiteral("SAMSAT");
    t.ticket.letter = QStringLiteral("B");
    t.ticket.number = 45;
    t.ticket.issuedAt = QDateTime(QDate(2026, 12, 17), QTime(14, 5));
    t.ticket.waitingBefore = 3;
    t.qrPayload = "B045";
    return t;
}

// Parses the setting as the program would, so a malformed string throws PrinterError here, before
// there is a printer. Narrow paper is the default.
TicketPrinter printerFor(const QString& setting, Paper paper = Paper::Mm58) {
    return TicketPrinter(PrinterSetting::parse(setting), paper, timeouts);
}

QString tcpSetting(uint16_t port) {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
}

// A port on 127.0.0.1 where nothing listens (taken from the kernel, then released).
uint16_t closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port is left at 0, which makes bind() choose a free one; getsockname() then tells which.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A socket that listens and never accepts: the kernel completes connections, nobody answers.
// What a connection sends waits in its receive buffer, the smallest the kernel allows when
// `smallBuffer` (a printer's input buffer of a few KiB that nobody empties).
class DeafListener {
public:
    explicit DeafListener(bool smallBuffer = false)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Set before listen(), because accepted connections take their receive buffer size from
        // the listening socket. A value of 1 is raised by the kernel to its minimum.
        if (smallBuffer) {
            const int bytes = 1;
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        }
        // Port 0 again lets the kernel choose, so several listeners can exist side by side without
        // agreeing on numbers.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), length);
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
    }
    ~DeafListener() { ::close(m_fd); }
    uint16_t port() const { return m_port; }

private:
    int m_fd;
    uint16_t m_port = 0;
};

// A pseudo-terminal in raw mode standing in for /dev/usb/lp0: a thread reads what the
// printer side receives and answers status requests as the stand-in's mode does.
class PtyPrinter {
public:
    explicit PtyPrinter(PrinterStandIn::Mode mode) : m_mode(mode) {
        // The slave side can be opened only after grantpt() and unlockpt() have succeeded on the
        // master, hence the order of these calls.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            qFatal("no pseudo-terminal");
        }
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open so that the master never sees a hang-up between the printer's opens.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Without raw mode the terminal would work on the bytes: input would wait for a newline,
        // replies such as 0x12 (Ctrl-R) and 0x1A (Ctrl-Z) would be taken as control keys, and a
        // line feed from the printer side could reach the master as two bytes.
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        // The thread waits in poll() without a timeout, so it needs a descriptor of its own that
        // can wake it when the object is destroyed.
        if (::pipe2(m_stop, O_CLOEXEC) != 0) {
            qFatal("no pipe");
        }
        // Started last, when every descriptor that run() uses is open.
        m_thread = std::thread([this] { run(); });
    }
    ~PtyPrinter() {
        // The byte wakes the thread, and join() waits for it to leave. The descriptors are closed
        // only after that, since the thread may still be using them.
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], "x", 1);
        m_thread.join();
        for (const int fd : {m_master, m_slave, m_stop[0], m_stop[1]}) {
            ::close(fd);
        }
    }
    QString path() const { return m_path; }
    // Returns a copy made under the lock, because the thread may append to the list at any moment.
    QList<PrintedTicket> tickets() {
        std::lock_guard lock(m_mutex);
        return m_tickets;
    }

private:
    void run() {
        // Kept across reads, so a request or ticket split between two reads is still recognised.
        EscPosDecoder decoder;
        for (;;) {
            pollfd fds[] = {{m_stop[0], POLLIN, 0}, {m_master, POLLIN, 0}};
            ::poll(fds, 2, -1);
            // The stop pipe is looked at first: once the destructor has written to it, nothing
            // more is read.
            if (fds[0].revents) {
                return;
            }
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            // A failed read gives -1, and the loop then does nothing.
            for (ssize_t i = 0; i < n; ++i) {
                // feed() gives a non-zero request number when this byte completes a status
                // request, and 0 otherwise. A negative reply means that this mode stays silent, so
                // nothing is written.
                const int request = decoder.feed(buffer[i]);
                const int reply = request ? PrinterStandIn::answer(m_mode, request) : -1;
                if (reply >= 0) {
                    const char byte = static_cast<char>(reply);
                    [[maybe_unused]] const ssize_t w = ::write(m_master, &byte, 1);
                }
            }
            // Taken only for the hand-over, so tickets() does not have to wait while the thread
            // sits in poll().
            std::lock_guard lock(m_mutex);
            m_tickets += decoder.takeTickets();
        }
    }

    PrinterStandIn::Mode m_mode;
    int m_master = -1;
    int m_slave = -1;
    // Read end first, write end second, as pipe2() fills them.
    int m_stop[2] = {-1, -1};
    QString m_path;
    std::mutex m_mutex;
    QList<PrintedTicket> m_tickets;
    std::thread m_thread;
};

}  // namespace

class TstTicketPrinter : public QObject {
    Q_OBJECT

private slots:
    void settings_data();
    void settings();
    void badSettings_data();
    void badSettings();
    void noPrinter();
    void networkStatus_data();
    void networkStatus();
    void printerGoneMidTicket();
    void paperRunsOutDuringTicket();
    void printerStopsReading();
    void silentPrinterStopsReading();
    void printerFloods();
    void printerAbsent();
    void deviceAnswering_data();
    void deviceAnswering();
    void devicePlainFile();
    void deviceMissing();
    void cupsServer_data();
    void cupsServer();
    void standInProgram();
};

// `where` is the parsed destination and `text` the normalised form. Spaces around the value are
// dropped, "TCP" and "None" become lower case, and the brackets of an IPv6 address are removed
// from the host but put back in the text.
void TstTicketPrinter::settings_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<PrinterSetting::Kind>("kind");
    QTest::addColumn<QString>("where");  // path, host:port or queue
    QTest::addColumn<QString>("text");
    using K = PrinterSetting::Kind;
    QTest::newRow("usb") << "/dev/usb/lp0" << K::Device << "/dev/usb/lp0"
                         << "/dev/usb/lp0";
    QTest::newRow("tcp name") << " tcp://printer-1.kantor.lan:9100 " << K::Network
                              << "printer-1.kantor.lan:9100"
                              << "tcp://printer-1.kantor.lan:9100";
    QTest::newRow("tcp address") << "TCP://192.168.1.50:9100" << K::Network << "192.168.1.50:9100"
                                 << "tcp://192.168.1.50:9100";
    // The brackets are what separates the address from the port; the test joins host and port
    // plainly, hence "fe80::1:9101".
    QTest::newRow("tcp IPv6") << "tcp://[fe80::1]:9101" << K::Network << "fe80::1:9101"
                              << "tcp://[fe80::1]:9101";
    QTest::newRow("cups") << "cups:Kios_Thermal-1" << K::Cups << "Kios_Thermal-1"
                          << "cups:Kios_Thermal-1";
    QTest::newRow("none") << "None" << K::None << ""
                          << "none";
}

void TstTicketPrinter::settings() {
    QFETCH(QString, value);
    QFETCH(PrinterSetting::Kind, kind);
    QFETCH(QString, where);
    QFETCH(QString, text);
    const PrinterSetting s = PrinterSetting::parse(value);
    QCOMPARE(s.kind, kind);
    // Picks the field that belongs to the kind. For none this falls through to the queue name,
    // which must be empty.
    const QString found = kind == PrinterSetting::Kind::Device ? s.path
                          : kind == PrinterSetting::Kind::Network
                              ? QStringLiteral("%1:%2").arg(s.host).arg(s.port)
                              : s.queue;
    QCOMPARE(found, where);
    QCOMPARE(s.text(), text);
    // Parsing the normalised text must give the same text again, so a setting can be written back
    // and read without drifting.
    QCOMPARE(PrinterSetting::parse(s.text()).text(), text);
}

// `why` is a piece of the message that names the reason, so each bad value must be refused for the
// right cause and not merely refused. A trailing slash marks a folder, and both 0 and 70000 lie
// outside the port range.
void TstTicketPrinter::badSettings_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << ""
                           << "empty";
    QTest::newRow("relative path") << "usb/lp0"
                                   << "not a form";
    QTest::newRow("folder") << "/dev/usb/"
                            << "not a folder";
    QTest::newRow("no port") << "tcp://printer"
                             << "tcp://HOST:PORT";
    QTest::newRow("port 0") << "tcp://printer:0"
                            << "1 to 65535";
    QTest::newRow("port too big") << "tcp://printer:70000"
                                  << "1 to 65535";
    QTest::newRow("path after port") << "tcp://printer:9100/x"
                                     << "tcp://HOST:PORT";
    QTest::newRow("other scheme") << "lpd://printer/queue"
                                  << "not a form";
    QTest::newRow("empty queue") << "cups:"
                                 << "CUPS queue";
    QTest::newRow("queue with slash") << "cups:a/b"
                                      << "CUPS queue";
    QTest::newRow("queue with space") << "cups:my printer"
                                      << "CUPS queue";
}

void TstTicketPrinter::badSettings() {
    QFETCH(QString, value);
    QFETCH(QString, why);
    try {
        PrinterSetting::parse(value);
        QFAIL("accepted");
    } catch (const PrinterError& e) {
        // The message must quote the value as given; for the empty row that means a bare pair of
        // quotes. It must also give the reason and list the accepted forms.
        QVERIFY2(e.message().contains(QStringLiteral("\"%1\"").arg(value)),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("tcp://HOST:9100, cups:QUEUE or none")),
                 qPrintable(e.message()));
    }
}

// "none" is a valid setting, not an error: check() and print() return a result without throwing,
// and nothing counts as printed.
void TstTicketPrinter::noPrinter() {
    const TicketPrinter printer = printerFor(QStringLiteral("none"));
    QVERIFY(!printer.enabled());
    QCOMPARE(printer.check().state, PrinterState::NotConfigured);
    QVERIFY(!printer.check().canPrint());
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QCOMPARE(result.state, PrinterState::NotConfigured);
}

// `printed` is the expected outcome of print(), and of canPrint() as well. Paper near its end
// still prints. So does a silent printer, since one that cannot answer may be working all the
// same.
void TstTicketPrinter::networkStatus_data() {
    QTest::addColumn<PrinterStandIn::Mode>("mode");
    QTest::addColumn<PrinterState>("state");
    QTest::addColumn<bool>("printed");
    using M = PrinterStandIn::Mode;
    QTest::newRow("ready") << M::Ready << PrinterState::Ready << true;
    QTest::newRow("paper near end") << M::PaperNearEnd << PrinterState::PaperNearEnd << true;
    QTest::newRow("paper out") << M::PaperOut << PrinterState::PaperOut << false;
    QTest::newRow("cover open") << M::CoverOpen << PrinterState::CoverOpen << false;
    QTest::newRow("offline") << M::Offline << PrinterState::Offline << false;
    QTest::newRow("silent") << M::Silent << PrinterState::NoAnswer << true;
}

void TstTicketPrinter::networkStatus() {
    QFETCH(PrinterStandIn::Mode, mode);
    QFETCH(PrinterState, state);
    QFETCH(bool, printed);
    PrinterStandIn standIn;
    standIn.setMode(mode);
    const TicketPrinter printer = printerFor(tcpSetting(standIn.port()), Paper::Mm80);

    const TicketPrinter::Check check = printer.check();
    QCOMPARE(stateName(check.state), stateName(state));
    QCOMPARE(check.canPrint(), printed);
    // The message has to contain the state's name, so that it can be understood without the state
    // beside it.
    QVERIFY2(check.message.contains(stateName(state)), qPrintable(check.message));

    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY2(result.printed == printed, qPrintable(result.message));
    QCOMPARE(stateName(result.state), stateName(state));
    if (printed) {
        QVERIFY(standIn.waitForTickets(1, stuckMs));
        const PrintedTicket ticket = standIn.tickets().first();
        QVERIFY(ticket.texts().contains(QStringLiteral("B 045")));
        QCOMPARE(ticket.qrCodes().first().data, QByteArray("B045"));
        QCOMPARE(ticket.unknown, QStringList());
    } else {
        // Nothing of the ticket was sent: only status requests arrived.
        QVERIFY(!standIn.received().contains("B 045"));
        // Status requests alone do not make a ticket, so decoding everything received must give
        // none.
        QCOMPARE(EscPosDecoder::decode(standIn.received()).size(), 0);
    }
    QCOMPARE(standIn.tickets().size(), printed ? 1 : 0);
    QCOMPARE(standIn.connections(), 2);  // one for the check, one for the ticket
}

void TstTicketPrinter::printerGoneMidTicket() {
    PrinterStandIn standIn;
    standIn.setMode(PrinterStandIn::Mode::CloseMidTicket);
    // The ticket's text alone is longer than 60 bytes, so the connection is closed while the
    // ticket is still incomplete.
    standIn.setCloseAfter(60);
    const TicketPrinter printer = printerFor(tcpSetting(standIn.port()));
    // The status is still answered normally in this mode, so the failure below comes from sending
    // the ticket and not from the check before it.
    QCOMPARE(printer.check().state, PrinterState::Ready);

    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QCOMPARE(result.state, PrinterState::Unreachable);
    QVERIFY2(result.message.contains(QStringLiteral("127.0.0.1 port %1").arg(standIn.port())),
             qPrintable(result.message));
    QCOMPARE(standIn.tickets().size(), 0);
}

// The printer took the ticket and then reported its paper out: the ticket may lack its end.
void TstTicketPrinter::paperRunsOutDuringTicket() {
    PrinterStandIn standIn;
    standIn.setMode(PrinterStandIn::Mode::RunsOut);
    const TicketPrinter printer = printerFor(tcpSetting(standIn.port()));
    // No check() comes first: the paper state that matters is the one reported after the ticket
    // was sent, and it must turn a completed transfer into "not printed".
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QCOMPARE(result.state, PrinterState::PaperOut);
    QVERIFY2(result.message.contains(QStringLiteral("paper out: the ticket may be incomplete")),
             qPrintable(result.message));
    // A later check must still see the empty paper, now as an ordinary state.
    QCOMPARE(printer.check().state, PrinterState::PaperOut);
}

// A printer that answered and then stopped reading may have printed nothing.
void TstTicketPrinter::printerStopsReading() {
    PrinterStandIn standIn;
    standIn.setMode(PrinterStandIn::Mode::StopsReading);
    const TicketPrinter printer = printerFor(tcpSetting(standIn.port()));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY2(!result.printed, qPrintable(result.message));
    // Unlike a printer that was silent from the start, this one has answered before, so its
    // missing answer after the ticket counts as a failure although the state is the same NoAnswer.
    QCOMPARE(result.state, PrinterState::NoAnswer);
    QVERIFY2(result.message.contains(QStringLiteral("may not have printed")),
             qPrintable(result.message));
    QCOMPARE(standIn.tickets().size(), 0);
}

// A printer that never answers counts as printing, but only what left this machine: a
// ticket larger than what the printer took stays in the send queue and is not printed.
void TstTicketPrinter::silentPrinterStopsReading() {
    const DeafListener deaf(true);
    TicketPrint ticket = sampleTicket();
    // 18 characters repeated 300 times add 5400 bytes of text, more than the small receive buffer
    // takes in while nobody reads it.
    ticket.closing = QStringLiteral("Simpan tiket ini. ").repeated(300);
    const TicketPrinter printer = printerFor(tcpSetting(deaf.port()));
    const TicketPrinter::Result result = printer.print(ticket);
    QVERIFY2(!result.printed, qPrintable(result.message));
    // The state is Unreachable and not NoAnswer, because here it is known that part of the ticket
    // did not get through.
    QCOMPARE(result.state, PrinterState::Unreachable);
    QVERIFY2(result.message.contains(QStringLiteral("the printer took only")),
             qPrintable(result.message));
}

// Something at the printer's address that sends without pause: the kiosk gives up on it
// after a few KiB instead of reading for as long as it sends.
void TstTicketPrinter::printerFloods() {
    PrinterStandIn standIn;
    standIn.setMode(PrinterStandIn::Mode::Floods);
    const TicketPrinter printer = printerFor(tcpSetting(standIn.port()));
    const TicketPrinter::Check check = printer.check();
    // Bytes that nobody asked for must not be mistaken for status answers; both check() and
    // print() report the flood by name.
    QCOMPARE(check.state, PrinterState::Unreachable);
    QVERIFY2(check.message.contains(QStringLiteral("sends without being asked")),
             qPrintable(check.message));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QVERIFY2(result.message.contains(QStringLiteral("sends without being asked")),
             qPrintable(result.message));
}

void TstTicketPrinter::printerAbsent() {
    // A port just released by closedPort() refuses the connection at once, so this covers a
    // refusal and not a timeout.
    const uint16_t port = closedPort();
    const TicketPrinter printer = printerFor(tcpSetting(port));
    const TicketPrinter::Check check = printer.check();
    QCOMPARE(check.state, PrinterState::Unreachable);
    QVERIFY2(
        check.message.contains(QStringLiteral("cannot connect to the printer 127.0.0.1 port")) &&
            check.message.contains(QStringLiteral("refused")),
        qPrintable(check.message));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QCOMPARE(result.state, PrinterState::Unreachable);
}

void TstTicketPrinter::deviceAnswering_data() {
    QTest::addColumn<PrinterStandIn::Mode>("mode");
    QTest::addColumn<PrinterState>("state");
    QTest::newRow("ready") << PrinterStandIn::Mode::Ready << PrinterState::Ready;
    QTest::newRow("paper out") << PrinterStandIn::Mode::PaperOut << PrinterState::PaperOut;
    QTest::newRow("cover open") << PrinterStandIn::Mode::CoverOpen << PrinterState::CoverOpen;
}

void TstTicketPrinter::deviceAnswering() {
    QFETCH(PrinterStandIn::Mode, mode);
    QFETCH(PrinterState, state);
    // Must outlive the calls below: its destructor closes the terminal behind the path.
    PtyPrinter device(mode);
    const TicketPrinter printer = printerFor(device.path());
    QCOMPARE(stateName(printer.check().state), stateName(state));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    // Whether a ticket is expected follows from the state itself, so the rows need no third
    // column.
    QCOMPARE(result.printed, canPrint(state));
    QCOMPARE(stateName(result.state), stateName(state));
    if (result.printed) {
        // The terminal is read by another thread, so the count is polled until the ticket has
        // arrived.
        QTRY_COMPARE(device.tickets().size(), 1);
        QVERIFY(device.tickets().first().texts().contains(QStringLiteral("B 045")));
    }
}

// A device that takes bytes and never answers, as a one-way printer: the ticket is sent.
void TstTicketPrinter::devicePlainFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lp0"));
    // The file has to exist beforehand, since the printer opens a device and is not expected to
    // create one. Reading an empty file gives end of file at once, which amounts to a printer
    // without an answer.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const TicketPrinter printer = printerFor(path);
    QCOMPARE(printer.check().state, PrinterState::NoAnswer);
    QVERIFY(printer.check().canPrint());
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY2(result.printed, qPrintable(result.message));
    QCOMPARE(result.state, PrinterState::NoAnswer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<PrintedTicket> tickets = EscPosDecoder::decode(file.readAll());
    // Two checks ran before the ticket, yet the file decodes to exactly one ticket, so whatever
    // they wrote does not count as printing.
    QCOMPARE(tickets.size(), 1);
    QVERIFY(tickets.first().cut);
    QVERIFY(tickets.first().texts().contains(QStringLiteral("B 045")));
}

void TstTicketPrinter::deviceMissing() {
    QTemporaryDir dir;
    // The "usb" folder is not made, so opening the path fails with the system's own "No such file"
    // text, which must reach the message together with the path.
    const QString path = dir.filePath(QStringLiteral("usb/lp0"));
    const TicketPrinter printer = printerFor(path);
    const TicketPrinter::Check check = printer.check();
    QCOMPARE(check.state, PrinterState::Unreachable);
    QVERIFY2(check.message.contains(path) && check.message.contains(QStringLiteral("No such file")),
             qPrintable(check.message));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QVERIFY2(result.message.contains(path), qPrintable(result.message));
}

// The two rows fail differently: without a server the connection is refused at once, while a
// server that accepts and says nothing has to be ended by a time limit.
void TstTicketPrinter::cupsServer_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("no server") << false;
    QTest::newRow("a server that never answers") << true;
}

// No CUPS scheduler runs here: the queue cannot be found, in bounded time, with the queue
// and the server named.
void TstTicketPrinter::cupsServer() {
    QFETCH(bool, listening);
    // Built for both rows, although its port is used only when `listening` is true.
    DeafListener deaf;
    const QString server =
        QStringLiteral("127.0.0.1:%1").arg(listening ? deaf.port() : closedPort());
    qputenv("CUPS_SERVER", server.toLatin1());
    cupsSetServer(nullptr);  // read CUPS_SERVER again

    const TicketPrinter printer = printerFor(QStringLiteral("cups:KiosThermal"));
    // One clock covers check() and print() together, so their sum must stay under the limit.
    QElapsedTimer clock;
    clock.start();
    const TicketPrinter::Check check = printer.check();
    QCOMPARE(check.state, PrinterState::Unreachable);
    QVERIFY2(check.message.contains(QStringLiteral("CUPS queue KiosThermal")) &&
                 check.message.contains(server),
             qPrintable(check.message));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY(!result.printed);
    QVERIFY2(result.message.contains(QStringLiteral("CUPS queue KiosThermal")),
             qPrintable(result.message));
    QVERIFY2(clock.elapsed() < stuckMs, qPrintable(QString::number(clock.elapsed())));
    // The variable belongs to the whole process, so it is removed and CUPS made to read it again;
    // otherwise later tests would still point at this server.
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

// The stand-in as scripts run it: a ticket sent to it becomes a picture and a text file,
// and it ends cleanly on SIGTERM.
void TstTicketPrinter::standInProgram() {
    QTemporaryDir out;
    QProcess program;
    // Port 0 lets the system choose a free port, which the program then prints in its first line.
    // The test reads the port from there, and having that line also shows that the program is
    // listening.
    program.start(QStringLiteral(PRINTER_STANDIN_PROGRAM),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--out"),
                   out.path(), QStringLiteral("--paper"), QStringLiteral("58")});
    QVERIFY(program.waitForStarted());
    QVERIFY(program.waitForReadyRead(stuckMs));
    const QString banner = QString::fromUtf8(program.readLine());
    const auto match =
        QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(banner);
    QVERIFY2(match.hasMatch(), qPrintable(banner));

    const TicketPrinter printer =
        printerFor(QStringLiteral("tcp://127.0.0.1:") + match.captured(1));
    const TicketPrinter::Result result = printer.print(sampleTicket());
    QVERIFY2(result.printed, qPrintable(result.message));
    QCOMPARE(result.state, PrinterState::Ready);
    const QString picture = out.filePath(QStringLiteral("ticket-0001.png"));
    // The program saves the picture before the text, and the text file gets its final name only
    // when it is committed. Once it exists, both files are complete and can be read.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out.filePath(QStringLiteral("ticket-0001.txt"))),
                             stuckMs);
    // 384 dots is the width for the 58 mm paper passed above.
    QCOMPARE(QImage(picture).width(), 384);
    QFile text(out.filePath(QStringLiteral("ticket-0001.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    // The line breaks on both sides make sure that the number stands on a line of its own.
    QVERIFY(QString::fromUtf8(text.readAll()).contains(QStringLiteral("\nB 045\n")));

    // Sends SIGTERM, which the program waits for with sigwait(). It then returns from main, hence
    // a normal exit with code 0 instead of being killed by the signal.
    program.terminate();
    QVERIFY(program.waitForFinished(stuckMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// The .moc file is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_MAIN(TstTicketPrinter)
#include "tst_ticketprinter.moc"
