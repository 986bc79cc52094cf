// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/GlyphButton.h"

// Fetches the style's standard icon when the button is shown without one; an icon set earlier by
// the caller is kept.
GlyphButton::GlyphButton(QStyle::StandardPixmap glyph, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_glyph(glyph) {}

void GlyphButton::showEvent(QShowEvent* event) {
    if (icon().isNull()) {
        setIcon(style()->standardIcon(m_glyph, nullptr, this));
    }
    QPushButton::showEvent(event);
}
