// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

// A panel: a container with an optional centred caption and a bevel. Screen readers read
// the caption as static text.
class Panel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    explicit Panel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }

    void setOuterBevel(Bevel bevel);
    Bevel outerBevel() const { return m_outer; }
    void setInnerBevel(Bevel bevel);
    Bevel innerBevel() const { return m_inner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    Bevel m_outer = Bevel::None;
    Bevel m_inner = Bevel::None;
};
