// SPDX-License-Identifier: GPL-3.0-or-later
#include <sndfile.h>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "VoiceCapture.h"
#include "voice/Synthesizer.h"
#include "voice/VoiceQueue.h"

namespace {

using namespace VoiceCapture;

// Waits until the queue has finished the ids, as its signals arrive on this thread.
class Finished : public QObject {
public:
    explicit Finished(VoiceQueue& queue) {
        connect(&queue, &VoiceQueue::started, this, [this](quint64 id) { started << id; });
        connect(&queue, &VoiceQueue::finished, this, [this](quint64 id) { finished << id; });
        connect(&queue, &VoiceQueue::pieceCut, this, [this](quint64 id, const QString& piece) {
            cut << QStringLiteral("%1 %2").arg(id).arg(piece);
        });
        connect(&queue, &VoiceQueue::notSpoken, this, [this](quint64 id, VoiceQueue::Skip why) {
            skipped << std::pair{id, why};
        });
        connect(&queue, &VoiceQueue::working, this, [this](bool w) { working << w; });
        connect(&queue, &VoiceQueue::refused, this, [this](const QString& p) { refused << p; });
    }
    bool waitFor(qsizetype count, int ms = 20000) {
        return QTest::qWaitFor([&] { return finished.size() >= count; }, ms);
    }
    QList<quint64> started;
    QList<quint64> finished;
    QStringList cut;
    QList<std::pair<quint64, VoiceQueue::Skip>> skipped;
    QList<bool> working;
    QStringList refused;
};

QStringList heardIn(const QList<Captured>& clips, const Recordings& recordings) {
    QStringList heard;
    for (const Captured& c : clips) {
        heard << identify(c, recordings);
    }
    return heard;
}

// The threads of this process now.
int threadCount() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

// A chime long enough that calls given while it plays wait behind it.
QList<short> longChime() {
    QList<short> s(8000);
    for (qsizetype k = 0; k < s.size(); ++k) {
        s[k] = static_cast<short>(k % 50 < 25 ? 4000 : -4000);
    }
    return s;
}

const CallSpeech::Call kA123{"A", 123, "12", "", false};
const CallSpeech::Call kB7{"B", 7, "3", "", false};

}  // namespace

class VoiceQueueTest : public QObject {
    Q_OBJECT
private slots:
    void aQuietHallHearsEachCallInFull();
    void aBurstIsShortWithOneChimeAndTheNewestPerCounter();
    void aCallTooOldWhenItsTurnComesIsNotHeard();
    void aBacklogGivesWayToTheNewerCalls();
    void refusedRecordingsFallBackToTheShippedOnes_data();
    void refusedRecordingsFallBackToTheShippedOnes();
    void modes_data();
    void modes();
    void volume_data();
    void volume();
    void missingFragmentAndNameAreSynthesised();
    void officeRecordingsComeFirst();
    void hangingClipIsCut();
    void aDeviceThatHangsHoldsOneThread();
    void closingDropsWhatIsQueued();
    void builtFragmentsPlay();
};

// Calls that come one after the other, each with nothing waiting: announce() returns at
// once, each call is said in full, in order, and no clip starts before the last one closed.
void VoiceQueueTest::aQuietHallHearsEachCallInFull() {
    Speaker speaker;
    Recordings recordings;
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    const CallSpeech::Call recall{"A", 123, "12", "", true};
    QElapsedTimer elapsed;
    elapsed.start();
    const quint64 first = queue.announce(kA123);
    QVERIFY2(elapsed.elapsed() < 50, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(queue.pending(), 1);
    QVERIFY(done.waitFor(1));
    const quint64 second = queue.announce(kB7);
    QVERIFY(done.waitFor(2));
    // A recall of a call already said is said again, in full.
    const quint64 third = queue.announce(recall);
    QVERIFY(done.waitFor(3));
    QCOMPARE(done.started, (QList<quint64>{first, second, third}));
    QCOMPARE(done.finished, (QList<quint64>{first, second, third}));
    QCOMPARE(queue.pending(), 0);
    QVERIFY(done.skipped.isEmpty());

    const QList<Captured> clips = speaker.clips();
    QCOMPARE(heardIn(clips, recordings), names(CallSpeech::pieces(kA123)) +
                                             names(CallSpeech::pieces(kB7)) +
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

// While one call plays, four more come: loket 3, loket 5, loket 3 again (a newer ticket) and a
// recall of loket 5's ticket. Loket 3's first call gives way to its newer one, the recall adds
// nothing, and the two that are left are said short, in order, with one chime for both; the
// next call, with nothing waiting, is said in full again.
void VoiceQueueTest::aBurstIsShortWithOneChimeAndTheNewestPerCounter() {
    Speaker speaker;
    Recordings recordings;
    QVERIFY(recordings.write(Fragment::Chime, longChime()));
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    const CallSpeech::Call first{"A", 1, "1", "", false};
    const CallSpeech::Call loket3{"A", 2, "3", "", false};
    const CallSpeech::Call loket5{"B", 40, "5", "Samsat", false};
    const CallSpeech::Call loket3Newer{"A", 3, "3", "", false};
    const CallSpeech::Call loket5Recall{"B", 40, "5", "Samsat", true};
    const CallSpeech::Call later{"C", 9, "2", "", false};

    const quint64 firstId = queue.announce(first);
    QVERIFY(QTest::qWaitFor([&] { return !done.started.isEmpty(); }, 5000));
    const quint64 loket3Id = queue.announce(loket3);
    const quint64 loket5Id = queue.announce(loket5);
    const quint64 newerId = queue.announce(loket3Newer);
    const quint64 recallId = queue.announce(loket5Recall);
    QCOMPARE(queue.pending(), 3);
    QVERIFY(done.waitFor(3));
    QCOMPARE(done.started, (QList<quint64>{firstId, loket5Id, newerId}));
    QCOMPARE(done.skipped,
             (QList<std::pair<quint64, VoiceQueue::Skip>>{{loket3Id, VoiceQueue::Skip::Replaced},
                                                          {recallId, VoiceQueue::Skip::Repeated}}));
    const quint64 laterId = queue.announce(later);
    QVERIFY(done.waitFor(4));
    QCOMPARE(done.finished.last(), laterId);

    const QList<Captured> clips = speaker.clips();
    const QStringList expected =
        names(CallSpeech::pieces(first)) + names(CallSpeech::shortPieces(loket5, true)) +
        names(CallSpeech::shortPieces(loket3Newer, false)) + names(CallSpeech::pieces(later));
    QStringList heard = heardIn(clips, recordings);
    // The tenant's name has no recording: it is synthesised.
    for (QString& h : heard) {
        h = h == u"?" ? QStringLiteral("\"Samsat\"") : h;
    }
    QCOMPARE(heard, expected);
    QCOMPARE(names(CallSpeech::shortPieces(loket5, true)),
             (QStringList{"chime", "huruf-b", "empat", "puluh", "loket", "lima", "\"Samsat\""}));
    verifyNoOverlap(clips);
}

// A call that cannot begin within the age limit of its making is not said: one that waits
// behind a longer call, and one handed over already older than the limit.
void VoiceQueueTest::aCallTooOldWhenItsTurnComesIsNotHeard() {
    Speaker speaker;
    Recordings recordings;
    QVERIFY(recordings.write(Fragment::Chime, longChime()));
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    queue.setAgeLimit(std::chrono::milliseconds(400));
    queue.announce(kA123);
    QVERIFY(QTest::qWaitFor([&] { return !done.started.isEmpty(); }, 5000));
    const quint64 behind = queue.announce(kB7);
    QVERIFY(done.waitFor(1));
    QVERIFY(QTest::qWaitFor([&] { return !done.skipped.isEmpty(); }, 5000));
    const quint64 old = queue.announce(kB7, std::chrono::milliseconds(500));
    const quint64 young = queue.announce({"C", 5, "4", "", false}, std::chrono::milliseconds(100));
    QVERIFY(done.waitFor(2));
    QCOMPARE(done.skipped,
             (QList<std::pair<quint64, VoiceQueue::Skip>>{{behind, VoiceQueue::Skip::TooLate},
                                                          {old, VoiceQueue::Skip::TooLate}}));
    QCOMPARE(done.finished.last(), young);
    QCOMPARE(
        heardIn(speaker.clips(), recordings),
        names(CallSpeech::pieces(kA123)) + names(CallSpeech::pieces({"C", 5, "4", "", false})));
}

// While one call plays, a call already past half its limit (but within it) waits with two
// new ones behind it, which could not all begin within half the limit: the old one gives way
// and the two new ones are said, short. Alone, an old call within its limit is still said.
void VoiceQueueTest::aBacklogGivesWayToTheNewerCalls() {
    Speaker speaker;
    Recordings recordings;
    VoiceQueue queue(recordings.dir());
    Finished done(queue);
    queue.setAgeLimit(std::chrono::seconds(20));
    queue.announce(kA123);
    QVERIFY(QTest::qWaitFor([&] { return !done.started.isEmpty(); }, 5000));
    const CallSpeech::Call fresh1{"C", 5, "4", "", false};
    const CallSpeech::Call fresh2{"C", 6, "7", "", false};
    const QList<quint64> ids =
        queue.announce({{kB7, std::chrono::seconds(12)}, {fresh1, {}}, {fresh2, {}}});
    QVERIFY(done.waitFor(3));
    QCOMPARE(done.skipped,
             (QList<std::pair<quint64, VoiceQueue::Skip>>{{ids.at(0), VoiceQueue::Skip::Behind}}));
    QCOMPARE(done.finished.mid(1), ids.mid(1));

    const quint64 alone = queue.announce(kB7, std::chrono::seconds(12));
    QVERIFY(done.waitFor(4));
    QCOMPARE(done.finished.last(), alone);
    QCOMPARE(heardIn(speaker.clips(), recordings),
             names(CallSpeech::pieces(kA123)) + names(CallSpeech::shortPieces(fresh1, true)) +
                 names(CallSpeech::shortPieces(fresh2, false)) + names(CallSpeech::pieces(kB7)));
}

// An office chime that would block or is not a WAV file of a reasonable size is refused
// without waiting, named once, and the shipped chime plays; the queue goes on.
void VoiceQueueTest::refusedRecordingsFallBackToTheShippedOnes_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a WAV of 5 MiB") << "large";
}

void VoiceQueueTest::refusedRecordingsFallBackToTheShippedOnes() {
    QFETCH(QString, kind);
    Speaker speaker;
    Recordings shipped;
    QTemporaryDir office;
    const QString chime = fragmentPath(office.path(), Fragment::Chime);
    if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(chime).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(chime));
    } else {
        QFile big(chime);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("RIFF\xff\xff\xff\xffWAVE");
        big.write(QByteArray(5 << 20, '\0'));
    }
    VoiceQueue queue(shipped.dir(), office.path());
    Finished done(queue);
    queue.announce(kB7);
    QVERIFY(done.waitFor(1, 10000));
    queue.announce(kA123);
    QVERIFY(done.waitFor(2, 10000));
    QCOMPARE(heardIn(speaker.clips(), shipped),
             names(CallSpeech::pieces(kB7)) + names(CallSpeech::pieces(kA123)));
    QCOMPARE(done.refused, QStringList{chime});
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
    QVERIFY(done.waitFor(1));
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

// The office recorded "nomor antrian" again and left an unreadable "satu" beside it, in a
// folder of its own: its recording plays; the shipped fragments play for every other piece,
// "satu" included.
void VoiceQueueTest::officeRecordingsComeFirst() {
    Speaker speaker;
    Recordings shipped;
    Recordings office;
    QList<short> own(1500);
    for (qsizetype k = 0; k < own.size(); ++k) {
        own[k] = static_cast<short>(k % 30 < 15 ? 7000 : -7000);
    }
    for (const FragmentSpec& f : fragmentTable()) {
        office.remove(f.fragment);
    }
    QVERIFY(office.write(Fragment::NomorAntrian, own));
    QFile unreadable(fragmentPath(office.dir(), Fragment::Satu));
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    unreadable.write("RIFF, but not a sound");
    unreadable.close();

    VoiceQueue queue(shipped.dir(), office.dir());
    Finished done(queue);
    queue.announce({"B", 7, "1", "", false});
    QVERIFY(done.waitFor(1));
    const QList<Captured> clips = speaker.clips();
    QStringList heard;
    for (const Captured& c : clips) {
        heard << (sameSound(c.data, own) ? QStringLiteral("office") : identify(c, shipped));
    }
    QCOMPARE(heard, (QStringList{QStringLiteral("chime"), QStringLiteral("office"),
                                 QStringLiteral("huruf-b"), QStringLiteral("tujuh"),
                                 QStringLiteral("silakan-ke"), QStringLiteral("loket"),
                                 QStringLiteral("satu")}));
}

// The device hangs on the fourth clip of a call: it is given up after its length plus two
// seconds, the rest of that call is dropped, and the voice counts as not working. The next
// call waits until the hung clip has ended, then plays whole, and the voice works again.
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
    queue.announce(kA123);
    QVERIFY(QTest::qWaitFor([&] { return !done.started.isEmpty(); }, 5000));
    queue.announce(kB7);
    QVERIFY(done.waitFor(2, 30000));
    QCOMPARE(done.cut, QStringList{"1 seratus"});
    QCOMPARE(done.working, (QList<bool>{false, true}));

    const QList<Captured> clips = speaker.clips();
    QStringList expected =
        names(CallSpeech::pieces(kA123)).mid(0, 4) + names(CallSpeech::pieces(kB7));
    expected[3] = QStringLiteral("?");  // the hanging clip kept only its first bytes
    QCOMPARE(heardIn(clips, recordings), expected);
    QVERIFY2(clips[3].end - clips[3].start > 5'000'000'000, "the clip did hang");
    // No clip was started while the hung one held the device.
    verifyNoOverlap(clips);
}

// A device that does not come back for long: one thread hangs on it, none is added for the
// calls that keep coming, which age out unheard; once the device answers, the voice plays.
void VoiceQueueTest::aDeviceThatHangsHoldsOneThread() {
    Speaker speaker;
    Recordings recordings;
    speaker.hangOn(0, 14);
    VoiceQueue queue(recordings.dir());
    queue.setAgeLimit(std::chrono::seconds(2));
    Finished done(queue);
    const int before = threadCount();
    for (int i = 0; i < 10; ++i) {
        queue.announce({"A", i + 1, QString::number(i % 4 + 1), "", false});
        QTest::qWait(1000);
        QVERIFY2(
            threadCount() <= before + 1,
            qPrintable(QStringLiteral("%1 threads, %2 before").arg(threadCount()).arg(before)));
    }
    QCOMPARE(done.working, QList<bool>{false});
    QCOMPARE(done.cut.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return done.skipped.size() == 9; }, 5000));
    // The hung clip ends after 14 s; the next call is heard after the pause.
    QVERIFY(QTest::qWaitFor([&] { return speaker.clips().size() == 1; }, 10000));
    queue.announce(kB7);
    QVERIFY(QTest::qWaitFor([&] { return done.working.size() == 2; }, 15000));
    QVERIFY(done.waitFor(2, 15000));
    QCOMPARE(heardIn(speaker.clips().mid(1), recordings), names(CallSpeech::pieces(kB7)));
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
