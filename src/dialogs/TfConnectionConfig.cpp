// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TfConnectionConfig.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include "data/ServerProbe.h"
#include "dialogs/DeskAccess.h"
#include "platform/errors/Convert.h"
#include "platform/errors/DeskError.h"
#include "platform/errors/ErrorReport.h"
#include "platform/widgets/DeskFont.h"
#include "platform/widgets/GlyphButton.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/MessageBox.h"
#include "queue/QueueClient.h"
#include "settings/IniFile.h"
#include "settings/Provisioning.h"

// Lets the operator enter the server's address and port, and stores them once the probe no longer
// reports the server as missing. fill() puts in the pair it is given; a click on btTest does the
// rest in btTestClick(): check the fields, probe the host, try a connection through the desk, then
// save() the pair and close. A refused field or a probe status of 0 leaves the dialog open with
// nothing saved, while a failed connection attempt does not stop the saving. The probe's status
// goes back to the desk, which keeps it.
TfConnectionConfig::TfConnectionConfig(DeskAccess& desk, QWidget* parent)
    : QDialog(parent), m_desk(desk) {
    setObjectName(QStringLiteral("fConnectionConfig"));
    setFont(deskFont(QStringLiteral("Segoe UI"), 12));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(233, 181);

    lbeIP = new LabeledEdit(QStringLiteral("Alamat IP  / nama domain"), this);
    lbeIP->setObjectName(QStringLiteral("lbeIP"));
    lbeIP->place(16, 40, 200, 23);
    lbePort = new LabeledEdit(QStringLiteral("Nomor Port"), this);
    lbePort->setObjectName(QStringLiteral("lbePort"));
    lbePort->place(16, 88, 49, 23);
    lbePort->setMaxLength(kPortLength);
    lbePort->installEventFilter(this);
    // A longer port put in by fill() keeps its length as the limit until the operator
    // shortens it; typing never makes it longer.
    connect(lbePort, &QLineEdit::textEdited, this, [this](const QString& text) {
        lbePort->setMaxLength(std::max<int>(kPortLength, static_cast<int>(text.size())));
    });
    btTest = new GlyphButton(QStyle::SP_DialogApplyButton, QStringLiteral("Test Koneksi !"), this);
    btTest->setObjectName(QStringLiteral("btTest"));
    btTest->setGeometry(16, 128, 113, 25);
    // Enter in one of the fields must not start the test, so the button is kept from becoming the
    // dialog's default button.
    btTest->setAutoDefault(false);
    setTabOrder(lbeIP, lbePort);
    setTabOrder(lbePort, btTest);

    connect(btTest, &QPushButton::clicked, this,
            [this] { ErrorReport::guard([this] { btTestClick(); }); });
}

// Defined here and not in the header, because the unique_ptr member needs the complete IniFile
// type to destroy it and the header only declares that class.
TfConnectionConfig::~TfConnectionConfig() = default;

void TfConnectionConfig::fill(const QString& host, const QString& port) {
    lbeIP->setText(host);
    // The limit is raised before the text is set, since QLineEdit cuts a text longer than its
    // maximum. A port of 7 characters gives a limit of 7, one of 4 characters gives 5.
    lbePort->setMaxLength(std::max<int>(kPortLength, static_cast<int>(port.size())));
    lbePort->setText(port);
}

void TfConnectionConfig::keyPressEvent(QKeyEvent* event) {
    // No key handling of its own: Esc does not close the dialog, only the test or the
    // window's close button does.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Esc, so the key ends here and is not
        // passed on.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfConnectionConfig::eventFilter(QObject* watched, QEvent* event) {
    // Typing into the port field is limited to digits; pasting is not filtered.
    if (watched == lbePort && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        // A typed "7" passes and a typed "a" is swallowed. Backspace, Tab and Enter carry no
        // printable text and go through, as do Ctrl shortcuts.
        if (printable && !key->matches(QKeySequence::Paste) &&
            !(key->modifiers() & Qt::ControlModifier) &&
            !text.contains(QRegularExpression(QStringLiteral("^[0-9]+$")))) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfConnectionConfig::isValidHost(const QString& host) {
    // Anchored at both ends of the whole text: a trailing line break is no part of a host.
    static const QRegularExpression ipv4(QRegularExpression::anchoredPattern(
        QStringLiteral("((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                       "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])")));
    static const QRegularExpression numeric(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9.]+")));
    static const QRegularExpression name(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,"
                       "61}[A-Za-z0-9])?)*")));
    if (numeric.match(host).hasMatch()) {
        return ipv4.match(host).hasMatch();
    }
    // One label is a first character, up to 61 in the middle and a last one, so 63 at most, and it
    // cannot begin or end with a hyphen. Empty input fails here, as the first label needs at least
    // one character.
    return host.size() <= 253 && name.match(host).hasMatch();
}

void TfConnectionConfig::btTestClick() {
    const QString host = lbeIP->text();
    const QString port = lbePort->text();
    if (!isValidHost(host)) {
        MessageBox::warning(QStringLiteral("Isikan alamat IP / nama domain yang valid!"));
        return;
    }
    if (port.isEmpty()) {
        MessageBox::warning(QStringLiteral("Isikan port yang valid!"));
        return;
    }
    const int portNumber = strToInt(port);
    if (portNumber < 1 || portNumber > 65535) {
        MessageBox::warning(QStringLiteral("Isikan port yang valid, angka valid = 1 s/d 65535 !"));
        return;
    }
    // The status starts from the desk's latest value and is handed back right after the probe,
    // before it is judged, so the desk also learns of a failed one.
    int status = m_desk.serverStatus();
    ProbeServer(host, port, idcmpclnt1, status);
    m_desk.setServerStatus(status);
    if (status == 0) {
        MessageBox::warning(QStringLiteral("Server database tidak ditemukan!"));
        return;
    }

    // Set only after tryServer() has returned, so the success message is skipped when it throws,
    // while the code below still runs.
    bool connected = false;
    try {
        MessageBox::information(
            QStringLiteral("Server ditemukan, akan dilakukan percobaan koneksi!"));
        m_desk.tryServer(host, port);
        connected = true;
    } catch (const std::exception&) {
        // The pair is saved all the same; the sign-in reports a server that does not answer.
    }
    if (connected) {
        MessageBox::information(QStringLiteral("Koneksi ke server berhasil, data akan diupdate!"));
    }

    save(host, port);
    close();
}

void TfConnectionConfig::save(const QString& host, const QString& port) {
    const QString path = Provisioning::configurationFile();
    // The member has the same name as its class and hides it inside the class, hence the leading
    // :: on the type.
    IniFile = std::make_unique<::IniFile>(path);
    try {
        IniFile->writeString(QStringLiteral("connections"), QStringLiteral("server"), host);
        IniFile->writeString(QStringLiteral("connections"), QStringLiteral("port"), port);
        // The desk is told only after both values are written; if a write throws, this call is
        // skipped.
        m_desk.connectionSaved(host, port);
    } catch (const std::exception& e) {
        // The file object is released before the message box waits for the operator.
        IniFile.reset();
        // The dialog closes all the same, but the operator learns that the settings were
        // not stored, where and why.
        MessageBox::warning(QStringLiteral("Pengaturan koneksi gagal disimpan ke file ") + path +
                            QStringLiteral("!\r\rPesan : \r") + errorMessage(e));
        return;
    }
    IniFile.reset();
}
