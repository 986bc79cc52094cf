// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Panel.h"

#include <QPainter>

#include "platform/widgets/PaintedText.h"

// Paints a frame, two optional bevels and a centred caption, in that order, over an automatically
// filled background. The setters store a value and request a repaint; a changed caption is also
// announced to assistive technology.
Panel::Panel(QWidget* parent) : QFrame(parent) {
    PaintedText::installInterfaces();
    setAutoFillBackground(true);
}

void Panel::setCaption(const QString& caption) {
    if (m_caption != caption) {
        m_caption = caption;
        update();
        // Comes after the assignment, since a listener may read the caption back.
        PaintedText::announceChange(this);
    }
}

void Panel::setOuterBevel(Bevel bevel) {
    m_outer = bevel;
    update();
}

void Panel::setInnerBevel(Bevel bevel) {
    m_inner = bevel;
    update();
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QPalette& pal = palette();
    auto bevel = [&](QRect r, Bevel b) {
        if (b == Bevel::None) {
            return;
        }
        const QColor light = pal.color(QPalette::Light);
        const QColor dark = pal.color(QPalette::Dark);
        // Raised has light top and left edges and dark bottom and right ones; Lowered swaps them.
        p.setPen(b == Bevel::Raised ? light : dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(b == Bevel::Raised ? dark : light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    bevel(rect().adjusted(0, 0, -1, -1), m_outer);
    // Lies one pixel inside the outer bevel on each side.
    bevel(rect().adjusted(1, 1, -2, -2), m_inner);
    if (!m_caption.isEmpty()) {
        // A caption wider than the panel is drawn smaller rather than cut at both ends.
        QFont f = font();
        constexpr int kMinimumPixelSize = 10;
        // Shrinks a copy of the font one pixel at a time: in a 100-pixel panel the text gets 92.
        // At 10 pixels it stops, even if the caption still does not fit.
        while (f.pixelSize() > kMinimumPixelSize &&
               QFontMetrics(f).horizontalAdvance(m_caption) > width() - 8) {
            f.setPixelSize(f.pixelSize() - 1);
        }
        p.setPen(pal.color(QPalette::WindowText));
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}
