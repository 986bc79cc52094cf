// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "platform/widgets/LedDisplay.h"
#include "platform/widgets/LedLamp.h"

namespace {

// Also the colour a sign lights its dots in by default: several tests read back kGreen without
// ever setting an on colour.
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kOff(0, 51, 0);

QImage grab(QWidget& w) {
    // Dropping the alpha channel lets pixels compare equal to the opaque colour constants. Image
    // and widget coordinates agree only at a device pixel ratio of 1, which the pixel sizes in the
    // tests take for granted.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Only exact matches count, so the dimmer rim pixels of a round dot are left out. Points come row
// by row and from left to right, and pitchOf relies on that order.
QList<QPoint> pixelsOf(const QImage& image, const QColor& color) {
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                found.append({x, y});
            }
        }
    }
    return found;
}

// The smallest rectangle around the points, or a null one for an empty list. Its right() and
// bottom() are the last pixels inside it, not one past them.
QRect boundsOf(const QList<QPoint>& points) {
    QRect r;
    for (const QPoint& p : points) {
        r |= QRect(p, QSize(1, 1));
    }
    return r;
}

// The distance between neighbouring dots, from the unlit dots of the top row.
int pitchOf(const QImage& image) {
    // The first two unlit dots of the top row have to be real neighbours. A lit dot between them
    // would double the result, and fewer than two dots give 0.
    const QList<QPoint> unlit = pixelsOf(image, kOff);
    const int top = boundsOf(unlit).top();
    QList<int> xs;
    for (const QPoint& p : unlit) {
        if (p.y() == top) {
            xs.append(p.x());
        }
    }
    return xs.size() < 2 ? 0 : xs[1] - xs[0];
}

// The lit dots read back as rows of '#' and '.', from the first lit row and column.
QStringList litMatrix(const QImage& image, const QColor& on) {
    const QList<QPoint> lit = pixelsOf(image, on);
    const QRect box = boundsOf(lit);
    const int pitch = pitchOf(image);
    // Without this check a sign that shows no unlit dots would lead to a division by zero below.
    if (lit.isEmpty() || pitch == 0) {
        return {};
    }
    // The box runs from the first dot's pixel to the last dot's, so it holds one pitch less than
    // the number of dots. At a pitch of 3, seven rows span 6 * 3 + 1 = 19 pixels, and 19 / 3 + 1
    // gives 7 again.
    QStringList rows(box.height() / pitch + 1, QString(box.width() / pitch + 1, QLatin1Char('.')));
    for (const QPoint& p : lit) {
        // Integer division puts pixels of the same dot into one cell. Blank rows and columns
        // around the text are lost, so equal results mean equal shapes, not equal places.
        rows[(p.y() - box.top()) / pitch][(p.x() - box.left()) / pitch] = QLatin1Char('#');
    }
    return rows;
}

// True when the pixel is black, or a dot colour over black, as at the rim of a round dot.
bool isShadeOf(const QColor& pixel, const QColor& color) {
    // The colour must not be black, as its strongest channel is the divisor. Against (0, 51, 0), a
    // pixel of (0, 25, 0) has level 0.49 and passes, while (0, 0, 25) fails because its green
    // should then be about 25.
    const int peak = std::max({color.red(), color.green(), color.blue()});
    const double level =
        static_cast<double>(std::max({pixel.red(), pixel.green(), pixel.blue()})) / peak;
    // The tolerance of 2 absorbs rounding in the blended rim, and the limit on the level rejects
    // pixels brighter than the colour itself.
    return std::abs(pixel.red() - color.red() * level) <= 2 &&
           std::abs(pixel.green() - color.green() * level) <= 2 &&
           std::abs(pixel.blue() - color.blue() * level) <= 2 && level <= 1.0;
}

// Counts paint events and still draws the sign. A grab renders through paintEvent too, so it
// raises the count as well.
class CountingDisplay : public LedDisplay {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        LedDisplay::paintEvent(event);
    }
};

}  // namespace

// Qt Test runs each private slot as a test, except those ending in _data. Such a slot fills the
// table for the test of the same name, which then runs once per row and fetches its values by
// column name.
class LedDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void emptySignShowsUnlitDotsOnBlack();
    void captionLightsItsDots_data();
    void captionLightsItsDots();
    void onColour_data();
    void onColour();
    void litAreaIsCentred_data();
    void litAreaIsCentred();
    void longCaptionIsCutNotWrapped();
    void everyAsciiCharacterHasItsOwnGlyph();
    void otherCharacters();
    void changesRepaint();
    void sameValuesRepaintNothing();
    void lampOnAndOff();
};

void LedDisplayTest::emptySignShowsUnlitDotsOnBlack() {
    LedDisplay sign;
    sign.resize(588, 30);
    QCOMPARE(sign.segmentOffColor(), kOff);
    const QImage image = grab(sign);
    QVERIFY(pixelsOf(image, sign.segmentOnColor()).isEmpty());

    // Unlit dots over the whole sign, about 3 px apart.
    const QList<QPoint> unlit = pixelsOf(image, kOff);
    const QRect box = boundsOf(unlit);
    QCOMPARE(pitchOf(image), 3);
    // The last column of the sign is 587, so both ends may leave at most 4 pixels without a dot.
    // The next check asks the same of the top and bottom.
    QVERIFY2(box.left() <= 4 && box.right() >= 583, qPrintable(QString::number(box.right())));
    QVERIFY2(box.top() <= 4 && box.bottom() >= 25, qPrintable(QString::number(box.bottom())));
    QVERIFY2(unlit.size() >= 190 * 7, qPrintable(QString::number(unlit.size())));

    // Everything else is black, or the dimmer rim of a dot: the sign is black between dots.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QVERIFY2(isShadeOf(pixel, kOff), qPrintable(pixel.name()));
            // 51 / 8 is 6 in integers, so a pixel counts as dark up to a green of 6.
            dark += pixel.green() <= kOff.green() / 8 ? 1 : 0;
        }
    }
    QVERIFY2(dark > image.width() * image.height() / 3, qPrintable(QString::number(dark)));
}

void LedDisplayTest::captionLightsItsDots_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("dots");
    QTest::newRow("H") << QStringLiteral("H") << QStringList{"#...#", "#...#", "#...#", "#####",
                                                             "#...#", "#...#", "#...#"};
    // One dark column between characters; lower-case letters sit on the same base line.
    QTest::newRow("Ab") << QStringLiteral("Ab")
                        << QStringList{".###..#....", "#...#.#....", "#...#.#.##.", "#####.##..#",
                                       "#...#.#...#", "#...#.#...#", "#...#.####."};
    QTest::newRow("1:") << QStringLiteral("1:")
                        << QStringList{".#......", "##....##", ".#....##", ".#......",
                                       ".#....##", ".#....##", "###....."};
    // The blank rows above the bar are trimmed, so this row checks its shape but not its height on
    // the sign.
    QTest::newRow("-") << QStringLiteral("-") << QStringList{"#####"};
    QTest::newRow("!.") << QStringLiteral("!.")
                        << QStringList{"#......", "#......", "#......", "#......",
                                       "#......", ".....##", "#....##"};
}

void LedDisplayTest::captionLightsItsDots() {
    QFETCH(QString, caption);
    QFETCH(QStringList, dots);
    LedDisplay sign;
    sign.resize(588, 30);
    sign.setCaption(caption);
    const QImage image = grab(sign);
    QCOMPARE(litMatrix(image, kGreen), dots);
}

void LedDisplayTest::onColour_data() {
    QTest::addColumn<QColor>("on");
    QTest::addColumn<QColor>("other");
    QTest::newRow("green") << kGreen << kRed;
    QTest::newRow("red") << kRed << kGreen;
}

void LedDisplayTest::onColour() {
    QFETCH(QColor, on);
    QFETCH(QColor, other);
    LedDisplay sign;
    sign.resize(588, 30);
    sign.setSegmentOnColor(on);
    sign.setCaption(QStringLiteral("H"));
    const QImage image = grab(sign);
    // An H has six rows of two dots and one of five, 6 * 2 + 5 = 17, and each dot has a single
    // pixel in the full colour.
    QCOMPARE(pixelsOf(image, on).size(), 17);
    QVERIFY(pixelsOf(image, other).isEmpty());
    // The unlit dots keep their colour around the lit ones.
    QVERIFY(pixelsOf(image, kOff).size() > 1500);

    sign.setSegmentOffColor(QColor(40, 40, 40));
    // The sign has already been drawn once, so this also shows that a later colour change reaches
    // every unlit dot.
    QVERIFY(pixelsOf(grab(sign), kOff).isEmpty());
    QVERIFY(pixelsOf(grab(sign), QColor(40, 40, 40)).size() > 1500);
}

void LedDisplayTest::litAreaIsCentred_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::newRow("one character") << QStringLiteral("H") << QSize(588, 30);
    QTest::newRow("two characters") << QStringLiteral("HH") << QSize(588, 30);
    QTest::newRow("desk caption") << QStringLiteral("Loket 1: B-123") << QSize(588, 30);
    QTest::newRow("narrower sign") << QStringLiteral("LOKET") << QSize(301, 30);
    QTest::newRow("taller sign") << QStringLiteral("HH") << QSize(400, 61);
    // A 2 px pitch, where a dot reaches into the next cell.
    QTest::newRow("low sign") << QStringLiteral("HH") << QSize(400, 28);
}

void LedDisplayTest::litAreaIsCentred() {
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    LedDisplay sign;
    sign.resize(size);
    sign.setCaption(caption);
    const QImage image = grab(sign);
    // The captions light the first and the last column of their outer characters.
    const QRectF lit = QRectF(boundsOf(pixelsOf(image, kGreen)));
    // A sign without lit dots would give a null rectangle, whose centre says nothing about the
    // layout.
    QVERIFY(!lit.isEmpty());
    // Floating-point rectangles keep the half pixels that QRect::center() rounds away. One pixel
    // of slack allows for dots on whole pixels, yet is less than half a 3 px pitch, so text that
    // is half a dot off still fails.
    const QPointF offset = lit.center() - QRectF(sign.rect()).center();
    QVERIFY2(std::abs(offset.x()) <= 1.0 && std::abs(offset.y()) <= 1.0,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void LedDisplayTest::longCaptionIsCutNotWrapped() {
    LedDisplay sign;
    sign.resize(588, 30);
    // At six columns a character, less the last gap, this needs 60 * 6 - 1 = 359 columns, while
    // 588 pixels at a pitch of 3 hold about 196.
    sign.setCaption(QString(60, QLatin1Char('H')));
    const QImage image = grab(sign);
    const QRect lit = boundsOf(pixelsOf(image, kGreen));
    // Still seven rows of dots; the text fills the sign from its left end to its right end.
    QCOMPARE(lit.height(), 6 * 3 + 1);
    QVERIFY2(lit.left() < 3, qPrintable(QString::number(lit.left())));
    QVERIFY2(lit.right() > 584, qPrintable(QString::number(lit.right())));
    // The top row opens with a complete H and its gap, so the left end of the sign does not cut
    // through a character.
    QCOMPARE(litMatrix(image, kGreen).first().left(12), QStringLiteral("#...#.#...#."));
}

void LedDisplayTest::everyAsciiCharacterHasItsOwnGlyph() {
    LedDisplay sign;
    sign.resize(60, 30);
    QMap<QStringList, QChar> seen;
    // The space is left out because it lights no dots and would fail the check for an empty
    // matrix.
    for (char16_t c = u'!'; c <= u'~'; ++c) {
        sign.setCaption(QString(QChar(c)));
        // Place the glyph within its 5x7 box: the top of the box is the top of 'H'.
        const QImage image = grab(sign);
        const QStringList dots = litMatrix(image, kGreen);
        const QRect lit = boundsOf(pixelsOf(image, kGreen));
        // litMatrix drops the position, so two glyphs of the same shape at different heights would
        // look alike. The corner of the lit area tells them apart, and it is comparable because
        // the sign keeps one size throughout.
        const QString key = QStringLiteral("%1,%2").arg(lit.left()).arg(lit.top());
        QVERIFY2(!dots.isEmpty(), qPrintable(QString(QChar(c))));
        QVERIFY2(dots.size() <= 7 && dots.first().size() <= 5, qPrintable(QString(QChar(c))));
        const QStringList placed = QStringList(dots) << key;
        QVERIFY2(!seen.contains(placed),
                 qPrintable(
                     QStringLiteral("'%1' looks like '%2'").arg(QChar(c)).arg(seen.value(placed))));
        seen.insert(placed, QChar(c));
    }
}

void LedDisplayTest::otherCharacters() {
    LedDisplay sign;
    sign.resize(200, 30);
    // All captions go through the same sign, so each result also depends on the previous caption
    // being fully replaced.
    const auto dotsOf = [&](const QString& caption) {
        sign.setCaption(caption);
        return litMatrix(grab(sign), kGreen);
    };
    // Accented letters show the glyph of their base letter, a character such as the euro sign
    // shows a question mark, and a tab takes the same room as a space.
    QCOMPARE(dotsOf(QStringLiteral("É")), dotsOf(QStringLiteral("E")));
    QCOMPARE(dotsOf(QStringLiteral("ñ")), dotsOf(QStringLiteral("n")));
    QCOMPARE(dotsOf(QStringLiteral("€")), dotsOf(QStringLiteral("?")));
    QCOMPARE(dotsOf(QStringLiteral("A\tB")), dotsOf(QStringLiteral("A B")));
}

void LedDisplayTest::changesRepaint() {
    CountingDisplay sign;
    sign.resize(588, 30);
    sign.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sign));
    // Each entry sets one property to a value it does not have yet, since setting an equal value
    // is expected to repaint nothing.
    const std::function<void()> changes[] = {
        [&] { sign.setCaption(QStringLiteral("A-001")); },
        [&] { sign.setSegmentOnColor(kRed); },
        [&] { sign.setSegmentOffColor(QColor(20, 20, 20)); },
    };
    for (const auto& change : changes) {
        // Waiting here lets the first paint after show() arrive before the counter is cleared, so
        // it cannot be mistaken for the effect of the change. In later rounds the count is already
        // above zero.
        QTRY_VERIFY(sign.paints > 0);
        sign.paints = 0;
        change();
        QTRY_VERIFY(sign.paints > 0);
    }
}

void LedDisplayTest::sameValuesRepaintNothing() {
    CountingDisplay sign;
    sign.resize(588, 30);
    sign.setCaption(QStringLiteral("Antrian siap dipanggil!"));
    sign.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sign));
    QTRY_VERIFY(sign.paints > 0);
    // This grab paints the sign as well, so the counter may only be cleared after it.
    const QImage first = grab(sign);

    // What a check sets on every poll while the queue stands still.
    sign.paints = 0;
    sign.setCaption(QStringLiteral("Antrian siap dipanggil!"));
    sign.setSegmentOnColor(sign.segmentOnColor());
    sign.setSegmentOffColor(sign.segmentOffColor());
    // A repaint asked for with update() arrives as a posted event, so the queue has to be worked
    // off before a count of zero means anything.
    QCoreApplication::processEvents();
    QCOMPARE(sign.paints, 0);

    // A change and its undoing draw the sign anew each time, never a stale picture.
    sign.setCaption(QStringLiteral("Antrian tidak tersedia!"));
    sign.setSegmentOnColor(kRed);
    QVERIFY(grab(sign) != first);
    sign.setCaption(QStringLiteral("Antrian siap dipanggil!"));
    sign.setSegmentOnColor(QColor(0, 255, 0));
    // Caption and colour are back at their first values, so the picture must match the first one
    // pixel for pixel.
    QCOMPARE(grab(sign), first);
}

void LedDisplayTest::lampOnAndOff() {
    LedLamp lamp;
    QVERIFY(!lamp.status());
    // The lamp has not been resized, so this checks the size it gives itself.
    QVERIFY(lamp.width() <= 24 && lamp.height() <= 24);
    const QPoint middle = lamp.rect().center();
    const QColor off = grab(lamp).pixelColor(middle);
    lamp.setStatus(true);
    QVERIFY(lamp.status());
    const QColor on = grab(lamp).pixelColor(middle);
    // The middle must gain more than 80 steps of green, so a barely visible change does not pass
    // as lit.
    QVERIFY2(on.green() > off.green() + 80, qPrintable(on.name() + QLatin1Char(' ') + off.name()));
    QCOMPARE(on.red(), 0);
    lamp.setStatus(false);
    QCOMPARE(grab(lamp).pixelColor(middle), off);
}

QTEST_MAIN(LedDisplayTest)
#include "tst_leddisplay.moc"
