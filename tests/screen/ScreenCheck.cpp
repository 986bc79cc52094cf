// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenCheck.h"

#include <QPainter>
#include <vector>

namespace ScreenCheck {

namespace {

// Finds pictures and text in a screenshot by comparing pixels. For text, the expected string is
// drawn in the caller's font, that drawing and the screen area are both reduced to ink masks, and
// one mask is shifted over the other until enough strokes agree. Picture search and pixel counting
// work on the colours directly. The searches and the count first clip the caller's area to the
// screen, so pixel reads stay inside the image, and nothing is kept between calls.
constexpr int kTolerance = 24;
// Share of the strokes that must agree either way.
constexpr double kAgreement = 0.99;

// Each channel is judged alone: 200 against 224 passes, 200 against 225 fails even if the other
// two are equal.
bool close(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// Ink: dark strokes of text on a light ground.
bool ink(QRgb c) {
    // qGray weights the channels, so saturated colours count as ink too: pure red gives 87, pure
    // green 127.
    return qGray(c) < 128;
}

// A mask of ink pixels, and the same grown by one pixel in every direction.
struct Mask {
    int w = 0;
    int h = 0;
    // Row by row, index y * w + x, holding 0 or 1 so that strokes can be summed.
    std::vector<char> on;
    std::vector<char> near;

    // Outside the mask there is no ink, so callers may shift one mask past the other's edge
    // without a check of their own.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x]; }
    bool nearAt(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && near[y * w + x];
    }

    // The rectangle must lie inside the image, since its pixels are read unclipped.
    static Mask of(const QImage& image, QRect r) {
        Mask m;
        m.w = r.width();
        m.h = r.height();
        m.on.assign(size_t(m.w * m.h), 0);
        m.near.assign(size_t(m.w * m.h), 0);
        for (int y = 0; y < m.h; ++y) {
            for (int x = 0; x < m.w; ++x) {
                m.on[y * m.w + x] = ink(image.pixel(r.x() + x, r.y() + y));
            }
        }
        // Needs a second pass: growing looks at pixels to the right and below, which the first
        // pass must already have filled. Ink at (5, 5) alone marks 4 to 6 both ways.
        for (int y = 0; y < m.h; ++y) {
            for (int x = 0; x < m.w; ++x) {
                bool any = false;
                for (int dy = -1; dy <= 1 && !any; ++dy) {
                    for (int dx = -1; dx <= 1 && !any; ++dx) {
                        any = m.at(x + dx, y + dy);
                    }
                }
                m.near[y * m.w + x] = any;
            }
        }
        return m;
    }

    QRect inkBounds() const {
        QRect bounds;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (on[y * w + x]) {
                    // Uniting with a null rectangle gives the other one, so the first ink pixel
                    // starts the bounds; without ink they stay empty, which callers test for.
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds;
    }
};

// The text alone, dark on white, as the desk's own code would draw it.
QImage render(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    // The margin keeps strokes that overshoot the measured box inside the image.
    const QRect box = metrics.boundingRect(text).adjusted(-4, -4, 4, 4);
    QImage image(box.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    // drawText takes the baseline, and the box is relative to it: a box top of -14 puts the
    // baseline at row 14.
    p.drawText(-box.x(), -box.y(), text);
    return image;
}

}  // namespace

std::optional<QPoint> findPicture(const QImage& screen, const QImage& picture, QRect area) {
    area &= screen.rect();
    const QImage pic = picture.convertToFormat(QImage::Format_RGB32);
    // The bottom left pixel gives the background colour; pixels of exactly this colour are left
    // out of the comparison wherever they lie.
    const QRgb key = pic.pixel(0, pic.height() - 1);
    std::vector<QPoint> opaque;
    for (int y = 0; y < pic.height(); ++y) {
        for (int x = 0; x < pic.width(); ++x) {
            if (pic.pixel(x, y) != key) {
                opaque.emplace_back(x, y);
            }
        }
    }
    // A picture of one colour has nothing to compare and would otherwise match at the first
    // position.
    if (opaque.empty()) {
        return std::nullopt;
    }
    // Rows first, then columns: of several matches the topmost is returned, then the leftmost.
    for (int top = area.top(); top + pic.height() - 1 <= area.bottom(); ++top) {
        for (int left = area.left(); left + pic.width() - 1 <= area.right(); ++left) {
            bool all = true;
            for (const QPoint& p : opaque) {
                if (!close(screen.pixel(left + p.x(), top + p.y()), pic.pixel(p))) {
                    all = false;
                    break;
                }
            }
            if (all) {
                return QPoint(left, top);
            }
        }
    }
    return std::nullopt;
}

bool showsText(const QImage& screen, QRect area, const QString& text, const QFont& font,
               Text match) {
    area &= screen.rect();
    const QImage glyphs = render(text, font);
    const Mask t = Mask::of(glyphs, glyphs.rect());
    const Mask s = Mask::of(screen, area);
    const QRect tb = t.inkBounds();
    const QRect sb = s.inkBounds();
    // Blank text is never reported as shown, not even on a blank area.
    if (tb.isEmpty() || sb.isEmpty()) {
        return false;
    }
    int strokes = 0;
    for (char c : t.on) {
        strokes += c;
    }
    // The text's strokes found on the screen, with the text's ink box at (ox, oy) of the area.
    const auto found = [&](int dx, int dy) {
        // Rounded down: 250 strokes may miss 2, fewer than 100 may miss none.
        const int allowed = int(strokes * (1 - kAgreement));
        int missing = 0;
        for (int y = tb.top(); y <= tb.bottom() && missing <= allowed; ++y) {
            for (int x = tb.left(); x <= tb.right(); ++x) {
                missing += t.at(x, y) && !s.nearAt(x + dx, y + dy);
            }
        }
        return missing <= allowed;
    };
    // The screen's strokes in `region` (area coordinates) that belong to the text.
    const auto explained = [&](int dx, int dy, QRect region) {
        int screenInk = 0;
        int ours = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                if (s.at(x, y)) {
                    ++screenInk;
                    ours += t.nearAt(x - dx, y - dy);
                }
            }
        }
        // Guards against extra ink: found() alone would accept a solid dark block, which covers
        // every stroke.
        return screenInk > 0 && ours >= kAgreement * screenInk;
    };
    if (match == Text::Only) {
        // The area's ink box and the text's must coincide within two pixels each way, and
        // all of the area's ink must be the text's.
        if (std::abs(sb.width() - tb.width()) > 2 || std::abs(sb.height() - tb.height()) > 2) {
            return false;
        }
        // The sizes may differ by two pixels, so the corner is tried at 25 places around the
        // screen's ink corner.
        for (int oy = sb.y() - 2; oy <= sb.y() + 2; ++oy) {
            for (int ox = sb.x() - 2; ox <= sb.x() + 2; ++ox) {
                const int dx = ox - tb.x();
                const int dy = oy - tb.y();
                if (found(dx, dy) && explained(dx, dy, QRect(0, 0, s.w, s.h))) {
                    return true;
                }
            }
        }
        return false;
    }
    // Here the text may stand among other ink. Only its box and one pixel around it must be
    // explained, so ink farther off does not matter.
    for (int oy = 0; oy + tb.height() <= s.h; ++oy) {
        for (int ox = 0; ox + tb.width() <= s.w; ++ox) {
            const int dx = ox - tb.x();
            const int dy = oy - tb.y();
            if (found(dx, dy) &&
                explained(dx, dy, QRect(ox - 1, oy - 1, tb.width() + 2, tb.height() + 2))) {
                return true;
            }
        }
    }
    return false;
}

// Returns the closest candidate, not a proven match: there is no minimum score. An area without
// ink gives an empty string.
QString readText(const QImage& screen, QRect area, const QStringList& candidates,
                 const QFont& font) {
    area &= screen.rect();
    const Mask s = Mask::of(screen, area);
    const QRect sb = s.inkBounds();
    QString best;
    double bestScore = 0;
    for (const QString& text : candidates) {
        const QImage glyphs = render(text, font);
        const Mask t = Mask::of(glyphs, glyphs.rect());
        const QRect tb = t.inkBounds();
        if (sb.isEmpty() || tb.isEmpty()) {
            continue;
        }
        // Strokes in common over strokes of either, the ink boxes aligned within two pixels.
        for (int dy = sb.y() - tb.y() - 2; dy <= sb.y() - tb.y() + 2; ++dy) {
            for (int dx = sb.x() - tb.x() - 2; dx <= sb.x() - tb.x() + 2; ++dx) {
                int common = 0;
                int either = 0;
                for (int y = 0; y < s.h; ++y) {
                    for (int x = 0; x < s.w; ++x) {
                        const bool a = s.at(x, y);
                        // Uses the exact strokes, not the grown ones, to keep similar candidates
                        // apart.
                        const bool b = t.at(x - dx, y - dy);
                        common += a && b;
                        either += a || b;
                    }
                }
                // 90 shared pixels out of 120 inked in either give 0.75. The divisor is not zero,
                // as the area has ink here.
                const double score = double(common) / either;
                // Strictly greater, so on a tie the earlier candidate stays.
                if (score > bestScore) {
                    bestScore = score;
                    best = text;
                }
            }
        }
    }
    return best;
}

int countPixels(const QImage& screen, QRect area, const std::function<bool(QRgb)>& test) {
    area &= screen.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += test(screen.pixel(x, y));
        }
    }
    return n;
}

// The caps on the other channels rule out white and yellow, the floor on green rules out dark
// shades.
bool litGreen(QRgb c) {
    return qGreen(c) >= 160 && qRed(c) < 100 && qBlue(c) < 100;
}

bool litRed(QRgb c) {
    return qRed(c) >= 160 && qGreen(c) < 100 && qBlue(c) < 100;
}

}  // namespace ScreenCheck
