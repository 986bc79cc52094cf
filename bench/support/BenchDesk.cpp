// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BenchDesk.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <stdexcept>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/Paths.h"
#include "platform/services/SoundOutput.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/MessageBox.h"

namespace {

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files)) {
        QFile::copy(source.filePath(name), to + QLatin1Char('/') + name);
    }
}

}  // namespace

BenchDesk::BenchDesk(const BenchServer& server, int intervalMs) {
    if (!m_folder.isValid()) {
        throw std::runtime_error("cannot create a desk folder");
    }
    const QString root = m_folder.path();
    for (const char* sub : {"image", "audio", "config-default"}) {
        copyFolder(QStringLiteral(BENCH_DESK_DIR "/") + QLatin1String(sub),
                   root + QLatin1Char('/') + QLatin1String(sub));
    }
    QDir().mkpath(root + QStringLiteral("/lib"));
    QDir().mkpath(root + QStringLiteral("/config"));
    QFile::link(QStringLiteral(BENCH_DESK_DIR "/lib/libmariadb.so.3"),
                root + QStringLiteral("/lib/libmariadb.so.3"));
    QFile config(root + QStringLiteral("/config/configuration.ini"));
    if (!config.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the desk configuration");
    }
    // In clear, or with TLS verified against the bench CA, as the floors connect.
    const QString tls =
        server.tlsCa.empty()
            ? QStringLiteral("tls=off\n")
            : QStringLiteral("tls_ca=%1\n").arg(QString::fromStdString(server.tlsCa));
    config.write(QStringLiteral("[connections]\nserver=%1\nport=%2\nuser=%3\npassword=%4\n"
                                "database=%5\n%7\n[queue]\ninterval=%6\n")
                     .arg(QString::fromStdString(server.host))
                     .arg(server.port)
                     .arg(QString::fromStdString(server.deskUser),
                          QString::fromStdString(server.deskPassword),
                          QString::fromStdString(server.database))
                     .arg(intervalMs)
                     .arg(tls)
                     .toUtf8());
    config.close();

    Paths::setInstallFolderOverride(root);
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(root);
    MessageBox::setWatcher([this](QMessageBox& box, const MessageBox::Shown& shown) {
        ++m_boxes;
        m_lastBox = shown.text;
        box.accept();
    });
    SoundOutput::setObserver([this](const QString&) { ++m_sounds; });
    m_dm = std::make_unique<Tdm>();
    m_window = std::make_unique<TfMain>(*m_dm);
}

BenchDesk::~BenchDesk() {
    m_window.reset();
    m_dm.reset();
    SoundOutput::setObserver({});
    MessageBox::setWatcher({});
    QDir::setCurrent(m_previousDir);
    Paths::setInstallFolderOverride(QString());
}

void BenchDesk::startAndSignIn() {
    m_window->showAtStartup();
    m_window->lbeUsername->setText(QString::fromLatin1(BenchOperator::kUser));
    m_window->lbePassword->setText(QString::fromLatin1(BenchOperator::kPassword));
    m_window->btLoginClick();
    if (m_window->state().LoginState != QLatin1String("LI")) {
        throw std::runtime_error("the desk did not sign in (run hall_load fill first): " +
                                 m_lastBox.toStdString());
    }
}

void BenchDesk::silenceNextCue() {
    m_window->lbSisaAntrian->setText(QStringLiteral("1000000"));
}
