// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "platform/services/Paths.h"
#include "support/TestServer.h"

// Supplies fixtures that change a program-wide setting for as long as they live: one hooks into
// message boxes, the other fills a temporary folder and makes it the install folder. Their
// destructors clear the setting instead of putting an earlier one back, so two fixtures of the
// same kind must not overlap. The configuration is written separately, on request, into the
// temporary folder.
QString kindName(MessageBox::Kind kind) {
    switch (kind) {
        case MessageBox::Kind::Warning:
            return QStringLiteral("Warning");
        case MessageBox::Kind::Information:
            return QStringLiteral("Information");
        case MessageBox::Kind::Error:
            return QStringLiteral("Error");
        case MessageBox::Kind::Plain:
            return QStringLiteral("Plain");
    }
    return {};
}

BoxRecorder::BoxRecorder() {
    // The watcher holds a pointer to this object, which is why the destructor has to remove it.
    MessageBox::setWatcher([this](QMessageBox& box, const MessageBox::Shown& shown) {
        // Recorded before the callback runs, so onShown already finds this box as the last entry.
        boxes.append(shown);
        if (onShown) {
            onShown(shown);
        }
        // The box is the timer's context: if it is destroyed before the time is up, accept() is
        // not called. With holdMs at 0 the timer fires as soon as an event loop runs.
        QTimer::singleShot(holdMs, &box, &QMessageBox::accept);
    });
}

BoxRecorder::~BoxRecorder() {
    MessageBox::setWatcher({});
}

QString BoxRecorder::texts() const {
    QStringList lines;
    for (const auto& b : boxes) {
        lines << kindName(b.kind) + QStringLiteral(": ") + b.text;
    }
    return lines.join(QLatin1Char('\n'));
}

DeskFolder::DeskFolder() {
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("lib"));
    for (const QString& sub :
         {QStringLiteral("image"), QStringLiteral("audio"), QStringLiteral("config-default")}) {
        root.mkpath(sub);
        QDir from(QStringLiteral(DESK_BUILD_DESK_DIR "/") + sub);
        for (const QString& name : from.entryList(QDir::Files)) {
            // Copies, so that a test can change or delete its files without touching the build's.
            QFile::copy(from.filePath(name), root.filePath(sub + QLatin1Char('/') + name));
        }
    }
    QFile::link(QStringLiteral(DESK_BUILD_DESK_DIR "/lib/libmariadb.so.3"),
                root.filePath(QStringLiteral("lib/libmariadb.so.3")));
    Paths::setInstallFolderOverride(m_dir.path());
}

DeskFolder::~DeskFolder() {
    Paths::setInstallFolderOverride(QString());
}

void DeskFolder::writeConfig(const QMap<QString, QString>& connections, const QString& interval) {
    QFile f(file(QStringLiteral("config/configuration.ini")));
    // On failure QVERIFY records it and leaves only this function; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[connections]\n";
    // A QMap runs in key order, so the entries are written alphabetically, "database" first,
    // whatever order the caller gave.
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    }
    text += "\n[queue]\ninterval=" + interval.toUtf8() + '\n';
    f.write(text);
}

void DeskFolder::writeServerConfig(const QString& interval) {
    writeConfig({{QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                 {QStringLiteral("port"), QString::number(TestServer::port())},
                 {QStringLiteral("user"), TestServer::deskUser()},
                 {QStringLiteral("password"), TestServer::deskPassword()},
                 {QStringLiteral("database"), TestServer::database()}},
                interval);
}
