// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BenchDesk.h"

#include <QDir>
#include <QLabel>
#include <QMap>
#include <stdexcept>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/SoundOutput.h"
#include "platform/widgets/LabeledEdit.h"
#include "support/WindowControl.h"

// Builds a working desk inside the benchmark process and drives it through its own controls. The
// constructor writes the configuration, moves the process into the desk folder and only then
// creates the data module and the window that refers to it; startAndSignIn must follow before the
// desk is measured. The working directory and the sound observer belong to the whole process, so
// two of these objects must not overlap, and the destructor puts both back.
BenchDesk::BenchDesk(const BenchServer& server, int intervalMs) {
    if (m_folder.path().isEmpty()) {
        throw std::runtime_error("cannot create a desk folder");
    }
    // In clear, or with TLS verified against the bench CA, as the floors connect.
    QMap<QString, QString> connections{
        {QStringLiteral("server"), QString::fromStdString(server.host)},
        {QStringLiteral("port"), QString::number(server.port)},
        {QStringLiteral("user"), QString::fromStdString(server.deskUser)},
        {QStringLiteral("password"), QString::fromStdString(server.deskPassword)},
        {QStringLiteral("database"), QString::fromStdString(server.database)}};
    if (server.tlsCa.empty()) {
        connections.insert(QStringLiteral("tls"), QStringLiteral("off"));
    } else {
        connections.insert(QStringLiteral("tls_ca"), QString::fromStdString(server.tlsCa));
    }
    m_folder.writeConfig(connections, QString::number(intervalMs));

    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_folder.path());
    SoundOutput::setObserver([this](const QString&) { ++m_sounds; });
    m_dm = std::make_unique<Tdm>();
    m_window = std::make_unique<TfMain>(*m_dm);
}

BenchDesk::~BenchDesk() {
    // The window holds a reference to the data module, so it has to go first.
    m_window.reset();
    m_dm.reset();
    // The observer captures this object and must not outlive it.
    SoundOutput::setObserver({});
    QDir::setCurrent(m_previousDir);
}

void BenchDesk::startAndSignIn() {
    m_window->showAtStartup();
    control<LabeledEdit>(*m_window, "lbeUsername")
        ->setText(QString::fromLatin1(BenchOperator::kUser));
    control<LabeledEdit>(*m_window, "lbePassword")
        ->setText(QString::fromLatin1(BenchOperator::kPassword));
    m_window->btLoginClick();
    // The click returns no result, so the login state tells whether it worked; the last message
    // box supplies the reason.
    if (m_window->state().LoginState != QLatin1String("LI")) {
        throw std::runtime_error("the desk did not sign in (run hall_load fill first): " +
                                 lastBox().toStdString());
    }
}

void BenchDesk::silenceNextCue() {
    control<QLabel>(*m_window, "lbSisaAntrian")->setText(QStringLiteral("1000000"));
}
