// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LedLamp.h"

#include <QPainter>

// Paints a circle from one flag: setStatus() stores it and schedules a repaint, and paintEvent()
// picks bright or dark green.
LedLamp::LedLamp(QWidget* parent) : QWidget(parent) {
    resize(17, 17);
}

void LedLamp::setStatus(bool on) {
    m_on = on;
    update();
}

void LedLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(m_on ? QColor(0, 220, 0) : QColor(0, 70, 0));
    p.setPen(Qt::black);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}
