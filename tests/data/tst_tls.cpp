// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "TlsStripRelay.h"
#include "data/Tdm.h"
#include "platform/errors/DeskError.h"
#include "support/PrivateServer.h"
#include "support/TestServer.h"
#include "support/TestSupport.h"

// Transport security of the connection against real servers: a private one with a
// certificate for 127.0.0.1 and localhost from a CA of its own, and the shared test server,
// which offers no TLS.
class TestTls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modes_data();
    void modes();
    void pinnedCertificate_data();
    void pinnedCertificate();
    void relayThatStripsTls_data();
    void relayThatStripsTls();
    // Declared last because Qt Test runs the slots in the order of their declaration: this one
    // replaces the private server's certificate and does not put the old one back, so the CA rows
    // of modes() would fail after it.
    void wrongHostName();

private:
    // Started once in initTestCase() and shared by the test functions, so a change to its files or
    // state carries over to the functions that follow.
    std::unique_ptr<PrivateServer> m_tls;
    // Holds the unrelated CA and its key, and is removed together with the test object. The file
    // no-such-ca.pem is named in it but never made.
    QTemporaryDir m_files;
    QString m_otherCa;
};

namespace {

// Runs the openssl tool inside dir, so relative file names in args are read and written there. A
// tool that cannot be started, runs longer than 60 seconds or exits with an error gives false.
bool openssl(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Arguments shared by the certificate and request commands: a new P-256 key, written without a
// passphrase (-nodes) so that openssl does not stop to ask for one.
QStringList newKey() {
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

// Connects the data module to the server with the desk account and the given TLS settings,
// and returns the cipher the server reports for the session (empty: clear text). Throws the
// connection's error.
QString sessionCipher(int port, const QString& host, const QString& tls, const QString& ca,
                      const QString& fingerprint = QString()) {
    // Declared before the data module, so it exists when the module is built and is destroyed
    // after it.
    DeskFolder folder;
    Tdm dm;
    dm.fd.setParam(QStringLiteral("Server"), host);
    dm.fd.setParam(QStringLiteral("Port"), QString::number(port));
    dm.fd.setParam(QStringLiteral("User_Name"), TestServer::deskUser());
    dm.fd.setParam(QStringLiteral("Password"), TestServer::deskPassword());
    // The three TLS parameters are set on every call, empty when the caller gave nothing; the
    // tests thus cover an empty value, not a parameter that was never set.
    dm.fd.setParam(QStringLiteral("TLS"), tls);
    dm.fd.setParam(QStringLiteral("TLS_CA"), ca);
    dm.fd.setParam(QStringLiteral("TLS_FINGERPRINT"), fingerprint);
    // There is no separate connect call: the session comes up for this query, so all parameters
    // must be set before it is opened.
    dm.zq1.setSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
    dm.zq1.open();
    const QString cipher = dm.zq1.fieldText(QStringLiteral("Value"));
    // The client library agrees with the server.
    if (cipher != dm.fd.cipher()) {
        // Thrown as the connection's own error type, so the callers' catch blocks handle it: a row
        // that expects "TLS" or "clear" then fails with this text.
        throw DeskError(
            QStringLiteral("server says \"%1\", client says \"%2\"").arg(cipher, dm.fd.cipher()));
    }
    return cipher;
}

}  // namespace

// A failed check in here makes Qt Test skip the test functions, so none of them has to test
// whether the server runs.
void TestTls::initTestCase() {
    m_tls = std::make_unique<PrivateServer>(QStringList{}, true);
    QVERIFY2(m_tls->started(), qPrintable(m_tls->log()));
    // A CA that signed nothing of the server's.
    m_otherCa = m_files.filePath(QStringLiteral("other-ca.pem"));
    // With -x509 the request becomes a self-signed certificate at once. The key has a relative
    // name and lands in the working directory, next to the certificate.
    QVERIFY(openssl(
        m_files.path(),
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")}
            << newKey()
            << QStringList{QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=other CA"), QStringLiteral("-keyout"),
                           QStringLiteral("other-ca-key.pem"), QStringLiteral("-out"), m_otherCa}));
}

void TestTls::cleanupTestCase() {
    m_tls.reset();
}

void TestTls::modes_data() {
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("ca");       // "right", "other", "missing" or empty
    QTest::addColumn<QString>("outcome");  // "TLS", "clear" or a part of the error message

    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("absent: TLS when offered") << true << local << ""
                                              << ""
                                              << "TLS";
    QTest::newRow("prefer: TLS when offered") << true << local << "prefer"
                                              << ""
                                              << "TLS";
    // A false in the first column sends the row to the shared server, which has no TLS to offer.
    QTest::newRow("prefer: clear when not offered") << false << local << "prefer"
                                                    << ""
                                                    << "clear";
    QTest::newRow("off: clear though offered") << true << local << "off"
                                               << ""
                                               << "clear";
    QTest::newRow("require: TLS") << true << local << "require"
                                  << ""
                                  << "TLS";
    QTest::newRow("Require in other case: TLS") << true << local << "Require"
                                                << ""
                                                << "TLS";
    // Here the refusal is expected in other words than in the CA row on the same server below,
    // which looks for "SSL".
    QTest::newRow("require: refused in clear") << false << local << "require"
                                               << ""
                                               << "does not offer TLS";
    QTest::newRow("CA: verified, by address") << true << local << ""
                                              << "right"
                                              << "TLS";
    QTest::newRow("CA: verified, by name") << true << "localhost"
                                           << ""
                                           << "right"
                                           << "TLS";
    // A CA file asks for a verified connection and outranks the tls value: "off" alone gives clear
    // text two rows of this kind earlier, with the CA it gives TLS.
    QTest::newRow("CA wins over off") << true << local << "off"
                                      << "right"
                                      << "TLS";
    QTest::newRow("CA: refused in clear") << false << local << ""
                                          << "right"
                                          << "SSL";
    QTest::newRow("CA: other CA refused") << true << local << ""
                                          << "other"
                                          << "certificate";
    QTest::newRow("CA: missing file") << true << local << ""
                                      << "missing"
                                      << "Cannot read the CA file";
    QTest::newRow("invalid tls value") << true << local << "yes"
                                       << ""
                                       << "Invalid tls setting \"yes\": use off, prefer or require";
}

void TestTls::modes() {
    QFETCH(bool, tlsServer);
    QFETCH(QString, host);
    QFETCH(QString, tls);
    QFETCH(QString, ca);
    QFETCH(QString, outcome);
    // The words of the table become paths here; an empty word becomes an empty path, which means
    // no verification by CA.
    const QString caFile = ca == QLatin1String("right")   ? m_tls->caFile()
                           : ca == QLatin1String("other") ? m_otherCa
                           : ca == QLatin1String("missing")
                               ? m_files.filePath(QStringLiteral("no-such-ca.pem"))
                               : QString();
    const int port = tlsServer ? m_tls->port() : TestServer::port();
    try {
        const QString cipher = sessionCipher(port, host, tls, caFile);
        const QString got = cipher.isEmpty() ? QStringLiteral("clear") : QStringLiteral("TLS");
        // Also catches a row that expected an error but connected: "clear" is not equal to "does
        // not offer TLS".
        QCOMPARE(got, outcome);
    } catch (const DeskError& e) {
        // Needed before the text search: the message "does not offer TLS" contains "TLS", so
        // without this check a refused connection would pass in a row that expects TLS.
        QVERIFY2(outcome != QLatin1String("TLS") && outcome != QLatin1String("clear"),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(outcome, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

namespace {

// The fingerprint of the server's certificate, as openssl prints it ("AB:CD:...").
QString fingerprintOf(const QString& certificate, const char* digest) {
    // The tool prints a label, an equals sign and the digits; what follows the first equals sign
    // is returned. Without one, indexOf() gives -1 and mid(0) returns the whole output, which is
    // empty when the tool printed nothing.
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
             QLatin1Char('-') + QLatin1String(digest), QStringLiteral("-in"), certificate});
    p.waitForFinished(30000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    return out.mid(out.indexOf(QLatin1Char('=')) + 1);
}

}  // namespace

void TestTls::pinnedCertificate_data() {
    QTest::addColumn<bool>("tlsServer");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("pin");      // "right", "right, bare", "wrong", "sha256" or text
    QTest::addColumn<QString>("outcome");  // "TLS" or a part of the error message
    QTest::newRow("right pin") << true << ""
                               << "right"
                               << "TLS";
    QTest::newRow("right pin, lower case without colons") << true << ""
                                                          << "right, bare"
                                                          << "TLS";
    QTest::newRow("pin wins over off") << true << "off"
                                       << "right"
                                       << "TLS";
    QTest::newRow("wrong pin refused") << true << ""
                                       << "wrong"
                                       << "Fingerprint";
    // The pin's value does not matter in this row: a server without TLS shows no certificate to
    // compare it with.
    QTest::newRow("pin: refused in clear") << false << ""
                                           << "wrong"
                                           << "SSL is required";
    // A well-formed fingerprint of the wrong kind has a message of its own, apart from text that
    // is no fingerprint at all as in the next row.
    QTest::newRow("SHA-256 pin explained") << true << ""
                                           << "sha256"
                                           << "SHA-1 fingerprints only";
    QTest::newRow("not a fingerprint") << true << ""
                                       << "abc"
                                       << "Invalid tls_fingerprint";
}

// A pinned certificate (tls_fingerprint) verifies the server without a CA: the server with
// that certificate is reached over TLS, any other certificate or a server without TLS is
// refused by the library during the handshake.
void TestTls::pinnedCertificate() {
    QFETCH(bool, tlsServer);
    QFETCH(QString, tls);
    QFETCH(QString, pin);
    QFETCH(QString, outcome);
    const QString certificate = m_tls->dir() + QStringLiteral("/tls/server.pem");
    const QString right = fingerprintOf(certificate, "sha1");
    // A SHA-1 digest has 20 bytes: 40 hex digits and 19 colons make 59 characters. This stops the
    // test here if openssl failed, before an empty pin could be taken for no pin.
    QCOMPARE(right.size(), 59);
    // Text that is none of the four words, such as "abc", goes to the connection as it stands.
    QString fingerprint = pin;
    if (pin == QLatin1String("right")) {
        fingerprint = right;
    } else if (pin == QLatin1String("right, bare")) {
        // Without its 19 colons the pin is 40 characters long.
        fingerprint = right.toLower().remove(QLatin1Char(':'));
    } else if (pin == QLatin1String("wrong")) {
        // Only the first byte is replaced, so the pin keeps its valid form and is refused for its
        // value, not its format.
        fingerprint = QStringLiteral("00") + right.mid(2);
    } else if (pin == QLatin1String("sha256")) {
        fingerprint = fingerprintOf(certificate, "sha256");
    }
    const int port = tlsServer ? m_tls->port() : TestServer::port();
    try {
        const QString cipher =
            sessionCipher(port, QStringLiteral("127.0.0.1"), tls, QString(), fingerprint);
        QCOMPARE(cipher.isEmpty() ? QStringLiteral("clear") : QStringLiteral("TLS"), outcome);
    } catch (const DeskError& e) {
        // As in modes(), an error that merely mentions TLS must not satisfy a row that expects a
        // TLS session.
        QVERIFY2(outcome != QLatin1String("TLS"), qPrintable(e.message()));
        QVERIFY2(e.message().contains(outcome, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

// Each row demands TLS in one way only, so each demand is shown to be enough by itself.
void TestTls::relayThatStripsTls_data() {
    QTest::addColumn<QString>("tls");
    QTest::addColumn<bool>("ca");
    QTest::addColumn<bool>("pin");
    QTest::newRow("tls_ca") << "" << true << false;
    QTest::newRow("tls_fingerprint") << "" << false << true;
    QTest::newRow("require, unverified") << "require" << false << false;
}

// A relay in the middle that clears the TLS bit of the real server's greeting: the desk
// refuses the connection, and nothing of its login (the account name, the password's proof)
// reaches the server, where the relay could keep the session the login opened.
void TestTls::relayThatStripsTls() {
    QFETCH(QString, tls);
    QFETCH(bool, ca);
    QFETCH(bool, pin);
    // A new relay for each row, so the counts checked at the end belong to this one attempt.
    TlsStripRelay relay(m_tls->port());
    QVERIFY(relay.port() > 0);
    const QString fingerprint =
        pin ? fingerprintOf(m_tls->dir() + QStringLiteral("/tls/server.pem"), "sha1") : QString();
    try {
        sessionCipher(relay.port(), QStringLiteral("127.0.0.1"), tls,
                      ca ? m_tls->caFile() : QString(), fingerprint);
        QFAIL("connected through a relay that removed TLS");
    } catch (const DeskError& e) {
        // The wording depends on which setting refused the connection, so either term is accepted.
        QVERIFY2(e.message().contains(QStringLiteral("TLS")) ||
                     e.message().contains(QStringLiteral("SSL")),
                 qPrintable(e.message()));
    }
    // Exactly one connection shows that the refusal came through the relay, and that the client
    // did not try again after it.
    QCOMPARE(relay.connections(), 1);
    // The server speaks first in this protocol, so the client can judge the greeting before it
    // sends anything. The LL suffix matters because QCOMPARE wants both sides to have the same
    // type.
    QCOMPARE(relay.clientBytesToServer(), 0LL);
}

void TestTls::wrongHostName() {
    // The server's certificate swapped for one that the same CA made for another name: a
    // verified connection to 127.0.0.1 is refused, an unverified one still gets TLS.
    const QString tlsDir = m_tls->dir() + QStringLiteral("/tls");
    // Without -x509 this makes only a key and a signing request; the server's CA signs it below.
    QVERIFY(openssl(tlsDir,
                    QStringList{QStringLiteral("req")}
                        << newKey()
                        << QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=queue.example"),
                                       QStringLiteral("-keyout"), QStringLiteral("other-key.pem"),
                                       QStringLiteral("-out"), QStringLiteral("other.csr")}));
    {
        // The block closes the file, and so flushes it, before openssl reads it.
        QFile ext(tlsDir + QStringLiteral("/other.ext"));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=DNS:queue.example\n");
    }
    // Signed by the same CA, so the chain stays valid and only the name is wrong. The alternative
    // name comes from the extension file because the request carries none.
    QVERIFY(openssl(
        tlsDir,
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
         QStringLiteral("other.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
         QStringLiteral("-CAkey"), QStringLiteral("ca-key.pem"), QStringLiteral("-CAcreateserial"),
         QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"),
         QStringLiteral("other.ext"), QStringLiteral("-out"), QStringLiteral("other.pem")}));
    // QFile::rename() does not overwrite an existing file, so the old pair has to go first.
    // Certificate and key are replaced together, as they must match.
    for (const char* name : {"server.pem", "server-key.pem"}) {
        QVERIFY(QFile::remove(tlsDir + QLatin1Char('/') + QLatin1String(name)));
    }
    QVERIFY(QFile::rename(tlsDir + QStringLiteral("/other.pem"),
                          tlsDir + QStringLiteral("/server.pem")));
    QVERIFY(QFile::rename(tlsDir + QStringLiteral("/other-key.pem"),
                          tlsDir + QStringLiteral("/server-key.pem")));
    // The running server keeps the certificate it has loaded until it is told to read the files
    // again; without this the loop below would meet the old certificate and connect.
    m_tls->root().exec(QStringLiteral("FLUSH SSL"));

    // Shows that the server still offers TLS after the swap, so the refusals below come from the
    // verification and not from a broken key pair.
    QCOMPARE(
        sessionCipher(m_tls->port(), QStringLiteral("127.0.0.1"), QString(), QString()).isEmpty(),
        false);
    // Both names were covered by the first certificate, and modes() connects to each with this
    // same CA file.
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        try {
            sessionCipher(m_tls->port(), host, QString(), m_tls->caFile());
            QFAIL(
                qPrintable(QStringLiteral("%1 accepted a certificate for another name").arg(host)));
        } catch (const DeskError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("certificate")), qPrintable(e.message()));
        }
    }
}

// No window is opened here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestTls)
#include "tst_tls.moc"
