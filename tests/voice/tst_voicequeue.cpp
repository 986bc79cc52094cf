// SPDX-License-Identifier: GPL-3.0-or-later
#include <sndfile.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "voice/Synthesizer.h"
#include "voice/VoiceQueue.h"

namespace {

using Piece = CallSpeech::Piece;

// One clip as the default device received it, and when: from the device's opening to its
// closing, in nanoseconds of the system clock.
struct Captured {
    int rate = 0;
    int channels = 0;
    QList<short> data;
    qint64 start = 0;
    qint64 end = 0;
};

// ALSA's default device, for this process, is a file plugin over a null sink that pipes each
// opening into a script of the test's own. The script keeps every clip apart, with the times
// it was opened and closed, and hangs on the clips it is told to (it stops reading, then
// sleeps before it lets the device close).
class Speaker {
public:
    Speaker() {
        const QString script = m_dir.filePath(QStringLiteral("capture.sh"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write(QString::fromLatin1(R"sh(#!/bin/sh
dir='%1'
n=$(cat "$dir/count" 2>/dev/null || echo 0)
echo $((n + 1)) > "$dir/count"
start=$(date +%s%N)
if [ -e "$dir/hang-$n" ]; then
    dd of="$dir/$n.wav" bs=100 count=1 2>/dev/null
    sleep 6
    cat > /dev/null
else
    cat > "$dir/$n.wav"
fi
echo "$start $(date +%s%N)" > "$dir/$n.times"
)sh")
                    .arg(m_dir.path())
                    .toUtf8());
        s.close();
        QVERIFY(s.setPermissions(s.permissions() | QFileDevice::ExeOwner));
        const QString conf = m_dir.filePath(QStringLiteral("asound.conf"));
        QFile c(conf);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write(QStringLiteral("pcm.!default {\n"
                               "    type file\n"
                               "    slave.pcm { type null }\n"
                               "    file \"|%1\"\n"
                               "    format \"wav\"\n"
                               "}\n")
                    .arg(script)
                    .toUtf8());
        c.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(conf));
    }

    // The n-th clip from now on (0 first) hangs.
    void hangOn(int n) {
        QFile f(m_dir.filePath(QStringLiteral("hang-%1").arg(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // The clips whose device has closed, in the order they were opened.
    QList<Captured> clips() const {
        QList<Captured> out;
        for (int n = 0; QFile::exists(m_dir.filePath(QStringLiteral("%1.times").arg(n))); ++n) {
            out << read(n);
        }
        return out;
    }

private:
    Captured read(int n) const {
        Captured c;
        QFile t(m_dir.filePath(QStringLiteral("%1.times").arg(n)));
        if (t.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> times = t.readAll().simplified().split(' ');
            c.start = times.value(0).toLongLong();
            c.end = times.value(1).toLongLong();
        }
        // Through a pipe the plugin cannot go back to fill in the header's lengths: the
        // format is read from the header and the samples are whatever follows it.
        QFile w(m_dir.filePath(QStringLiteral("%1.wav").arg(n)));
        if (w.open(QIODevice::ReadOnly)) {
            const QByteArray b = w.readAll();
            const qsizetype data = b.indexOf("data");
            if (b.startsWith("RIFF") && data >= 36) {
                const auto u16 = [&](qsizetype i) {
                    return static_cast<int>(static_cast<uchar>(b[i]) | static_cast<uchar>(b[i + 1])
                                                                           << 8);
                };
                c.channels = u16(22);
                c.rate = u16(24) | u16(26) << 16;
                const QByteArray samples = b.mid(data + 8);
                c.data.resize(samples.size() / 2);
                std::memcpy(c.data.data(), samples.constData(),
                            static_cast<std::size_t>(c.data.size()) * 2);
            }
        }
        return c;
    }

    QTemporaryDir m_dir;
};

// A folder of recordings of the test's own, as an office would put there: every fragment a
// short tone of a level and length of its own, so that each clip played can be told apart.
class Recordings {
public:
    Recordings() {
        for (const FragmentSpec& f : fragmentTable()) {
            const int i = static_cast<int>(f.fragment);
            QList<short> s(800 + 40 * i);
            for (qsizetype k = 0; k < s.size(); ++k) {
                s[k] = static_cast<short>((k / 8 % 2 == 0 ? 1 : -1) * (300 + 500 * i));
            }
            QVERIFY(write(f.fragment, s));
        }
    }
    QString dir() const { return m_dir.path(); }
    QList<short> samples(Fragment f) const { return m_samples.value(f); }

    bool write(Fragment f, const QList<short>& s) {
        m_samples[f] = s;
        SF_INFO info{};
        info.samplerate = 16000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file =
            sf_open(QFile::encodeName(fragmentPath(dir(), f)).constData(), SFM_WRITE, &info);
        if (file == nullptr) {
            return false;
        }
        const sf_count_t n = sf_writef_short(file, s.constData(), s.size());
        sf_close(file);
        return n == s.size();
    }
    void remove(Fragment f) {
        QFile::remove(fragmentPath(dir(), f));
        m_samples.remove(f);
    }

private:
    QTemporaryDir m_dir;
    QHash<Fragment, QList<short>> m_samples;
};

// The clip's samples against what was expected, each scaled by the volume, give or take one.
bool sameSound(const QList<short>& played, const QList<short>& expected, int volume = 100) {
    if (played.size() != expected.size()) {
        return false;
    }
    for (qsizetype i = 0; i < played.size(); ++i) {
        if (std::abs(played[i] - std::lround(expected[i] * volume / 100.0)) > 1) {
            return false;
        }
    }
    return true;
}

// Which recording a clip is, by its samples: the fragment's name, or "?".
QString identify(const Captured& c, const Recordings& r, int volume = 100) {
    for (const FragmentSpec& f : fragmentTable()) {
        if (c.rate == 16000 && sameSound(c.data, r.samples(f.fragment), volume)) {
            return QString::fromLatin1(f.name);
        }
    }
    return QStringLiteral("?");
}

QStringList names(const QList<Piece>& pieces) {
    QStringList out;
    for (const Piece& p : pieces) {
        out << p.describe();
    }
    return out;
}

// Every clip began after the one before had closed.
void verifyNoOverlap(const QList<Captured>& clips) {
    for (qsizetype i = 1; i < clips.size(); ++i) {
        QVERIFY2(clips[i].start >= clips[i - 1].end,
                 qPrintable(QStringLiteral("clip %1 opened %2 ms before clip %3 closed")
                                .arg(i)
                                .arg((clips[i - 1].end - clips[i].start) / 1000000.0)
                                .arg(i - 1)));
    }
}

// Waits until the queue has finished the ids, as its signals arrive on this thread.
class Finished : public QObject {
public:
    explicit Finished(VoiceQueue& queue) {
        connect(&queue, &VoiceQueue::started, this, [this](quint64 id) { started << id; });
        connect(&queue, &VoiceQueue::finished, this, [this](quint64 id) { finished << id; });
        connect(&queue, &VoiceQueue::pieceCut, this, [this](quint64 id, const QString& piece) {
            cut << QStringLiteral("%1 %2").arg(id).arg(piece);
        });
    }
    bool waitFor(qsizetype count, int ms = 20000) {
        return QTest::qWaitFor([&] { return finished.size() >= count; }, ms);
    }
    QList<quint64> started;
    QList<quint64> finished;
    QStringList cut;
};

const CallSpeech::Call kA123{"A", 123, "12", "", false};
const CallSpeech::Call kB7{"B", 7, "3", "", false};

}  // namespace

class VoiceQueueTest : public QObject {
    Q_OBJECT
private slots:
    void callsInOrderOneAtATime();
    void modes_data();
    void modes();
    void volume_data();
    void volume();
    void missingFragmentAndNameAreSynthesised();
    void hangingClipIsCut();
    void closingDropsWhatIsQueued();
    void builtFragmentsPlay();
};

// Three calls given at once: announce() returns at once, each call's fragments play in
// order, the calls in the order given, and no clip starts before the last one closed.
void VoiceQueueTest::callsInOrderOneAtATime() {
    Speaker speaker;
    Recordings recordings;
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    const CallSpeech::Call recall{"A", 123, "12", "", true};
    QElapsedTimer elapsed;
    elapsed.start();
    const quint64 first = queue.announce(kA123);
    const quint64 second = queue.announce(kB7);
    const quint64 third = queue.announce(recall);
    QVERIFY2(elapsed.elapsed() < 50, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(queue.pending(), 3);
    QVERIFY(done.waitFor(3));
    QCOMPARE(done.started, (QList<quint64>{first, second, third}));
    QCOMPARE(done.finished, (QList<quint64>{first, second, third}));
    QCOMPARE(queue.pending(), 0);

    const QList<Captured> clips = speaker.clips();
    QStringList heard;
    for (const Captured& c : clips) {
        heard << identify(c, recordings);
    }
    QCOMPARE(heard, names(CallSpeech::pieces(kA123)) + names(CallSpeech::pieces(kB7)) +
                        names(CallSpeech::pieces(recall)));
    verifyNoOverlap(clips);
    // Each clip held the device as long as its sound lasts, though the device takes the
    // samples faster than real time.
    double sound = 0;
    for (const Captured& c : clips) {
        sound += 1000.0 * c.data.size() / c.rate;
    }
    QVERIFY2(elapsed.elapsed() >= sound,
             qPrintable(QStringLiteral("%1 ms for %2 ms").arg(elapsed.elapsed()).arg(sound)));
}

void VoiceQueueTest::modes_data() {
    QTest::addColumn<VoiceMode>("mode");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("on") << VoiceMode::On
                        << names(CallSpeech::pieces(kA123)) + names(CallSpeech::pieces(kB7));
    QTest::newRow("chime only") << VoiceMode::ChimeOnly << QStringList{"chime", "chime"};
    QTest::newRow("off") << VoiceMode::Off << QStringList{};
}

void VoiceQueueTest::modes() {
    QFETCH(VoiceMode, mode);
    QFETCH(QStringList, heard);
    Speaker speaker;
    Recordings recordings;
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    queue.setMode(mode);
    queue.announce(kA123);
    queue.announce(kB7);
    QVERIFY(done.waitFor(2));
    QStringList played;
    for (const Captured& c : speaker.clips()) {
        played << identify(c, recordings);
    }
    QCOMPARE(played, heard);
}

void VoiceQueueTest::volume_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("applied");
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("50") << 50 << 50;
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("0: silence") << 0 << 0;
    QTest::newRow("above 100") << 250 << 100;
    QTest::newRow("below 0") << -5 << 0;
}

void VoiceQueueTest::volume() {
    QFETCH(int, set);
    QFETCH(int, applied);
    Speaker speaker;
    Recordings recordings;
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    queue.setVolume(set);
    QCOMPARE(queue.volume(), applied);
    queue.announce(kB7);
    QVERIFY(done.waitFor(1));
    QStringList played;
    for (const Captured& c : speaker.clips()) {
        played << identify(c, recordings, applied);
    }
    if (applied == 0) {
        // Every fragment is silence of its own length; the order is still kept.
        QCOMPARE(played.size(), CallSpeech::pieces(kB7).size());
        for (const Captured& c : speaker.clips()) {
            QVERIFY(std::all_of(c.data.begin(), c.data.end(), [](short v) { return v == 0; }));
        }
    } else {
        QCOMPARE(played, names(CallSpeech::pieces(kB7)));
    }
}

// An office removed "dua"; the tenant's name has no fragment: both are spoken by the library,
// exactly as it speaks them, and at the volume set.
void VoiceQueueTest::missingFragmentAndNameAreSynthesised() {
    Speaker speaker;
    Recordings recordings;
    recordings.remove(Fragment::Dua);
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    queue.setVolume(60);
    queue.announce({"", 2, "1", "Dinas Kependudukan", false});
    QVERIFY(done.waitFor(1));
    const QList<Captured> clips = speaker.clips();
    QCOMPARE(clips.size(), 7);  // chime, nomor antrian, dua, silakan ke, loket, satu, the name

    const auto dua = Synthesizer::speak(QStringLiteral("2"), Synthesizer::Markup::Phonemes);
    const auto name = Synthesizer::speak(QStringLiteral("Dinas Kependudukan"));
    QVERIFY(dua && name);
    // espeak-ng's output varies by a few samples from one call to the next: the clips are
    // told by the voice's rate, their length, and the peak that shaping and volume give.
    for (const auto& [clip, speech] : {std::pair{clips[2], *dua}, std::pair{clips[6], *name}}) {
        QCOMPARE(clip.rate, speech.rate);
        QCOMPARE(clip.channels, 1);
        const auto spoken = static_cast<double>(speech.samples.size());
        QVERIFY2(
            std::abs(clip.data.size() - spoken) < 0.05 * spoken,
            qPrintable(
                QStringLiteral("%1 samples played, %2 spoken").arg(clip.data.size()).arg(spoken)));
        const short peak =
            *std::max_element(clip.data.begin(), clip.data.end(),
                              [](short a, short b) { return std::abs(a) < std::abs(b); });
        QVERIFY2(std::abs(std::abs(peak) - 0.7079 * 32767 * 0.6) < 3,
                 qPrintable(QString::number(peak)));
    }
    QCOMPARE(identify(clips[1], recordings, 60), QStringLiteral("nomor-antrian"));
    QCOMPARE(identify(clips[5], recordings, 60), QStringLiteral("satu"));
}

// The device hangs on the fourth clip of a call: it is given up after its length plus two
// seconds, the rest of the call and the next call play in order, and nothing plays twice.
void VoiceQueueTest::hangingClipIsCut() {
    Speaker speaker;
    Recordings recordings;
    // A long "seratus" makes the cut easy to tell from the clip's own end.
    QList<short> long1s(16000);
    for (qsizetype k = 0; k < long1s.size(); ++k) {
        long1s[k] = static_cast<short>(k % 40 < 20 ? 9000 : -9000);
    }
    QVERIFY(recordings.write(Fragment::Seratus, long1s));
    speaker.hangOn(3);  // chime, nomor antrian, huruf a, [seratus]
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    QElapsedTimer elapsed;
    elapsed.start();
    queue.announce(kA123);
    queue.announce(kB7);
    QVERIFY(done.waitFor(2, 30000));
    QCOMPARE(done.cut, QStringList{"1 seratus"});

    // The hanging clip's script ends six seconds after it began.
    QVERIFY(QTest::qWaitFor([&] { return speaker.clips().size() == 11 + 7; }, 15000));
    const QList<Captured> clips = speaker.clips();
    QStringList heard;
    for (const Captured& c : clips) {
        heard << identify(c, recordings);
    }
    QStringList expected = names(CallSpeech::pieces(kA123)) + names(CallSpeech::pieces(kB7));
    expected[3] = QStringLiteral("?");  // the hanging clip kept only its first bytes
    QCOMPARE(heard, expected);
    // The next clip opened a second (the clip) plus two (the slack) after the hanging one.
    const double gap = (clips[4].start - clips[3].start) / 1e9;
    QVERIFY2(gap > 2.8 && gap < 4.5, qPrintable(QString::number(gap)));
    verifyNoOverlap(clips.mid(4));
    QVERIFY2(clips[3].end - clips[3].start > 5'000'000'000, "the clip did hang");
}

// A display that closes mid-call waits for the clip that plays, not for the calls queued.
void VoiceQueueTest::closingDropsWhatIsQueued() {
    Speaker speaker;
    Recordings recordings;
    QList<short> halfSecond(8000, 5000);
    QVERIFY(recordings.write(Fragment::Chime, halfSecond));
    QElapsedTimer elapsed;
    {
        VoiceQueue queue(recordings.dir());
        for (int i = 0; i < 5; ++i) {
            queue.announce(kA123);
        }
        QTest::qWait(100);
        elapsed.start();
    }
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
    QTest::qWait(300);
    const QList<Captured> clips = speaker.clips();
    QCOMPARE(clips.size(), 1);
    QCOMPARE(identify(clips[0], recordings), QStringLiteral("chime"));
}

// The fragments the build renders are the ones played: a call heard with the display's folder.
void VoiceQueueTest::builtFragmentsPlay() {
    Speaker speaker;
    VoiceQueue queue(QStringLiteral(LAYAR_AUDIO_DIR));
    Finished done(queue);
    const CallSpeech::Call call{"A", 12, "5", "", false};
    queue.announce(call);
    QVERIFY(done.waitFor(1));
    const QList<Captured> clips = speaker.clips();
    const QList<Piece> pieces = CallSpeech::pieces(call);
    QCOMPARE(clips.size(), pieces.size());
    for (qsizetype i = 0; i < clips.size(); ++i) {
        SF_INFO info{};
        const QString path = fragmentPath(QStringLiteral(LAYAR_AUDIO_DIR), *pieces[i].fragment);
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY(file != nullptr);
        QList<short> expected(info.frames);
        sf_readf_short(file, expected.data(), info.frames);
        sf_close(file);
        QCOMPARE(clips[i].rate, 16000);
        QVERIFY2(sameSound(clips[i].data, expected), qPrintable(pieces[i].describe()));
    }
}

QTEST_GUILESS_MAIN(VoiceQueueTest)
#include "tst_voicequeue.moc"
