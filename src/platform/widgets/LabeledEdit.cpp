// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LabeledEdit.h"

#include <QLabel>

LabeledEdit::LabeledEdit(const QString& label, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(label, parent)) {
    m_label->setBuddy(this);
    // The label comes first among its siblings, as on the screen, so that assistive
    // technology reads it before its field; as the buddy it also names the field.
    m_label->stackUnder(this);
}

void LabeledEdit::place(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    m_label->adjustSize();
    m_label->move(left, top - m_label->height() - 3);
}

void LabeledEdit::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    m_label->show();
}

void LabeledEdit::hideEvent(QHideEvent* event) {
    QLineEdit::hideEvent(event);
    m_label->hide();
}
