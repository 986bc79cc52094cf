// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// An LED sign: the caption drawn as a dot-matrix text, centred, lit dots in the segment
// colour on black, unlit dots in the off colour. Setting what it already shows repaints
// nothing. Screen readers read the caption as static text.
class LedDisplay : public QWidget {
    Q_OBJECT
public:
    explicit LedDisplay(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }
    void setSegmentOnColor(const QColor& color);
    const QColor& segmentOnColor() const { return m_onColor; }
    void setSegmentOffColor(const QColor& color);
    const QColor& segmentOffColor() const { return m_offColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderSign(QPainter& painter) const;
    void changed();

    // The sign as last drawn: a few thousand round dots, drawn again only when the caption,
    // a colour or the size changes, not at every repaint.
    QPixmap m_cache;
    bool m_dirty = true;
    QString m_caption;
    QColor m_onColor{0, 255, 0};
    QColor m_offColor{0, 51, 0};
};
