// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Looking at a screenshot the way a person would: is this picture there, does this text
// read there, which colour is lit. Every search stays inside the area it is given.
namespace ScreenCheck {

// Where the desk's bitmap shows inside `area`, drawn 1:1: its pixels of the key colour (the
// bottom-left pixel) are see-through and may show anything; every other pixel must match
// within a small tolerance.
std::optional<QPoint> findPicture(const QImage& screen, const QImage& picture, QRect area);

enum class Text {
    Only,       // the area shows this text and nothing else dark: "3" fails on "13"
    Somewhere,  // the text reads somewhere in the area, whatever else is there
};

// Whether `text` in `font` reads inside `area`, dark on light, with at most a pixel of
// difference in where each stroke lies. Compares both ways: the text's strokes must be on
// the screen, and the screen's strokes under the text must belong to the text, so "8" does
// not pass for "3".
bool showsText(const QImage& screen, QRect area, const QString& text, const QFont& font,
               Text match = Text::Only);

// Which of `candidates` the area shows, dark on light in `font`: the one whose strokes
// overlap the area's strokes best (the area holds nothing else dark).
QString readText(const QImage& screen, QRect area, const QStringList& candidates,
                 const QFont& font);

// How many pixels of `area` pass the test.
int countPixels(const QImage& screen, QRect area, const std::function<bool(QRgb)>& test);

// A pixel lit in that colour: the channel strong, the other two weak.
bool litGreen(QRgb c);
bool litRed(QRgb c);

}  // namespace ScreenCheck
