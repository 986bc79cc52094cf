// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/AccountSecretDialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Presents the given configuration lines in a read-only field, with one button to copy them and
// one to close. The text lives in m_lines, which the copy button reads and the finished signal
// empties.
AccountSecretDialog::AccountSecretDialog(const QString& account, const QString& lines,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgSandiAkun"));
    setWindowTitle(QStringLiteral("Kata sandi akun %1").arg(account));
    // Qt deletes the dialog once it closes, so it has to be created with new and must not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // The note is shown as rich text, so the account name is escaped; otherwise a "<" in it would
    // be read as markup.
    auto* note = new QLabel(
        QStringLiteral("Kata sandi akun <b>%1</b> hanya ditampilkan sekali ini dan tidak disimpan "
                       "di mana pun. Salin baris berikut ke berkas konfigurasi program itu "
                       "sekarang; setelah jendela ini ditutup, kata sandi tidak dapat dilihat "
                       "lagi (buat kata sandi baru bila hilang).")
            .arg(account.toHtmlEscaped()));
    note->setWordWrap(true);
    layout->addWidget(note);
    m_lines = new QPlainTextEdit(lines);
    m_lines->setObjectName(QStringLiteral("txtKonfigurasiAkun"));
    m_lines->setReadOnly(true);
    // Without an undo history the document holds no further copy of the text.
    m_lines->setUndoRedoEnabled(false);
    m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_lines->setMinimumSize(520, 220);
    layout->addWidget(m_lines);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Salin"));
    copy->setObjectName(QStringLiteral("btnSalin"));
    auto* close = new QPushButton(QStringLiteral("Tutup"));
    close->setObjectName(QStringLiteral("btnTutup"));
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Copies the whole text, whatever part of it is selected.
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_lines->toPlainText()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // finished is emitted whether the dialog is accepted or rejected, so closing the window
    // empties the field as well as the button does.
    connect(this, &QDialog::finished, m_lines, &QPlainTextEdit::clear);
}
