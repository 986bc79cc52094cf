// SPDX-License-Identifier: GPL-3.0-or-later
#include <sndfile.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "platform/services/SoundOutput.h"

namespace {

// Tests SoundOutput::playFile from end to end through ALSA, without a sound card. A test first
// points ALSA at a configuration of its own, then writes a cue file, plays it, and measures how
// long the call took. Where the device captures, the WAV file it leaves is read back with
// libsndfile and compared with the generated samples or with the default beep. The ALSA
// configuration path, the observer and stderr belong to the whole process, so the configuration
// must be in place before playFile is called, and its object must live until the capture has been
// read.
struct Samples {
    int rate = 0;
    int channels = 0;
    QList<short> data;  // interleaved

    // Samples that could not be read have 0 channels; the check makes them count as 0 frames
    // instead of dividing by zero.
    qsizetype frames() const { return channels == 0 ? 0 : data.size() / channels; }
    double seconds() const { return rate == 0 ? 0 : static_cast<double>(frames()) / rate; }
};

// A recognisable signal: a different saw-tooth on every channel.
Samples sawTooth(int rate, int channels, double seconds) {
    Samples s{rate, channels, {}};
    const auto frames = static_cast<qsizetype>(rate * seconds);
    for (qsizetype i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Channel 0 climbs by 3 * 97 = 291 a frame and channel 1 by 4 * 97 = 388, so swapped
            // or mixed channels show up in a comparison. The modulo keeps values within
            // -15000..14999, inside the range of a short.
            s.data.append(static_cast<short>((i * (c + 3) * 97) % 30000 - 15000));
        }
    }
    return s;
}

bool writeSound(const QString& path, const Samples& s, int format) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    // The count is in frames, not samples: a stereo sound of 44100 shorts is written as 22050
    // frames.
    const sf_count_t written = sf_writef_short(file, s.data.constData(), s.frames());
    sf_close(file);
    return written == s.frames();
}

// Returns empty Samples when the file cannot be opened, so that callers fail on their channel or
// frame checks.
Samples readSound(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    Samples s{info.samplerate, info.channels, {}};
    s.data.resize(info.frames * info.channels);
    // The first resize makes room for what the header announces; this one cuts the list to the
    // frames really read.
    s.data.resize(sf_readf_short(file, s.data.data(), info.frames) * info.channels);
    sf_close(file);
    return s;
}

// Compares neighbouring samples in the list, with zero counted as positive. The samples are
// interleaved, so the result is a count of crossings only for a mono sound.
int zeroCrossings(const Samples& s) {
    int crossings = 0;
    for (qsizetype i = 1; i < s.data.size(); ++i) {
        crossings += (s.data[i - 1] < 0) != (s.data[i] < 0) ? 1 : 0;
    }
    return crossings;
}

// Points ALSA's whole configuration at a file of the test's own. alsa-lib reads the
// variable again before each open and reloads when it names other files.
class AlsaConfig {
public:
    // The default device is a file plugin over a null sink: whatever is played ends up in
    // capture(), as a WAV file, and the sink takes it faster than real time.
    static AlsaConfig capturing() {
        AlsaConfig config;
        config.write(QStringLiteral("pcm.!default {\n"
                                    "    type file\n"
                                    "    slave.pcm { type null }\n"
                                    "    file \"%1\"\n"
                                    "    format \"wav\"\n"
                                    "}\n")
                         .arg(config.capture()));
        return config;
    }
    // A default device that cannot be opened, as the given configuration text says.
    static AlsaConfig withoutDevice(const QString& text) {
        AlsaConfig config;
        config.write(text);
        return config;
    }

    QString capture() const { return m_dir->filePath(QStringLiteral("capture.wav")); }
    QString file(const QString& name) const { return m_dir->filePath(name); }

private:
    // The directory is held by a shared pointer so that the object can be returned by value; the
    // files go when the last copy does. Each configuration gets a fresh directory and so a new
    // path, which is what makes alsa-lib reload.
    AlsaConfig() : m_dir(std::make_shared<QTemporaryDir>()) {}
    void write(const QString& text) {
        const QString path = m_dir->filePath(QStringLiteral("asound.conf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        // Closing flushes the text to disk before the variable names the file to ALSA.
        f.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(path));
    }

    std::shared_ptr<QTemporaryDir> m_dir;
};

// Everything written to the process's stderr while it lives.
class StderrCapture {
public:
    // Works on the file descriptor, so that text which C libraries print is caught too. What is
    // still buffered is flushed first, or it would land in the capture.
    StderrCapture() : m_saved(::dup(STDERR_FILENO)) {
        m_file.open();
        ::fflush(stderr);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text() {
        // Restoring first flushes pending text into the file. It also detaches stderr, which
        // shares its offset with m_file, before the seek moves that offset.
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    // Runs at most once: m_saved becomes -1, so the destructor does nothing more after text() has
    // been called.
    void restore() {
        if (m_saved >= 0) {
            ::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    QTemporaryFile m_file;
    int m_saved;
};

// The default sound: 150 ms of 880 Hz, about 2 * 880 * 0.15 = 264 zero crossings.
void verifyBeep(const QString& capture) {
    const Samples beep = readSound(capture);
    // One channel is checked first because zeroCrossings() needs a mono sound.
    QCOMPARE(beep.channels, 1);
    QVERIFY2(std::abs(beep.seconds() - 0.150) < 0.005, qPrintable(QString::number(beep.seconds())));
    const int crossings = zeroCrossings(beep);
    QVERIFY2(std::abs(crossings - 264) <= 6, qPrintable(QString::number(crossings)));
}

// A WAV file whose RIFF and data chunk sizes claim about four billion bytes, more than
// a billion frames, whatever it really holds.
bool claimBillionsOfFrames(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = f.readAll();
    // The four bytes after the "data" tag hold that chunk's size, as bytes 4 to 7 hold the size of
    // the RIFF chunk.
    const qsizetype data = bytes.indexOf("data");
    if (!bytes.startsWith("RIFF") || data < 0) {
        return false;
    }
    // Little-endian 0xFFFFFFF0, or 4294967280 bytes: for 16-bit mono that is 2147483640 frames.
    // The patch has the length of what it replaces, so the offset found above stays valid.
    const QByteArray huge("\xf0\xff\xff\xff", 4);
    bytes.replace(4, 4, huge);
    bytes.replace(data + 4, 4, huge);
    // Reading left the position at the end, so the file is rewound and overwritten in place.
    return f.seek(0) && f.write(bytes) == bytes.size();
}

}  // namespace

class SoundOutputTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test and data row. The observers capture local variables of a
    // test by reference, so none may outlive it.
    void cleanup() { SoundOutput::setObserver({}); }

    void playsTheWholeSound_data();
    void playsTheWholeSound();
    void observerSeesThePathFirst();
    void noDevice_data();
    void noDevice();
    void unplayableFilePlaysTheBeep_data();
    void unplayableFilePlaysTheBeep();
    void soundBeyondTheCapPlaysTheBeep_data();
    void soundBeyondTheCapPlaysTheBeep();
};

void SoundOutputTest::playsTheWholeSound_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    QTest::newRow("16-bit mono WAV") << 8000 << 1 << (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QTest::newRow("float stereo WAV") << 44100 << 2 << (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    QTest::newRow("FLAC") << 22050 << 1 << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

void SoundOutputTest::playsTheWholeSound() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, format);
    const AlsaConfig alsa = AlsaConfig::capturing();
    const Samples sound = sawTooth(rate, channels, 0.5);
    // The name has no extension, so the format has to be found from the content.
    const QString path = alsa.file(QStringLiteral("cue"));
    QVERIFY(writeSound(path, sound, format));

    QElapsedTimer elapsed;
    elapsed.start();
    SoundOutput::playFile(path);
    const qint64 ms = elapsed.elapsed();
    // The null sink takes the samples at once; the call still lasts as long as the sound.
    QVERIFY2(ms >= 450, qPrintable(QString::number(ms)));
    QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));

    const Samples played = readSound(alsa.capture());
    QCOMPARE(played.rate, rate);
    QCOMPARE(played.channels, channels);
    // Equal channel and frame counts also keep the indexing of both lists in the loop below within
    // range.
    QCOMPARE(played.frames(), sound.frames());
    for (qsizetype i = 0; i < sound.data.size(); ++i) {
        // A difference of one step is let through, as the float row goes through a conversion
        // between float and 16-bit samples.
        if (std::abs(played.data[i] - sound.data[i]) > 1) {
            QFAIL(qPrintable(QStringLiteral("sample %1: played %2, file has %3")
                                 .arg(i)
                                 .arg(played.data[i])
                                 .arg(sound.data[i])));
        }
    }
}

void SoundOutputTest::observerSeesThePathFirst() {
    const AlsaConfig alsa = AlsaConfig::capturing();
    const QString path = alsa.file(QStringLiteral("cue.wav"));
    QVERIFY(writeSound(path, sawTooth(8000, 1, 0.2), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    QStringList seen;
    // Starts as true so that an observer that is never called fails the test.
    bool playedBefore = true;
    SoundOutput::setObserver([&](const QString& p) {
        seen << p;
        // A capture file that does not exist yet has size 0, so any size above that means that
        // sound was written before the observer ran.
        playedBefore = QFileInfo(alsa.capture()).size() > 0;
    });
    SoundOutput::playFile(path);
    QCOMPARE(seen, QStringList{path});
    QVERIFY(!playedBefore);
    // 8000 frames a second for 0.2 seconds make 1600.
    QCOMPARE(readSound(alsa.capture()).frames(), 1600);
}

void SoundOutputTest::noDevice_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("audio");
    const QString noCard = QStringLiteral("pcm.!default { type hw card 99 }\n");
    // ALSA itself complains on stderr about this one.
    const QString unknown = QStringLiteral("pcm.!default { type plug slave.pcm \"nosuchpcm\" }\n");
    QTest::newRow("no sound card, sound file") << noCard << true;
    QTest::newRow("no sound card, not a sound") << noCard << false;
    QTest::newRow("unknown device, sound file") << unknown << true;
    QTest::newRow("unknown device, not a sound") << unknown << false;
}

void SoundOutputTest::noDevice() {
    QFETCH(QString, config);
    QFETCH(bool, audio);
    const AlsaConfig alsa = AlsaConfig::withoutDevice(config);
    const QString path = alsa.file(QStringLiteral("cue.wav"));
    if (audio) {
        QVERIFY(writeSound(path, sawTooth(8000, 1, 0.5), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a sound");
    }
    int observed = 0;
    SoundOutput::setObserver([&](const QString&) { ++observed; });
    StderrCapture stderrText;
    QElapsedTimer elapsed;
    elapsed.start();
    SoundOutput::playFile(path);
    const qint64 ms = elapsed.elapsed();
    // Reading the text also gives stderr back, so the checks that follow report as usual. It comes
    // after the time is taken, to keep it out of the measurement.
    QCOMPARE(stderrText.text(), QByteArray());
    // The sound file lasts 500 ms, so a call that waited for its length without a device would go
    // over this limit.
    QVERIFY2(ms < 400, qPrintable(QString::number(ms)));
    QCOMPARE(observed, 1);
}

void SoundOutputTest::unplayableFilePlaysTheBeep_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QByteArray wav;
    {
        // The directory is needed only to make a valid WAV file; its bytes stay in `wav` after the
        // block removes it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.wav"));
        QVERIFY(writeSound(path, sawTooth(8000, 1, 0.5), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        wav = f.readAll();
    }
    QByteArray noise(4096, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i) {
        // A fixed formula gives the same bytes on each run. They start 13, 151, so they do not
        // look like a RIFF tag.
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    QTest::newRow("random bytes") << noise << true;
    QTest::newRow("WAV cut in its header") << wav.left(30) << true;
    // The 44 bytes are the whole header of a 16-bit PCM file. It still announces 4000 frames, or
    // 8000 bytes, but none follow.
    QTest::newRow("WAV with no samples") << wav.left(44) << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("RIFF? no, just text\n") << true;
    // The content is the same as for the empty file; `exists` is what keeps the file from being
    // created.
    QTest::newRow("missing file") << QByteArray() << false;
}

void SoundOutputTest::unplayableFilePlaysTheBeep() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const AlsaConfig alsa = AlsaConfig::capturing();
    const QString path = alsa.file(QStringLiteral("cue.wav"));
    if (exists) {
        // The file object ends with this block, which flushes and closes it before playback.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    SoundOutput::playFile(path);
    const qint64 ms = elapsed.elapsed();
    // The lower bound leaves 10 ms of tolerance under the beep's 150 ms, and shows that the call
    // waits for the beep as well.
    QVERIFY2(ms >= 140 && ms < 5000, qPrintable(QString::number(ms)));
    verifyBeep(alsa.capture());
}

void SoundOutputTest::soundBeyondTheCapPlaysTheBeep_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("claimsBillions");
    QTest::addColumn<bool>("beep");
    // What the file really holds decides, never what its header says.
    QTest::newRow("header claims billions, half a second inside")
        << 8000 << 1 << 0.5 << true << false;
    // 11 seconds at 8000 Hz are 88000 samples; the last row has 48000 * 8 * 3 = 1152000 in a much
    // shorter time.
    QTest::newRow("11 seconds") << 8000 << 1 << 11.0 << false << true;
    QTest::newRow("11 seconds, header claims billions") << 8000 << 1 << 11.0 << true << true;
    // Three seconds, but 8 channels at 48 kHz: more samples than the cap allows.
    QTest::newRow("3 seconds of 8 channels") << 48000 << 8 << 3.0 << false << true;
}

void SoundOutputTest::soundBeyondTheCapPlaysTheBeep() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(double, seconds);
    QFETCH(bool, claimsBillions);
    QFETCH(bool, beep);
    const AlsaConfig alsa = AlsaConfig::capturing();
    const QString path = alsa.file(QStringLiteral("cue.wav"));
    const Samples sound = sawTooth(rate, channels, seconds);
    QVERIFY(writeSound(path, sound, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    if (claimsBillions) {
        QVERIFY(claimBillionsOfFrames(path));
    }

    QElapsedTimer elapsed;
    elapsed.start();
    SoundOutput::playFile(path);
    const qint64 ms = elapsed.elapsed();

    // The limit of 2000 ms lies well above the beep's 150 ms and below the shortest refused sound,
    // which lasts 3 seconds.
    if (beep) {
        // The desk is held for the beep only, not for the long sound.
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
        verifyBeep(alsa.capture());
    } else {
        // The expected length comes from the samples generated, 4000 frames, not from the header
        // that was changed to claim billions.
        const Samples played = readSound(alsa.capture());
        QCOMPARE(played.channels, channels);
        QCOMPARE(played.frames(), sound.frames());
    }
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SoundOutputTest)
#include "tst_soundoutput.moc"
