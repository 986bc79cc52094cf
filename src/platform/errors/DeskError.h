// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// An error that carries a message for the operator. Every failure that the desk shows
// (database, configuration file, probe, conversion) travels as one of these.
class DeskError : public std::runtime_error {
public:
    explicit DeskError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The message of any caught exception, as the operator should read it.
inline QString errorMessage(const std::exception& e) {
    if (auto* desk = dynamic_cast<const DeskError*>(&e)) {
        return desk->message();
    }
    return QString::fromUtf8(e.what());
}
