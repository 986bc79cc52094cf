// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TfPassword.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <optional>

#include "data/Wipe.h"
#include "dialogs/DeskAccess.h"
#include "platform/errors/DeskError.h"
#include "platform/errors/ErrorReport.h"
#include "platform/widgets/DeskFont.h"
#include "platform/widgets/GlyphButton.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/StarEcho.h"
#include "queue/QueueClient.h"

// Changes the signed-in operator's password. Enter and the button both lead to btnSimpanClick(),
// which fetches the current password from the queue service, compares it with the typed one,
// checks the new one and stores it in a second, separate operation. After a successful change the
// operator is signed out and the dialog closes; a refused check or a failure the service reports
// leaves it open for another try. done() empties the fields at the end.
TfPassword::TfPassword(DeskAccess& desk, QWidget* parent) : QDialog(parent), m_desk(desk) {
    setObjectName(QStringLiteral("fPassword"));
    setFont(deskFont(QStringLiteral("Segoe UI"), 12));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(395, 160);

    auto label = [this](const char* name, const QString& text, int top, int width) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(16, top, width, 15);
        // Sized to its text, so a wider stand-in font never cuts it.
        l->adjustSize();
        return l;
    };
    auto edit = [this](const char* name, int top) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        showTypedAsStars(*e);
        e->setMaxLength(32767);
        e->setGeometry(176, top, 200, 23);
        // Lets eventFilter() see Enter and Esc before the field does.
        e->installEventFilter(this);
        return e;
    };
    lb1 = label("lb1", QStringLiteral("Password Lama"), 40, 82);
    edPassLama = edit("edPassLama", 37);
    Label1 = label("Label1", QStringLiteral("Password Baru"), 69, 77);
    edPassBaru1 = edit("edPassBaru1", 66);
    Label2 = label("Label2", QStringLiteral("Password Baru (konfirmasi)"), 96, 144);
    edPassBaru2 = edit("edPassBaru2", 93);
    // Each label names its field for assistive technology.
    lb1->setBuddy(edPassLama);
    Label1->setBuddy(edPassBaru1);
    Label2->setBuddy(edPassBaru2);
    btnSimpan = new GlyphButton(QStyle::SP_DialogSaveButton, QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    btnSimpan->setGeometry(176, 122, 75, 25);
    // Enter is already served by eventFilter(), so the button need not act as the dialog's
    // default.
    btnSimpan->setAutoDefault(false);
    btnSimpan->installEventFilter(this);
    setTabOrder(edPassLama, edPassBaru1);
    setTabOrder(edPassBaru1, edPassBaru2);
    setTabOrder(edPassBaru2, btnSimpan);
    edPassLama->setFocus();

    connect(btnSimpan, &QPushButton::clicked, this,
            [this] { ErrorReport::guard([this] { btnSimpanClick(); }); });
}

bool TfPassword::eventFilter(QObject* watched, QEvent* event) {
    // Only the dialog's direct children are covered, which takes in the three fields and the
    // button.
    if (event->type() == QEvent::KeyPress && watched->parent() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // This path does not go through the button's clicked signal, so it needs its own guard
            // around the save. Returning true then consumes the key, and neither the field nor
            // QDialog acts on it again.
            ErrorReport::guard([this] { FormKeyPress(QChar(13)); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            FormKeyPress(QChar(27));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfPassword::FormKeyPress(QChar key) {
    if (key == QChar(13)) {
        btnSimpanClick();
    } else if (key == QChar(27)) {
        close();
    }
}

// Used for a failed lookup and a failed change alike, with the cause placed below a common
// heading.
void TfPassword::showFailure(const QString& why) {
    MessageBox::warning(QStringLiteral("TERJADI KESALAHAN SISTEM\r\rKeterangan : \r") + why);
}

void TfPassword::btnSimpanClick() {
    QString current;
    try {
        // Declared inside the try block, so the connection is already closed when the handler
        // shows its message.
        const QueueOperation queue = m_desk.operation();
        // The password the server handed over lives only in `current`.
        current = queue->currentPassword(m_desk.operatorName());
    } catch (const std::exception& e) {
        showFailure(errorMessage(e));
        return;
    }

    // Only the result of the comparison is kept, so that the fetched password can be wiped before
    // a message box waits or the method returns.
    const bool oldMatches = edPassLama->text() == current;
    wipe(current);
    if (!oldMatches) {
        MessageBox::warning(QStringLiteral("Kata sandi lama tidak sesuai!"));
        edPassLama->setFocus();
        return;
    }
    if (edPassBaru1->text() != edPassBaru2->text()) {
        MessageBox::warning(QStringLiteral("Komfirmasi password baru tidak sama!"));
        edPassBaru1->setFocus();
        return;
    }
    // Both fields are equal by now, so measuring one is enough. Seven characters are refused and
    // eight accepted; two empty fields pass the comparison above and are stopped here.
    if (edPassBaru1->text().size() < 8) {
        MessageBox::warning(QStringLiteral("Password minimal 8 Karakter!"));
        edPassBaru1->setFocus();
        return;
    }

    // The failure is shown once the operation has ended; the success while it is still open.
    std::optional<QString> failure;
    {
        // Opened outside the inner try: an exception from operation() itself leaves this method
        // and reaches the guard around the click or the Enter key, and the sign-out is not
        // reached.
        const QueueOperation queue = m_desk.operation();
        try {
            queue->changePassword(m_desk.operatorName(), edPassBaru1->text());
        } catch (const std::exception& e) {
            failure = errorMessage(e);
        }
        if (!failure) {
            MessageBox::information(
                QStringLiteral("Kata sandi berhasil diubah, silahkan login kembali!"));
        }
    }
    if (failure) {
        showFailure(*failure);
        return;
    }

    // Asked to close; the operator is signed out before the dialog leaves the screen.
    m_desk.signOut();
    close();
}

// accept() and reject() both end here, and closing a visible dialog calls reject(), so this one
// override covers the save, Esc and the window's close button. The fields are emptied before the
// base class hides the dialog and reports that it has finished.
void TfPassword::done(int result) {
    // The typed passwords do not outlive the dialog's use, whichever way it closes.
    for (QLineEdit* edit : {edPassLama, edPassBaru1, edPassBaru2}) {
        edit->clear();
    }
    QDialog::done(result);
}
