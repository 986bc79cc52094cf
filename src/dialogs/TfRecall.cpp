// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TfRecall.h"

#include <QKeyEvent>
#include <QPushButton>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/errors/DeskError.h"
#include "platform/errors/ErrorReport.h"
#include "platform/widgets/DeskFont.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StringGrid.h"

TfRecall::TfRecall(TfMain& main, QWidget* parent) : QDialog(parent), m_main(main) {
    setObjectName(QStringLiteral("fRecall"));
    setFont(deskFont(QStringLiteral("Segoe UI"), 12));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(264, 420);

    constexpr int kMargin = 5;
    pnlFooter = new Panel(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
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
    btPanggil->setFocus();

    connect(btPanggil, &QPushButton::clicked, this,
            [this] { ErrorReport::guard([this] { btPanggilClick(); }); });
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
    Tdm& dm = m_main.dm;
    m_main.ServerConnect();
    try {
        dm.zq1.close();
        dm.zq1.setSql(QStringLiteral("Call `admloket_call_new`(:vID, :vLoket)"));
        dm.zq1.bind(QStringLiteral("vID"), sgData->cell(0, sgData->row()));
        dm.zq1.bind(QStringLiteral("vLoket"), m_main.user_loket);
        dm.zq1.open();
    } catch (const std::exception& e) {
        MessageBox::warning(errorMessage(e));
        m_main.ServerClose();
        return;
    }
    m_main.ServerClose();
    accept();
}
