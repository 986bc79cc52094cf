// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPlainTextEdit;

// Shows a program account's new password once, as the configuration lines of its program,
// with "Salin" to put them on the clipboard. The text is kept nowhere else and is emptied when
// the dialog closes; the dialog deletes itself then. It does not block the window (open()).
class AccountSecretDialog : public QDialog {
    Q_OBJECT
public:
    AccountSecretDialog(const QString& account, const QString& lines, QWidget* parent);

private:
    QPlainTextEdit* m_lines = nullptr;
};
