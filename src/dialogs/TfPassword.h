// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class DeskAccess;
class QPushButton;

// The password change dialog: checks the current password with the queue service, stores
// the new one and signs the operator out.
class TfPassword : public QDialog {
    Q_OBJECT
public:
    TfPassword(DeskAccess& desk, QWidget* parent);

    void btnSimpanClick();
    void FormKeyPress(QChar key);

    QLabel* lb1;
    QLineEdit* edPassLama;
    QLabel* Label1;
    QLineEdit* edPassBaru1;
    QLabel* Label2;
    QLineEdit* edPassBaru2;
    QPushButton* btnSimpan;

protected:
    // Key preview: the dialog sees Enter and Esc before the focused control does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void showFailure(const QString& why);

    DeskAccess& m_desk;
};
