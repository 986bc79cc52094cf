// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A status bar of text panels. The desk never shows it: it only keeps texts.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(const QList<int>& panelWidths, QWidget* parent = nullptr);

    int panelCount() const { return static_cast<int>(m_texts.size()); }
    // Panels are counted from 0.
    const QString& panelText(int index) const { return m_texts.at(index); }
    void setPanelText(int index, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> m_widths;
    QList<QString> m_texts;
};
