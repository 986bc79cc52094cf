// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket's bytes read back by the stand-in's decoder: what a printer would print, at
// which size, where the QR code and the cut are, and that no text becomes a command.
#include <QtTest>

#include "EscPosDecoder.h"
#include "TicketPicture.h"
#include "platform/language/IndonesianDate.h"
#include "printer/EscPos.h"
#include "printer/PrinterError.h"
#include "printer/PrinterStatus.h"
#include "printer/TicketLayout.h"

// Checks the ticket layout by rendering a ticket to bytes and decoding these again, so that the
// expectations are about printed lines, sizes, QR data and the cut instead of raw commands. Sample
// data goes through TicketLayout, then EscPosDecoder, and for the picture test on through
// drawTicket. Wrapping, the Indonesian date and the reading of status bytes are tested directly,
// without a ticket. The tests share no state: each builds its own ticket, and most take their
// cases from a data function.
Q_DECLARE_METATYPE(Paper)
Q_DECLARE_METATYPE(PrinterState)

namespace {

// The values are chosen to show formatting: number 16 must come out as "016", the seconds must
// vanish from 14:05:31, and the 39-character tenant name fits the 48 columns of 80 mm paper but
// not the 32 of 58 mm.
TicketPrint sampleTicket() {
    TicketPrint t;
    t.office = QStringLiteral("KANTOR PELAYANAN TERPADU");
    t.ticket.tenantName = QStringLiteral("Dinas Kependudukan dan Pencatatan Sipil");
    t.ticket.letter = QStringLiteral("A");
    t.ticket.number = 16;
    t.ticket.issuedAt = QDateTime(QDate(2026, 12, 17), QTime(14, 5, 31));
    t.ticket.waitingBefore = 5;
    t.qrPayload = "https://antrian.example/t/A016";
    return t;
}

int columnsOf(Paper paper) {
    return TicketLayout(paper).columns();
}

// The only ticket in the bytes; fails the test when there is not exactly one.
PrintedTicket onlyTicket(const QByteArray& bytes) {
    // qFatal ends the whole test program, not just the current row. QCOMPARE cannot be used here,
    // because on failure it returns without a value and this function has to return a ticket.
    const QList<PrintedTicket> tickets = EscPosDecoder::decode(bytes);
    if (tickets.size() != 1) {
        qFatal("expected one ticket, decoded %d", static_cast<int>(tickets.size()));
    }
    return tickets.first();
}

}  // namespace

// Qt Test runs a slot named like a test plus `_data` first, then calls the test once for each row
// that it added. The column names given there must match the QFETCH variable names in the test.
class TstTicketLayout : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void withoutQr();
    void qrPayloadLimit();
    void hostileText_data();
    void hostileText();
    void wrapNeverExceedsWidth();
    void indonesianDate_data();
    void indonesianDate();
    void statusAnswers_data();
    void statusAnswers();
    void picture_data();
    void picture();
};

// The date has 23 characters and the time 5, so the gap that pushes the time to the right edge is
// 32 - 28 = 4 spaces on 58 mm and 48 - 28 = 20 on 80 mm. On 58 mm the tenant name breaks after
// "dan": those 22 characters plus a space and "Pencatatan" would make 33, one too many.
void TstTicketLayout::layout_data() {
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("58 mm") << Paper::Mm58
                           << QStringList{QStringLiteral("KANTOR PELAYANAN TERPADU"),
                                          QStringLiteral("Dinas Kependudukan dan"),
                                          QStringLiteral("Pencatatan Sipil"),
                                          QString(32, QLatin1Char('-')),
                                          QStringLiteral("NOMOR ANTRIAN"),
                                          QStringLiteral("A 016"),
                                          QString(32, QLatin1Char('-')),
                                          QStringLiteral("Kamis, 17 Desember 2026    14:05"),
                                          QStringLiteral("5 orang menunggu sebelum Anda"),
                                          QStringLiteral("Simpan tiket ini. Terima kasih.")};
    QTest::newRow("80 mm") << Paper::Mm80
                           << QStringList{QStringLiteral("KANTOR PELAYANAN TERPADU"),
                                          QStringLiteral("Dinas Kependudukan dan Pencatatan Sipil"),
                                          QString(48, QLatin1Char('-')),
                                          QStringLiteral("NOMOR ANTRIAN"),
                                          QStringLiteral("A 016"),
                                          QString(48, QLatin1Char('-')),
                                          QStringLiteral("Kamis, 17 Desember 2026") +
                                              QString(20, QLatin1Char(' ')) +
                                              QStringLiteral("14:05"),
                                          QStringLiteral("5 orang menunggu sebelum Anda"),
                                          QStringLiteral("Simpan tiket ini. Terima kasih.")};
}

void TstTicketLayout::layout() {
    QFETCH(Paper, paper);
    QFETCH(QStringList, texts);
    const PrintedTicket ticket = onlyTicket(TicketLayout(paper).render(sampleTicket()));

    QVERIFY(ticket.initialised);
    QVERIFY(ticket.cut);
    QCOMPARE(ticket.unknown, QStringList());
    QCOMPARE(ticket.texts(), texts);

    // Finds a line by its exact text. The comparison of all texts above has already ended the test
    // on a mismatch, so the lines asked for below exist and the default-built fallback does not
    // take part in the checks.
    const auto line = [&](const QString& text) {
        for (const PrintedLine& l : ticket.lines()) {
            if (QString::fromLatin1(l.text) == text) {
                return l;
            }
        }
        return PrintedLine{};
    };
    const PrintedLine office = line(QStringLiteral("KANTOR PELAYANAN TERPADU"));
    QVERIFY(office.emphasized);
    QCOMPARE(office.align, 1);
    QCOMPARE(office.width, 1);
    const PrintedLine number = line(QStringLiteral("A 016"));
    // Five characters at four times the width take 20 columns, which fits the 32 of the narrow
    // paper.
    QCOMPARE(number.width, 4);
    QCOMPARE(number.height, 4);
    QVERIFY(number.emphasized);
    QCOMPARE(number.align, 1);
    // Everything after the number is back at normal size and weight.
    const PrintedLine waiting = line(QStringLiteral("5 orang menunggu sebelum Anda"));
    QCOMPARE(waiting.width, 1);
    QCOMPARE(waiting.height, 1);
    QVERIFY(!waiting.emphasized);
    QCOMPARE(waiting.align, 0);

    const QList<PrintedQr> qr = ticket.qrCodes();
    QCOMPARE(qr.size(), 1);
    QCOMPARE(qr.first().data, QByteArray("https://antrian.example/t/A016"));
    QCOMPARE(qr.first().model, 50);
    // 49 is the level that the picture code draws as M.
    QCOMPARE(qr.first().level, 49);
    QCOMPARE(qr.first().align, 1);
    QVERIFY(qr.first().moduleSize >= 3);
    // The QR code comes after the waiting line and before the closing text.
    QCOMPARE(ticket.blocks.last().kind, PrintedBlock::Kind::Line);
    // A QR code or closing line that is not found stays at -1 and fails the order check at the
    // end. The waiting line is known to be there from the comparison of the texts.
    int qrAt = -1;
    int waitingAt = -1;
    int closingAt = -1;
    for (int i = 0; i < ticket.blocks.size(); ++i) {
        const PrintedBlock& b = ticket.blocks[i];
        if (b.kind == PrintedBlock::Kind::Qr) {
            qrAt = i;
        } else if (b.line.text == "5 orang menunggu sebelum Anda") {
            waitingAt = i;
        } else if (b.line.text == "Simpan tiket ini. Terima kasih.") {
            closingAt = i;
        }
    }
    QVERIFY(waitingAt < qrAt && qrAt < closingAt);
}

void TstTicketLayout::withoutQr() {
    TicketPrint t = sampleTicket();
    // An empty payload must leave out the QR block altogether, while a count of 0 still prints its
    // line.
    t.qrPayload.clear();
    t.ticket.waitingBefore = 0;
    const PrintedTicket ticket = onlyTicket(TicketLayout(Paper::Mm80).render(t));
    QVERIFY(ticket.qrCodes().isEmpty());
    QVERIFY(ticket.texts().contains(QStringLiteral("0 orang menunggu sebelum Anda")));
    QVERIFY(ticket.cut);
}

void TstTicketLayout::qrPayloadLimit() {
    TicketPrint t = sampleTicket();
    // Exactly at the limit the payload must pass unshortened; one byte more is tried further down.
    t.qrPayload = QByteArray(TicketLayout::maxQrBytes, 'x');
    QCOMPARE(onlyTicket(TicketLayout(Paper::Mm58).render(t)).qrCodes().first().data, t.qrPayload);
    // A payload holding command bytes stays data: its length is sent before it.
    t.qrPayload = QByteArray(
        "\x1D"
        "V\x00\x10\x04\x01\x1B@",
        8);
    // The length 8 is passed explicitly because the third byte is NUL, where a plain C string
    // would end and drop the rest.
    const PrintedTicket ticket = onlyTicket(TicketLayout(Paper::Mm58).render(t));
    QCOMPARE(ticket.qrCodes().first().data, t.qrPayload);
    QCOMPARE(ticket.unknown, QStringList());

    // One byte over the limit must throw, and the message must give the actual size, 251 bytes.
    // QFAIL is reached only if render() returns normally.
    t.qrPayload = QByteArray(TicketLayout::maxQrBytes + 1, 'x');
    try {
        TicketLayout(Paper::Mm58).render(t);
        QFAIL("a payload over the limit was laid out");
    } catch (const PrinterError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("251 bytes")), qPrintable(e.message()));
    }
}

// The rows fix the replacement rules. A run of control characters becomes one space, as in "p",
// three control bytes, "q", which prints as "p q". Accented letters lose their accent, typographic
// punctuation turns into its ASCII form, and what has no ASCII form becomes a question mark.
// Literals are split after some hex escapes because a following letter such as "d" or "C" would
// otherwise be read as another hex digit.
void TstTicketLayout::hostileText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");  // what must appear on the ticket
    QTest::newRow("ESC @ and ESC d") << QStringLiteral(
                                            "A\x1B@B\x1B"
                                            "d\x09"
                                            "C")
                                     << QStringLiteral("A @B d C");
    QTest::newRow("GS V cut and GS !")
        << QStringLiteral("x\x1DV\x01y\x1D!\x77z") << QStringLiteral("x V y !wz");
    QTest::newRow("DLE EOT") << QStringLiteral("p\x10\x04\x01q") << QStringLiteral("p q");
    // The count of 8 code units keeps the text going past the NUL in its middle.
    QTest::newRow("NUL") << QString::fromUtf16(u"nul\u0000byte", 8) << QStringLiteral("nul byte");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree\fend")
                                 << QStringLiteral("one two three end");
    QTest::newRow("DEL and C1") << QStringLiteral(
                                       "a\x7F"
                                       "b\u0085c\u009B"
                                       "d")
                                << QStringLiteral("a b c d");
    QTest::newRow("accents") << QStringLiteral("Caf\u00e9 \u00c0 la cr\u00e8me")
                             << QStringLiteral("Cafe A la creme");
    QTest::newRow("typographic punctuation")
        << QStringLiteral("\u201CTerima kasih\u201D \u2013 Kantor\u2019s \u2026")
        << QStringLiteral("\"Terima kasih\" - Kantor's ...");
    QTest::newRow("emoji") << QStringLiteral("Antri \U0001F600 \U0001F44D\U0001F3FD ok")
                           << QStringLiteral("Antri ? ?? ok");
    QTest::newRow("other scripts")
        << QStringLiteral("\u4E2D\u6587 \u0627\u0644") << QStringLiteral("?? ??");
    // With no space to break at, 130 characters have to be cut to fit either paper. The expected
    // 20 are fewer than a full line, so one piece holds them at both widths.
    QTest::newRow("long word") << QString(130, QLatin1Char('W')) << QString(20, QLatin1Char('W'));
    QTest::newRow("long sentence")
        << QStringLiteral("kata ").repeated(60) << QStringLiteral("kata kata kata");
}

void TstTicketLayout::hostileText() {
    QFETCH(QString, text);
    QFETCH(QString, printed);
    // The text goes into every string field set here, while the QR payload stays as in the sample,
    // so exactly one QR code is still expected.
    TicketPrint t = sampleTicket();
    t.office = text;
    t.ticket.tenantName = text;
    t.heading = text;
    t.ticket.letter = text;
    // The waiting text needs its own %1, which stands for the number of people waiting.
    t.waitingText = text + QStringLiteral(" %1");
    t.closing = text;
    for (const Paper paper : {Paper::Mm58, Paper::Mm80}) {
        const QByteArray bytes = TicketLayout(paper).render(t);
        // Decoded here instead of through onlyTicket(), so that a wrong count fails this row and
        // lets the others run.
        const QList<PrintedTicket> tickets = EscPosDecoder::decode(bytes);
        QCOMPARE(tickets.size(), 1);
        const PrintedTicket& ticket = tickets.first();
        QVERIFY(ticket.initialised);
        QVERIFY(ticket.cut);
        QCOMPARE(ticket.unknown, QStringList());
        QCOMPARE(ticket.qrCodes().size(), 1);
        // The cut must be the very last thing sent. The length 4 is explicit because the command
        // ends in a NUL byte.
        QVERIFY(
            bytes.endsWith(QByteArray("\x1D"
                                      "V\x42\x00",
                                      4)));
        int withText = 0;
        for (const PrintedLine& line : ticket.lines()) {
            // A magnified character takes `width` columns: at width 4, eight characters already
            // fill the 32 columns of 58 mm paper.
            QVERIFY2(line.text.size() * line.width <= columnsOf(paper), line.text.constData());
            for (const char c : line.text) {
                // Where char is signed, bytes from 0x80 up are negative and fail the lower bound;
                // where it is unsigned, they fail the upper one.
                QVERIFY2(c >= 0x20 && c <= 0x7E, line.text.toHex().constData());
            }
            // One line containing the expected text is enough, since wrapping may split it in the
            // larger sizes.
            withText += QString::fromLatin1(line.text).contains(printed) ? 1 : 0;
        }
        QVERIFY2(withText > 0, qPrintable(ticket.texts().join(QLatin1Char('|'))));
    }
}

// Tries widths from 1, where each character gets its own line, to 48. The hyphenated last word has
// 40 characters, so it must be cut at every width below that, and the double space after "Dinas"
// must not produce an empty line.
void TstTicketLayout::wrapNeverExceedsWidth() {
    const QByteArray text =
        "Dinas  Kependudukan dan Pencatatan Sipil Kabupaten Contoh "
        "Raya Selatan Sekali-Panjang-Sekali-Tanpa-Spasi-Apapun";
    for (int width = 1; width <= 48; ++width) {
        const QList<QByteArray> lines = TicketLayout::wrap(text, width);
        QByteArray joined;
        for (const QByteArray& line : lines) {
            QVERIFY(!line.isEmpty() && line.size() <= width);
            // Wrapping may drop spaces at a break, so both sides are compared without them. The
            // line is copied first because replace() changes the array it is called on.
            joined += QByteArray(line).replace(" ", "");
        }
        // Nothing but spaces is lost.
        QCOMPARE(joined, QByteArray(text).replace(' ', ""));
    }
    // Text of nothing but spaces gives no lines at all, not one blank line.
    QVERIFY(TicketLayout::wrap("   ", 10).isEmpty());
}

// Covers each weekday once; a single-digit day is printed without a leading zero.
void TstTicketLayout::indonesianDate_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("Thursday") << QDate(2026, 12, 17) << QStringLiteral("Kamis, 17 Desember 2026");
    QTest::newRow("Sunday") << QDate(2026, 2, 1) << QStringLiteral("Minggu, 1 Februari 2026");
    QTest::newRow("Monday") << QDate(2026, 6, 15) << QStringLiteral("Senin, 15 Juni 2026");
    QTest::newRow("Friday") << QDate(2027, 1, 1) << QStringLiteral("Jumat, 1 Januari 2027");
    QTest::newRow("Saturday") << QDate(2026, 8, 1) << QStringLiteral("Sabtu, 1 Agustus 2026");
    QTest::newRow("Tuesday") << QDate(2026, 3, 31) << QStringLiteral("Selasa, 31 Maret 2026");
    QTest::newRow("Wednesday") << QDate(2026, 5, 20) << QStringLiteral("Rabu, 20 Mei 2026");
}

void TstTicketLayout::indonesianDate() {
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(IndonesianDate::longDate(date), text);
    // Seconds are cut off, not rounded: 09:07:59 stays 09:07. Unlike the day, the hour keeps its
    // leading zero.
    QCOMPARE(IndonesianDate::shortTime(QTime(9, 7, 59)), QStringLiteral("09:07"));
}

// A valid answer has bits 1 and 4 set and bits 0 and 7 clear, which is 0x12 with nothing to
// report. Conditions are added to that: 0x1A is 0x12 + 0x08, 0x72 is 0x12 + 0x60. The meaning
// depends on the position: 0x16 as first answer is still ready, but as second it means an open
// cover.
void TstTicketLayout::statusAnswers_data() {
    QTest::addColumn<QList<int>>("answers");  // DLE EOT 1..4; -1 for none
    QTest::addColumn<PrinterState>("state");
    QTest::newRow("ready") << QList<int>{0x12, 0x12, 0x12, 0x12} << PrinterState::Ready;
    QTest::newRow("only DLE EOT 1") << QList<int>{0x16, -1, -1, -1} << PrinterState::Ready;
    QTest::newRow("near end") << QList<int>{0x12, 0x12, 0x12, 0x1E} << PrinterState::PaperNearEnd;
    QTest::newRow("paper end, still on line")
        << QList<int>{0x12, 0x12, 0x12, 0x72} << PrinterState::PaperOut;
    // The fourth answer is missing, so paper out has to be found from the second, 0x32 = 0x12 +
    // 0x20, and must win over the plain off-line bit of the first.
    QTest::newRow("stopped by paper end")
        << QList<int>{0x1A, 0x32, 0x12, -1} << PrinterState::PaperOut;
    QTest::newRow("cover open") << QList<int>{0x1A, 0x16, 0x12, 0x12} << PrinterState::CoverOpen;
    QTest::newRow("off line") << QList<int>{0x1A, 0x12, 0x12, 0x12} << PrinterState::Offline;
    QTest::newRow("cutter error") << QList<int>{0x12, 0x12, 0x1A, 0x12} << PrinterState::Offline;
    QTest::newRow("error bit of DLE EOT 2")
        << QList<int>{0x12, 0x52, 0x12, 0x12} << PrinterState::Offline;
    QTest::newRow("silent") << QList<int>{-1, -1, -1, -1} << PrinterState::NoAnswer;
    // An invalid first answer counts as no answer, even though three valid ones follow.
    QTest::newRow("not a status byte")
        << QList<int>{0x00, 0x12, 0x12, 0x12} << PrinterState::NoAnswer;
    QTest::newRow("malformed later answers are ignored")
        << QList<int>{0x12, 0xFF, 0x80, 0x61} << PrinterState::Ready;
}

void TstTicketLayout::statusAnswers() {
    QFETCH(QList<int>, answers);
    QFETCH(PrinterState, state);
    // Turns -1 into an empty optional, the form in which StatusAnswers takes a missing reply.
    const auto at = [&](int i) {
        return answers[i] < 0 ? std::nullopt : std::optional<uint8_t>(answers[i]);
    };
    const StatusAnswers parsed{at(0), at(1), at(2), at(3)};
    QCOMPARE(stateName(parsed.state()), stateName(state));
}

// The widths are the columns times the 12-dot cell: 32 * 12 = 384 and 48 * 12 = 576.
void TstTicketLayout::picture_data() {
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<int>("dots");
    QTest::newRow("58 mm") << Paper::Mm58 << 384;
    QTest::newRow("80 mm") << Paper::Mm80 << 576;
}

// The picture has the paper's width, a text line per row at its size and a real QR code;
// DESK_TICKET_PICTURES=DIR keeps the pictures (the README shows one).
void TstTicketLayout::picture() {
    QFETCH(Paper, paper);
    QFETCH(int, dots);
    const PrintedTicket ticket = onlyTicket(TicketLayout(paper).render(sampleTicket()));
    const QImage image = drawTicket(ticket, dots);
    QCOMPARE(image.width(), dots);
    // Ten text rows, three blank ones, four more for the number, the QR code and margins.
    QVERIFY(image.height() > 17 * 24);

    // Rows with ink: the rules, the number (four rows high) and the QR code are dark.
    const auto inkIn = [&](int top, int height) {
        int ink = 0;
        for (int y = top; y < top + height && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return ink;
    };
    // Follows the drawing's own steps down the paper. The 16 and 24 repeat the margin and cell
    // height of TicketPicture.cpp, which are private to that file, and must change along with
    // them.
    int top = 16;
    int numberTop = -1;
    int qrTop = -1;
    for (const PrintedBlock& b : ticket.blocks) {
        if (b.kind == PrintedBlock::Kind::Qr) {
            qrTop = top;
            break;
        }
        if (b.line.text == "A 016") {
            numberTop = top;
        }
        top += 24 * b.line.height;
    }
    QVERIFY(numberTop > 0 && qrTop > numberTop);
    // The 96 dots are the number's four cell heights. They must hold more than twice the ink of
    // the 24-dot band that starts 48 dots higher.
    QVERIFY(inkIn(numberTop, 96) > 20 * inkIn(numberTop - 48, 24) / 10);
    // A QR code is about half dark modules.
    const int qrInk = inkIn(qrTop, 100);
    QVERIFY2(qrInk > 1000, QByteArray::number(qrInk).constData());

    const QString keep = qEnvironmentVariable("DESK_TICKET_PICTURES");
    // The folder must already exist: save() does not create it, and its failure fails the test.
    if (!keep.isEmpty()) {
        QVERIFY(image.save(QDir(keep).filePath(
            QStringLiteral("ticket-%1mm.png").arg(paper == Paper::Mm58 ? 58 : 80))));
    }
}

// QTEST_MAIN creates the application object before the tests run, which the fonts in picture()
// depend on.
QTEST_MAIN(TstTicketLayout)
#include "tst_ticketlayout.moc"
