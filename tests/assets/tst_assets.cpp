// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstdlib>

// The pictures and sounds as the build lays them into the desk folder.

namespace {

// Checks the built pictures and sounds from their raw bytes, so a wrong format fails as well as
// wrong content. The sound tests go through readWav(), which gives either samples or an error
// text; they check the error first and only then measure level, silence and likeness on the
// samples. The picture test reads the header fields by offset before it lets QImage decode the
// same bytes. The tests share only the constants here and may run in any order.
const QString deskDir = QStringLiteral(DESK_BUILD_DESK_DIR);
constexpr int kRate = 16000;
const QRgb kKey = qRgb(255, 0, 255);

// A file that cannot be opened gives an empty array, so it fails at the caller's size and header
// checks.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Like le32(), does no bounds check: the caller must know that the bytes from `at` on exist.
quint16 le16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A RIFF WAVE file reduced to what the desk relies on.
struct Wav {
    QString error;  // empty when the file is 16 kHz mono 16-bit PCM
    QList<qint16> samples;

    double seconds() const { return double(samples.size()) / kRate; }
    // A negative `to` means the end of the samples; an empty range gives 0. Widening to int before
    // abs() matters: -32768 has no positive counterpart in 16 bits, and here it gives exactly 1.0.
    double peak(qsizetype from = 0, qsizetype to = -1) const {
        if (to < 0) {
            to = samples.size();
        }
        int p = 0;
        for (qsizetype i = from; i < to; ++i) {
            p = std::max(p, std::abs(int(samples[i])));
        }
        return p / 32768.0;
    }
    // Index of the first sample louder than the level, counted from the start or the end.
    qsizetype firstAbove(double level, bool fromEnd = false) const {
        // From the end the result is a distance, not an index: 0 is the last sample. When nothing
        // is louder the result is the full length, which breaks the upper limits the tests set, so
        // a silent file fails.
        for (qsizetype i = 0; i < samples.size(); ++i) {
            const qint16 s = samples[fromEnd ? samples.size() - 1 - i : i];
            if (std::abs(int(s)) > level * 32768) {
                return i;
            }
        }
        return samples.size();
    }
};

Wav readWav(const QString& path) {
    Wav wav;
    const QByteArray b = readAll(path);
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") {
        wav.error = QStringLiteral("not a RIFF WAVE file");
        return wav;
    }
    bool fmtOk = false;
    // Walks the chunks after the 12-byte RIFF header; each has a 4-byte name and a 4-byte size
    // before its body. Fewer than 8 bytes left end the walk.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = le32(b, at + 4);
        const qsizetype body = at + 8;
        // Has to come before the body is used, as the reads below trust the chunk's size.
        if (body + size > b.size()) {
            wav.error = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id));
            return wav;
        }
        if (id == "fmt ") {
            const quint16 tag = le16(b, body), channels = le16(b, body + 2);
            const quint32 rate = le32(b, body + 4);
            const quint16 bits = le16(b, body + 14);
            // Tag 1 is plain PCM. The rest of the code counts one 16-bit sample per moment at
            // kRate, so another format would make every length and level wrong.
            if (tag != 1 || channels != 1 || rate != kRate || bits != 16) {
                wav.error = QStringLiteral("format tag %1, %2 channels, %3 Hz, %4 bits")
                                .arg(tag)
                                .arg(channels)
                                .arg(rate)
                                .arg(bits);
                return wav;
            }
            fmtOk = true;
        } else if (id == "data" && fmtOk) {
            // Takes whole samples only: an odd last byte is left out.
            for (qsizetype i = 0; i + 1 < size; i += 2) {
                wav.samples.append(qint16(le16(b, body + i)));
            }
            // The first data chunk after a good fmt chunk ends the reading; what follows it is not
            // looked at.
            return wav;
        }
        // RIFF pads odd bodies to an even length without counting the pad in the size: a body of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    wav.error = QStringLiteral("no fmt chunk before the data chunk");
    return wav;
}

// Likeness of two stretches whatever their loudness: 1 for the same shape, near 0 for unrelated
// sound. For (1, 2) and (2, 4) it is 10 / sqrt(5 * 20) = 1. A silent stretch gives 0 instead of a
// division by zero. Both lists must hold `length` samples from their starting points.
double correlation(const QList<qint16>& a, qsizetype fromA, const QList<qint16>& b, qsizetype fromB,
                   qsizetype length) {
    double ab = 0, aa = 0, bb = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const double x = a[fromA + i], y = b[fromB + i];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

QString speechFile(int n) {
    return deskDir + QStringLiteral("/audio/%1.wav").arg(n);
}

}  // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void speech_data();
    void speech();
    void everyCounterSaysLoketThenItsOwnNumber();
    void chimeIsShortAndFaded();
};

void TestAssets::picture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("call") << "call.bmp" << QSize(128, 128);
    QTest::newRow("recall") << "recall.bmp" << QSize(128, 128);
    QTest::newRow("info") << "info.bmp" << QSize(24, 24);
    QTest::newRow("logout") << "logout.bmp" << QSize(24, 24);
    QTest::newRow("ubahPassword") << "ubahPassword.bmp" << QSize(24, 24);
    QTest::newRow("logo1") << "logo1.bmp" << QSize(121, 145);
}

// A 24-bit Windows 3 bitmap whose bottom-left pixel is the see-through colour, with a real
// picture on it and no edge pixel half mixed with that colour (which would show as a
// purple fringe once the rest is cut away).
void TestAssets::picture() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = deskDir + QStringLiteral("/image/") + name;

    const QByteArray b = readAll(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the offsets read below
    // are inside the file.
    QVERIFY2(b.size() > 54 && b.startsWith("BM"), qPrintable(path));
    QCOMPARE(le32(b, 14), 40u);  // BITMAPINFOHEADER
    QCOMPARE(le16(b, 28), 24);   // bits per pixel
    QCOMPARE(le32(b, 30), 0u);   // uncompressed

    QImage image;
    QVERIFY(image.loadFromData(b, "BMP"));
    QCOMPARE(image.size(), size);
    // QImage counts rows from the top, so the bottom-left pixel is in row height - 1.
    QCOMPARE(image.pixel(0, size.height() - 1), kKey);

    int key = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == kKey) {
                ++key;
                continue;
            }
            // Red and blue both well above green mark a mix with the key: half key, half white is
            // about (255, 127, 255) and is caught, while a grey has no difference at all. A
            // picture may therefore have no strong purple of its own.
            const bool tinted = qRed(p) > qGreen(p) + 60 && qBlue(p) > qGreen(p) + 60;
            QVERIFY2(!tinted, qPrintable(QStringLiteral("pixel %1,%2 is %3, mixed with the key")
                                             .arg(x)
                                             .arg(y)
                                             .arg(QColor(p).name())));
        }
    }
    const double seeThrough = double(key) / (size.width() * size.height());
    // Rules out a picture without a see-through part and one that is nearly all key. Of the 576
    // pixels of a 24 x 24 picture, 29 to 518 may be key.
    QVERIFY2(seeThrough > 0.05 && seeThrough < 0.9, qPrintable(QString::number(seeThrough)));
}

void TestAssets::speech_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("antrianbaru") << deskDir + QStringLiteral("/audio/antrianbaru.wav");
    for (int n = 1; n <= 50; ++n) {
        QTest::newRow(qPrintable(QString::number(n))) << speechFile(n);
    }
}

// Speech: normalised to -3 dBFS, trimmed of silence, of a length fit for a call.
void TestAssets::speech() {
    QFETCH(QString, path);
    const Wav wav = readWav(path);
    QVERIFY2(wav.error.isEmpty(), qPrintable(path + QStringLiteral(": ") + wav.error));
    QVERIFY2(wav.seconds() > 0.6 && wav.seconds() < 3.0,
             qPrintable(QString::number(wav.seconds())));
    // Full scale is 0 dB, so a peak of 0.708 gives about -3; the tolerance allows roughly 0.684 to
    // 0.733. Silence gives minus infinity and fails.
    const double peakDb = 20 * std::log10(wav.peak());
    QVERIFY2(std::abs(peakDb + 3) < 0.3, qPrintable(QString::number(peakDb)));
    // Sound must begin within 1600 samples, and end no more than 3200 before the file does.
    QVERIFY(wav.firstAbove(0.01) < 0.1 * kRate);
    QVERIFY(wav.firstAbove(0.01, true) < 0.2 * kRate);
}

// Every N.wav starts with the same spoken "loket" and then differs from all the others.
void TestAssets::everyCounterSaysLoketThenItsOwnNumber() {
    const qsizetype word = qsizetype(0.3 * kRate);
    const Wav first = readWav(speechFile(1));
    QVERIFY(first.error.isEmpty());
    // Stretches are compared from the first audible sample, as a different lead-in of silence
    // would shift the waves and spoil the correlation.
    const qsizetype start1 = first.firstAbove(0.01);

    QSet<QByteArray> rest;
    for (int n = 1; n <= 50; ++n) {
        const Wav wav = readWav(speechFile(n));
        QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
        const qsizetype start = wav.firstAbove(0.01);
        const double c = correlation(first.samples, start1, wav.samples, start, word);
        QVERIFY2(c > 0.9, qPrintable(QStringLiteral("%1.wav: correlation %2").arg(n).arg(c)));

        // What follows the shared 0.3 s (4800 samples). Equal tails hash alike and fall together
        // in the set, so 50 entries prove that no two are the same.
        const auto tail = wav.samples.mid(start + word);
        rest.insert(QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char*>(tail.constData()), tail.size() * 2),
            QCryptographicHash::Sha1));
    }
    QCOMPARE(rest.size(), 50);

    // The other announcement is not a counter's.
    const Wav other = readWav(deskDir + QStringLiteral("/audio/antrianbaru.wav"));
    QVERIFY(other.error.isEmpty());
    // Shows too that the 0.9 above means something: other speech does not reach it.
    QVERIFY(correlation(first.samples, start1, other.samples, other.firstAbove(0.01), word) < 0.5);
}

// The chime: short, sounding from its first moment, quieter than speech, and faded out
// rather than cut (a cut ends in a click).
void TestAssets::chimeIsShortAndFaded() {
    const Wav wav = readWav(deskDir + QStringLiteral("/audio/notification.wav"));
    QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
    QVERIFY2(wav.seconds() > 0.4 && wav.seconds() < 1.0,
             qPrintable(QString::number(wav.seconds())));
    QVERIFY(wav.peak() > 0.25 && wav.peak() < 0.71);
    QVERIFY(wav.firstAbove(0.05) < 0.02 * kRate);
    const qsizetype n = wav.samples.size(), last5ms = kRate / 200;
    // The length checked above keeps the start of these last 80 samples from going negative.
    const double endPeak = wav.peak(n - last5ms, n);
    QVERIFY2(endPeak < 0.01, qPrintable(QString::number(endPeak)));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
