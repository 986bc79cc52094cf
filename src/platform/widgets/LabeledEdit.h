// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class QLabel;

// A line edit with its label standing just above it, in the same parent.
class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    LabeledEdit(const QString& label, QWidget* parent);

    QLabel* label() const { return m_label; }
    // Places the edit; the label follows it.
    void place(int left, int top, int width, int height);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_label;
};
