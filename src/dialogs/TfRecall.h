// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>

#include "queue/QueueTypes.h"

class DeskAccess;
class Panel;
class QPushButton;
class StringGrid;

// The recall dialog: the numbers already called for the operator's tenant; the selected one
// is called again.
class TfRecall : public QDialog {
    Q_OBJECT
public:
    TfRecall(DeskAccess& desk, QWidget* parent);

    // The list: the tickets called, latest first, each id in the hidden first column.
    void fill(const QList<CalledTicket>& tickets);
    void btPanggilClick();

    Panel* pnlFooter;
    QPushButton* btPanggil;
    StringGrid* sgData;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DeskAccess& m_desk;
};
