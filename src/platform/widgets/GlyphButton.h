// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>
#include <QStyle>

// A push button with one of the style's standard pictures beside its caption. The picture
// is looked up in the icon theme when the button is first shown, so a dialog that is made
// but never shown does not pay for the lookup.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    GlyphButton(QStyle::StandardPixmap glyph, const QString& text, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStyle::StandardPixmap m_glyph;
};
