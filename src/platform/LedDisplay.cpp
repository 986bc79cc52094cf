/*
 * Paints a centred caption in the on colour over black. Each setter stores its value and calls
 * update(), which schedules a repaint instead of painting at once.
 */
#include "platform/LedDisplay.h"

#include <QPainter>

LedDisplay::LedDisplay(QWidget* parent) : QWidget(parent) {}

void LedDisplay::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void LedDisplay::setSegmentOnColor(const QColor& color) {
    m_onColor = color;
    update();
}

void LedDisplay::setSegmentOffColor(const QColor& color) {
    m_offColor = color;
    update();
}

void LedDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(m_onColor);
    p.drawText(rect(), Qt::AlignCenter, m_caption);
}
