// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// A control of a window, found by the object name the window gives it, as the window's own
// code names it:
//   QTest::mouseClick(control<QToolButton>(w, "btnCall"), Qt::LeftButton);
// A control that is not there ends the test program with its name, instead of a crash.
template <typename Control>
Control* control(const QObject& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               Control::staticMetaObject.className(), name);
    }
    return found;
}
