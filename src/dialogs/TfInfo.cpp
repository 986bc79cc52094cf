// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TfInfo.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/widgets/DeskFont.h"
#include "platform/widgets/GlyphButton.h"

// Shows a small fixed-size window with a caption, a year and three status lines. The constructor
// places the controls by hand and leaves all labels but lb2 empty, so fill() has to be called for
// them to show anything. Both the button and Esc end in close().
TfInfo::TfInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fInfo"));
    setFont(deskFont(QStringLiteral("Segoe UI"), 12));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(333, 223);

    // Each label starts at the same left edge and only the top differs; the rows of a group are 19
    // pixels apart, for example 104, 123 and 142.
    auto label = [this](const char* name, int top) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(false);
        l->move(24, top);
        return l;
    };
    lb1 = label("lb1", 32);
    lb2 = label("lb2", 51);
    lb2->setText(QStringLiteral("2025"));
    lb2->adjustSize();
    bvl1 = new QFrame(this);
    bvl1->setObjectName(QStringLiteral("bvl1"));
    bvl1->setFrameShape(QFrame::HLine);
    bvl1->setFrameShadow(QFrame::Sunken);
    bvl1->setGeometry(24, 88, 281, 2);
    lb3 = label("lb3", 104);
    lb4 = label("lb4", 123);
    lb5 = label("lb5", 142);
    btClose = new GlyphButton(QStyle::SP_DialogCloseButton, QStringLiteral("&Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(24, 176, 75, 25);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfInfo::FormKeyPress(QChar key) {
    if (key == QChar(27)) {
        close();
    }
}

// Esc is turned into its character code 27 and handled by FormKeyPress(); returning here keeps
// QDialog from handling the same key a second time.
void TfInfo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(QChar(27));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfInfo::fill(const QString& caption, const QStringList& statusTexts) {
    lb1->setText(caption);
    // value() gives an empty string for an index past the end, so a list with fewer than three
    // texts leaves the remaining labels blank.
    lb3->setText(statusTexts.value(0));
    lb4->setText(statusTexts.value(1));
    lb5->setText(statusTexts.value(2));
    // No layout manages these labels, so each has to be resized to its new text or it would be cut
    // at its old width. lb2 is left out because its text is set and sized once in the constructor.
    for (QLabel* label : {lb1, lb3, lb4, lb5}) {
        label->adjustSize();
    }
}
