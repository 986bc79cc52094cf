// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sndfile.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "voice/CallSpeech.h"
#include "voice/Fragments.h"

// The hall voice as the speaker receives it: what a test hears through ALSA's default device,
// and recordings of its own to tell every fragment apart. Used by the voice's tests and by
// the display's, which hear the whole program.
namespace VoiceCapture {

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
    sleep "$(cat "$dir/hang-$n")"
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

    // The n-th clip from now on (0 first) hangs for the seconds given.
    void hangOn(int n, int seconds = 6) {
        QFile f(m_dir.filePath(QStringLiteral("hang-%1").arg(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(seconds));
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
inline bool sameSound(const QList<short>& played, const QList<short>& expected, int volume = 100) {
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
inline QString identify(const Captured& c, const Recordings& r, int volume = 100) {
    for (const FragmentSpec& f : fragmentTable()) {
        if (c.rate == 16000 && sameSound(c.data, r.samples(f.fragment), volume)) {
            return QString::fromLatin1(f.name);
        }
    }
    return QStringLiteral("?");
}

inline QStringList names(const QList<Piece>& pieces) {
    QStringList out;
    for (const Piece& p : pieces) {
        out << p.describe();
    }
    return out;
}

// Every clip began after the one before had closed.
inline void verifyNoOverlap(const QList<Captured>& clips) {
    for (qsizetype i = 1; i < clips.size(); ++i) {
        QVERIFY2(clips[i].start >= clips[i - 1].end,
                 qPrintable(QStringLiteral("clip %1 opened %2 ms before clip %3 closed")
                                .arg(i)
                                .arg((clips[i - 1].end - clips[i].start) / 1000000.0)
                                .arg(i - 1)));
    }
}

}  // namespace VoiceCapture
