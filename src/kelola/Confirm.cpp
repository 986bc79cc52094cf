// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/Confirm.h"

#include <QMessageBox>
#include <QPushButton>

// Builds the question box on the heap and returns at once, so `yes` runs later from the event loop
// and what it captures must still be alive then.
void confirm(QWidget* parent, const QString& text, std::function<void()> yes) {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Konfirmasi"), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("dlgKonfirmasi"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* ok = box->addButton(QStringLiteral("Ya"), QMessageBox::YesRole);
    ok->setObjectName(QStringLiteral("btnYa"));
    QPushButton* cancel = box->addButton(QStringLiteral("Batal"), QMessageBox::NoRole);
    cancel->setObjectName(QStringLiteral("btnBatal"));
    // Pressing Enter without choosing falls on "Batal", so nothing is removed by a stray key.
    box->setDefaultButton(cancel);
    QObject::connect(ok, &QPushButton::clicked, box, [yes = std::move(yes)] { yes(); });
    box->open();
}
