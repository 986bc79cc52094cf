// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A small round lamp, on or off.
class LedLamp : public QWidget {
    Q_OBJECT
public:
    explicit LedLamp(QWidget* parent = nullptr);

    void setStatus(bool on);
    bool status() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};
