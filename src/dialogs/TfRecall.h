// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class Panel;
class QPushButton;
class StringGrid;
class TfMain;

// The recall dialog: the numbers already called for the operator's tenant; the selected one
// is called again.
class TfRecall : public QDialog {
    Q_OBJECT
public:
    TfRecall(TfMain& main, QWidget* parent);

    void btPanggilClick();

    Panel* pnlFooter;
    QPushButton* btPanggil;
    StringGrid* sgData;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfMain& m_main;
};
