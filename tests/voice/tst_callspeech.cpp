// SPDX-License-Identifier: GPL-3.0-or-later
#include <sndfile.h>

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "voice/CallSpeech.h"
#include "voice/NumberWords.h"

namespace {

// Tests how a ticket call becomes speech: numbers into words, letters and counters into pieces,
// and pieces into the sound files of the build. Numbers are checked twice, against a list written
// by hand and by reading each one's words back with parse(), which shares no code with the writer.
// Calls are compared through the description of each piece, so that expected values are plain
// strings. The sound files are decoded and measured for format, length and loudness.
QString spoken(int n) {
    const auto words = NumberWords::words(n);
    return words ? NumberWords::text(*words) : QStringLiteral("<none>");
}

// Reads the words back to a number, independently of the code that wrote them. Returns -1
// for anything that is not well-formed Indonesian for 1..9999: each group (thousands,
// hundreds, tens, units; 10-19 fill tens and units) must be of a lower order than the one
// before it, and "satu" never multiplies.
int parse(const QStringList& words) {
    static const QHash<QString, int> units{{"satu", 1},  {"dua", 2},     {"tiga", 3},
                                           {"empat", 4}, {"lima", 5},    {"enam", 6},
                                           {"tujuh", 7}, {"delapan", 8}, {"sembilan", 9}};
    static const QHash<QString, int> alone{
        {"sepuluh", 10}, {"sebelas", 11}, {"seratus", 100}, {"seribu", 1000}};
    // The -1 of "belas" is only a marker and is never multiplied: that word adds ten and has a
    // branch of its own below.
    static const QHash<QString, int> multipliers{
        {"belas", -1}, {"puluh", 10}, {"ratus", 100}, {"ribu", 1000}};
    int total = 0;
    // Larger than any order below, so the first group always passes. "seribu seratus sebelas"
    // gives the orders 1000, 100 and 1, which fall each time, and the total 1111.
    int lastOrder = 100000;  // each group must be of a smaller order than the one before
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        int value = 0;
        int order = 0;
        if (alone.contains(w)) {
            value = alone[w];
            // sepuluh and sebelas fill the tens and the units: nothing may follow them.
            order = value < 100 ? 1 : value;
        } else if (units.contains(w)) {
            const int unit = units[w];
            if (i + 1 < words.size() && multipliers.contains(words[i + 1])) {
                // Takes the multiplier together with its digit, so the loop goes on with the word
                // after it.
                const QString& m = words[++i];
                if (m == QLatin1String("belas")) {
                    // "dua belas" is 10 + 2. Like sepuluh it fills tens and units, so its order is
                    // 1 and nothing can follow.
                    value = 10 + unit;
                    order = 1;
                } else {
                    value = unit * multipliers[m];
                    // The multiplier is also the order: "dua puluh satu" is 20 with order 10, then
                    // 1 with order 1, together 21.
                    order = multipliers[m];
                }
                if (unit == 1) {
                    return -1;  // "satu puluh", "satu ratus": the se- form is the rule
                }
            } else {
                value = unit;
                order = 1;
            }
        } else {
            // Also catches "nol" and a multiplier with no digit before it, such as a bare "ribu".
            return -1;
        }
        // Refuses a repeated or rising group: in "dua puluh tiga puluh" both have order 10.
        if (order >= lastOrder) {
            return -1;
        }
        lastOrder = order;
        total += value;
    }
    return words.isEmpty() ? -1 : total;
}

// The samples of all channels are interleaved in data. A rate of 0 means that the file could not
// be opened.
struct Sound {
    int rate = 0;
    int channels = 0;
    QList<short> data;
};

Sound readSound(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    Sound s{info.samplerate, info.channels, {}};
    s.data.resize(info.frames * info.channels);
    // The count in the header sizes the buffer, and the count really read then trims it.
    // libsndfile counts frames here, one sample per channel each, hence the multiplication.
    s.data.resize(sf_readf_short(file, s.data.data(), info.frames) * info.channels);
    sf_close(file);
    return s;
}

// Turns pieces into strings, so that a failed comparison can show them as text.
QStringList described(const QList<CallSpeech::Piece>& pieces) {
    QStringList out;
    for (const auto& p : pieces) {
        out << p.describe();
    }
    return out;
}

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds; the
// other slots run once.
class CallSpeechTest : public QObject {
    Q_OBJECT
private slots:
    void handCheckedNumbers_data();
    void handCheckedNumbers();
    void everyNumberFollowsTheRules();
    void outsideTheRange();
    void letters();
    void callPieces_data();
    void callPieces();
    void fragmentTable();
    void builtFragments();
};

void CallSpeechTest::handCheckedNumbers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("words");
    // The cases lie around the places where the wording changes: 10 to 12, 19 to 21, 99 to 101,
    // and the same tens after a hundred or a thousand. Zero is here because parse() does not
    // accept it.
    const QList<std::pair<int, const char*>> cases{
        {0, "nol"},
        {1, "satu"},
        {7, "tujuh"},
        {9, "sembilan"},
        {10, "sepuluh"},
        {11, "sebelas"},
        {12, "dua belas"},
        {15, "lima belas"},
        {19, "sembilan belas"},
        {20, "dua puluh"},
        {21, "dua puluh satu"},
        {47, "empat puluh tujuh"},
        {99, "sembilan puluh sembilan"},
        {100, "seratus"},
        {101, "seratus satu"},
        {110, "seratus sepuluh"},
        {111, "seratus sebelas"},
        {119, "seratus sembilan belas"},
        {123, "seratus dua puluh tiga"},
        {200, "dua ratus"},
        {305, "tiga ratus lima"},
        {512, "lima ratus dua belas"},
        {999, "sembilan ratus sembilan puluh sembilan"},
        {1000, "seribu"},
        {1001, "seribu satu"},
        {1010, "seribu sepuluh"},
        {1011, "seribu sebelas"},
        {1019, "seribu sembilan belas"},
        {1100, "seribu seratus"},
        {1111, "seribu seratus sebelas"},
        {1200, "seribu dua ratus"},
        {2000, "dua ribu"},
        {2001, "dua ribu satu"},
        {2500, "dua ribu lima ratus"},
        {3016, "tiga ribu enam belas"},
        {4100, "empat ribu seratus"},
        {7070, "tujuh ribu tujuh puluh"},
        {8888, "delapan ribu delapan ratus delapan puluh delapan"},
        {9999, "sembilan ribu sembilan ratus sembilan puluh sembilan"},
    };
    for (const auto& [n, w] : cases) {
        QTest::newRow(qPrintable(QString::number(n))) << n << QString::fromLatin1(w);
    }
}

void CallSpeechTest::handCheckedNumbers() {
    QFETCH(int, number);
    QFETCH(QString, words);
    QCOMPARE(spoken(number), words);
}

void CallSpeechTest::everyNumberFollowsTheRules() {
    for (int n = 1; n <= 9999; ++n) {
        const QString text = spoken(n);
        const QStringList words = text.split(QLatin1Char(' '));
        // QFAIL returns from the lambda only, so the remaining checks and numbers still run after
        // a failure.
        const auto fail = [&](const char* why) {
            QFAIL(qPrintable(QStringLiteral("%1 \"%2\": %3").arg(n).arg(text, why)));
        };
        if (parse(words) != n) {
            fail("does not read back as the number");
        }
        // parse() refuses these forms too; this check gives the exact reason in the message.
        if (text.contains(QRegularExpression(QStringLiteral("\\bsatu (belas|puluh|ratus|ribu)")))) {
            fail("satu before a multiplier, where the se- form belongs");
        }
        if (words.contains(QLatin1String("nol"))) {
            fail("nol inside a number");
        }
        // Each "se-" word exactly where its digit is one.
        const int digits[] = {n / 1000, n / 100 % 10, n % 100};
        // Each != compares two truths, so a word that is missing fails just like one too many. For
        // 1111 the parts are 1, 1 and 11: seribu, seratus and sebelas must be there, and sepuluh
        // must not.
        if (words.contains(QLatin1String("seribu")) != (digits[0] == 1) ||
            words.contains(QLatin1String("seratus")) != (digits[1] == 1) ||
            words.contains(QLatin1String("sepuluh")) != (digits[2] == 10) ||
            words.contains(QLatin1String("sebelas")) != (digits[2] == 11)) {
            fail("a se- form where it does not belong, or missing");
        }
        // belas only for 12..19, puluh only for 20..99 of the last two digits.
        if (words.contains(QLatin1String("belas")) != (digits[2] >= 12 && digits[2] <= 19) ||
            words.contains(QLatin1String("puluh")) != (digits[2] >= 20)) {
            fail("belas or puluh for the wrong tens");
        }
    }
}

void CallSpeechTest::outsideTheRange() {
    // 10000 is the first number past the range. The smallest int has no positive counterpart, so
    // code that simply negated it would overflow.
    for (const int n : {-1, 10000, 12345, std::numeric_limits<int>::min()}) {
        QVERIFY2(!NumberWords::words(n), qPrintable(QString::number(n)));
    }
}

void CallSpeechTest::letters() {
    const QStringList names{"a",  "be", "ce", "de", "e",  "ef",  "ge", "ha", "i",
                            "je", "ka", "el", "em", "en", "o",   "pe", "ki", "er",
                            "es", "te", "u",  "fe", "we", "eks", "ye", "zet"};
    // The names are in alphabetical order, so i picks both the letter and its name: 0 is A and a,
    // 25 is Z and z.
    for (int i = 0; i < 26; ++i) {
        for (const QChar c : {QChar(u'A' + i), QChar(u'a' + i)}) {
            const auto f = NumberWords::letter(c);
            // Must come before the next line, which dereferences the result; a failure here leaves
            // the function.
            QVERIFY2(f, qPrintable(QString(c)));
            QCOMPARE(QString::fromLatin1(fragmentSpec(*f).words), names[i]);
        }
    }
    // Dotless i and long s have capitals I and S, and are still no letter of a ticket.
    for (const QChar c : {QChar(u'0'), QChar(u' '), QChar(u'-'), QChar(u'\u0131'), QChar(u'\u017f'),
                          QChar(u'\u00c9')}) {
        // Reports the code in hexadecimal, since some of these characters are hard to tell apart
        // in print.
        QVERIFY2(!NumberWords::letter(c), qPrintable(QString::number(c.unicode(), 16)));
    }
}

void CallSpeechTest::callPieces_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("loket");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("recall");
    QTest::addColumn<QStringList>("pieces");
    // Most rows share these two parts; what differs is the letter and number between them and the
    // counter after them.
    const QStringList start{"chime", "nomor-antrian"};
    const QStringList toLoket{"silakan-ke", "loket"};
    // The basic shape: 123 becomes "seratus dua puluh tiga" with one piece a word, and the counter
    // 12 is spoken as a number as well.
    QTest::newRow("A 123 to counter 12")
        << "A" << 123 << "12"
        << "" << false
        << start + QStringList{"huruf-a", "seratus", "dua", "puluh", "tiga"} + toLoket +
               QStringList{"dua", "belas"};
    QTest::newRow("no letter") << "" << 7 << "1"
                               << "" << false
                               << start + QStringList{"tujuh"} + toLoket + QStringList{"satu"};
    // Spaces around the letter and the counter are dropped, and the case of the letter does not
    // matter.
    QTest::newRow("lower-case letter, spaces")
        << " b " << 45 << " 3 "
        << "" << false
        << start + QStringList{"huruf-b", "empat", "puluh", "lima"} + toLoket + QStringList{"tiga"};
    // The extra piece comes between the chime and the usual opening, so the shared start cannot be
    // used here. 9999 is the largest counter spoken in number words.
    QTest::newRow("recall") << "Z" << 1000 << "9999"
                            << "" << true
                            << QStringList{"chime", "panggilan-ulang", "nomor-antrian", "huruf-z",
                                           "seribu"} +
                                   toLoket + QStringList{"sembilan", "ribu",  "sembilan", "ratus",
                                                         "sembilan", "puluh", "sembilan"};
    // Leading zeros are not spoken, as "007" is read as the number 7. Ticket number 0 has a word
    // of its own.
    QTest::newRow("counter with leading zeros")
        << "C" << 0 << "007"
        << "" << false << start + QStringList{"huruf-c", "nol"} + toLoket + QStringList{"tujuh"};
    // Quotes in the expected values mark text passed on as it is, unlike the bare names of
    // fragments. The spoken name is trimmed and follows the counter.
    QTest::newRow("counter as text, spoken name")
        << "D" << 16 << "Informasi"
        << " Dukcapil " << false
        << start + QStringList{"huruf-d", "enam", "belas"} + toLoket +
               QStringList{"\"Informasi\"", "\"Dukcapil\""};
    // One character that is no digit makes the whole counter text: "3A" is not split into "tiga"
    // and a letter.
    QTest::newRow("counter of digits and letters")
        << "" << 2 << "3A"
        << "" << false << start + QStringList{"dua"} + toLoket + QStringList{"\"3A\""};
    // What has no fragment is not dropped: the letter, the number and the counter each become
    // text.
    QTest::newRow("beyond 9999 and a letter that is no letter")
        << "Ä" << 10000 << "12345"
        << "" << false
        << start + QStringList{"\"Ä\"", "\"10000\""} + toLoket + QStringList{"\"12345\""};
    // A blank counter adds nothing, but the words that lead up to it remain.
    QTest::newRow("no counter") << "A" << 1 << " "
                                << "" << false << start + QStringList{"huruf-a", "satu"} + toLoket;
}

void CallSpeechTest::callPieces() {
    QFETCH(QString, letter);
    QFETCH(int, number);
    QFETCH(QString, loket);
    QFETCH(QString, name);
    QFETCH(bool, recall);
    QFETCH(QStringList, pieces);
    const CallSpeech::Call call{letter, number, loket, name, recall};
    QCOMPARE(described(CallSpeech::pieces(call)), pieces);
    QCOMPARE(described(CallSpeech::chimeOnly()), QStringList{"chime"});
}

void CallSpeechTest::fragmentTable() {
    QSet<QString> names;
    // Names serve as file names, so they are limited to lower-case words joined by single hyphens:
    // "huruf-a" passes, "huruf--a" does not.
    const QRegularExpression safe(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
    // The leading :: is needed because the test slot of the same name hides the free function.
    for (const FragmentSpec& f : ::fragmentTable()) {
        const QString name = QString::fromLatin1(f.name);
        QVERIFY2(safe.match(name).hasMatch(), f.name);
        QVERIFY2(!names.contains(name), f.name);
        names.insert(name);
        // Compares addresses: the lookup must return this very entry, so two entries for one
        // fragment could not both pass.
        QCOMPARE(&fragmentSpec(f.fragment), &f);
        QCOMPARE(fragmentPath(QStringLiteral("/x/audio"), f.fragment),
                 QStringLiteral("/x/audio/%1.wav").arg(name));
    }
}

// The build rendered every fragment of the table, in the desk's sound format, with sound in it.
void CallSpeechTest::builtFragments() {
    for (const FragmentSpec& f : ::fragmentTable()) {
        const Sound s = readSound(fragmentPath(QStringLiteral(LAYAR_AUDIO_DIR), f.fragment));
        // Also stops at a file that could not be read, whose rate is 0, before the division below.
        QVERIFY2(s.rate == 16000 && s.channels == 1, f.name);
        const double seconds = static_cast<double>(s.data.size()) / s.rate;
        // With one channel, samples equal frames: 16000 of them last one second, so the limits are
        // 3200 and 40000 samples.
        QVERIFY2(seconds > 0.2 && seconds < 2.5,
                 qPrintable(QStringLiteral("%1: %2 s").arg(f.name).arg(seconds)));
        int peak = 0;
        for (const short v : s.data) {
            // Widened to int first, because the magnitude of -32768 does not fit in a short.
            peak = std::max(peak, std::abs(int{v}));
        }
        // Normalised: speech to -3 dBFS, the chime to -6 dBFS.
        QVERIFY2(peak > 14000 && peak < 24000,
                 qPrintable(QStringLiteral("%1: peak %2").arg(f.name).arg(peak)));
    }
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(CallSpeechTest)
#include "tst_callspeech.moc"
