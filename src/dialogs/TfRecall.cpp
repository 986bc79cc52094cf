// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TfRecall.h"

#include <QKeyEvent>
#include <QPushButton>

#include "dialogs/DeskAccess.h"
#include "platform/errors/DeskError.h"
#include "platform/errors/ErrorReport.h"
#include "platform/widgets/DeskFont.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StringGrid.h"
#include "queue/QueueClient.h"

// Offers a list of called tickets and calls the selected one again at the operator's counter.
// fill() loads the grid and puts each ticket's id in a column of zero width; btPanggilClick()
// reads the id back from the current row and sends it to the queue service. The dialog ends as
// accepted only when that call succeeds, and stays open after a warning.
TfRecall::TfRecall(DeskAccess& desk, QWidget* parent) : QDialog(parent), m_desk(desk) {
    setObjectName(QStringLiteral("fRecall"));
    setFont(deskFont(QStringLiteral("Segoe UI"), 12));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(264, 420);

    constexpr int kMargin = 5;
    pnlFooter = new Panel(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    // The footer's top is 420 - 5 - 42 = 373, exactly where the grid ends (5 + 368). The button
    // inside it starts at 254 - 5 - 117 = 132, which leaves 5 pixels on its right.
    pnlFooter->setGeometry(kMargin, 420 - kMargin - 42, 254, 42);
    btPanggil = new QPushButton(QStringLiteral("Panggil Ulang"), pnlFooter);
    btPanggil->setObjectName(QStringLiteral("btPanggil"));
    btPanggil->setGeometry(254 - 5 - 117, 5, 117, 32);
    btPanggil->setAutoDefault(true);
    btPanggil->setDefault(true);

    sgData = new StringGrid(this);
    sgData->setObjectName(QStringLiteral("sgData"));
    sgData->setGeometry(kMargin, kMargin, 254, 368);
    // The list comes before the button among the children, as on the screen, so that
    // assistive technology reads it first.
    sgData->stackUnder(pnlFooter);

    setTabOrder(btPanggil, sgData);
    // The button has the focus from the start, so Enter calls the current row without a detour.
    btPanggil->setFocus();

    connect(btPanggil, &QPushButton::clicked, this,
            [this] { ErrorReport::guard([this] { btPanggilClick(); }); });
}

void TfRecall::fill(const QList<CalledTicket>& tickets) {
    StringGrid* grid = sgData;
    if (tickets.isEmpty()) {
        grid->setColCount(1);
        // A single row is what btPanggilClick() takes as "nothing to call", so the empty list must
        // not leave more than one.
        grid->setRows(1);
        grid->setFixedCols(0);
        grid->setFixedRows(0);
        grid->setColWidth(0, 0);
        return;
    }
    grid->setAutoSize(false);
    grid->setColCount(3);
    // One row more than there are tickets, for the headings: four tickets give five rows, with the
    // tickets in rows 1 to 4.
    grid->setRows(static_cast<int>(tickets.size()) + 1);
    grid->setFixedCols(1);
    grid->setFixedRows(1);
    // Zero width hides the id from the operator while the cell stays readable for the call.
    grid->setColWidth(0, 0);
    grid->setCell(1, 0, QStringLiteral("No. URUT"));
    grid->setCell(2, 0, QStringLiteral("Waktu Panggil"));
    int r = 1;
    for (const CalledTicket& ticket : tickets) {
        grid->setCell(0, r, ticket.id);
        grid->setCell(1, r, ticket.number);
        grid->setCell(2, r, ticket.calledAt);
        ++r;
    }
    grid->setAutoSize(true);
}

void TfRecall::keyPressEvent(QKeyEvent* event) {
    // No key handling of its own: Esc does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfRecall::btPanggilClick() {
    if (sgData->rows() <= 1) {
        MessageBox::warning(QStringLiteral("Tidak ada data yang bisa dipanggil!"));
        return;
    }
    {
        const QueueOperation queue = m_desk.operation();
        try {
            queue->call(sgData->cell(0, sgData->row()), m_desk.operatorCounter());
        } catch (const std::exception& e) {
            MessageBox::warning(errorMessage(e));
            // The dialog stays open, so the operator can choose another number or try again.
            return;
        }
    }
    // Reached after the block above has ended the operation, so the connection is closed before
    // the opener learns of the success.
    accept();
}
