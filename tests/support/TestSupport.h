// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "platform/widgets/MessageBox.h"

class QMessageBox;

// Records every message box and answers it, so that no test hangs on a modal box.
// By default a box is closed as soon as it is on screen; holdMs keeps it open longer
// (its modal loop keeps running timers meanwhile).
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();

    QList<MessageBox::Shown> boxes;
    int holdMs = 0;
    // Called for each box before it is closed; may interact with the application.
    std::function<void(const MessageBox::Shown&)> onShown;

    int count() const { return static_cast<int>(boxes.size()); }
    QString texts() const;  // every box as "kind: text", one a line, for failure messages
    void clear() { boxes.clear(); }
};

// A desk folder of its own for a test: config/, image/, audio/ and lib/ as the build lays
// them out, with the install folder pointed at it for the test's lifetime.
class DeskFolder {
public:
    DeskFolder();
    ~DeskFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes config/configuration.ini with the given [connections] and [queue] values.
    void writeConfig(const QMap<QString, QString>& connections, const QString& interval);
    // Points the configuration at the test server with the desk account.
    void writeServerConfig(const QString& interval = QStringLiteral("60000"));

private:
    QTemporaryDir m_dir;
};

// "Warning", "Information", "Error" or "Plain".
QString kindName(MessageBox::Kind kind);
