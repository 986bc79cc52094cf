// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;

// The information dialog: the window title, the year and the signed-in operator's status
// texts, as given when it opens.
class TfInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfInfo(QWidget* parent);

    // The window's caption into lb1, the first three status texts into lb3 to lb5.
    void fill(const QString& caption, const QStringList& statusTexts);

    QLabel* lb1;
    QLabel* lb2;
    QFrame* bvl1;
    QLabel* lb3;
    QLabel* lb4;
    QLabel* lb5;
    QPushButton* btClose;

    void FormKeyPress(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
