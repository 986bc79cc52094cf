// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StatusBar.h"

#include <QPainter>

// Paints a row of outlined panels from two lists of equal length, the widths given here and the
// texts, which start empty. Setting a text stores it and asks for a repaint, which lays the panels
// out from the left.
StatusBar::StatusBar(const QList<int>& panelWidths, QWidget* parent)
    : QWidget(parent), m_widths(panelWidths), m_texts(panelWidths.size()) {}

void StatusBar::setPanelText(int index, const QString& text) {
    // The index must lie in 0..panelCount()-1, as the list does not grow here.
    m_texts[index] = text;
    update();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int x = 0;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        const QRect r(x, 0, m_widths.at(i), height());
        // The pen draws one pixel past a rectangle's right and bottom, so a panel 50 wide is
        // outlined as 49 to stay within its pixels 0..49.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r, Qt::AlignCenter, m_texts.at(i));
        x += m_widths.at(i);
    }
}
