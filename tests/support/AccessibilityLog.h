// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QString>

class QPlatformAccessibility;

// Name changes as assistive technology would get them. Qt hands accessibility events on only
// while the platform's accessibility is active, as it is when a screen reader runs; the log
// makes it so for its lifetime. One log at a time.
class AccessibilityLog {
public:
    AccessibilityLog();
    ~AccessibilityLog();
    AccessibilityLog(const AccessibilityLog&) = delete;
    AccessibilityLog& operator=(const AccessibilityLog&) = delete;

    // False where the platform has no accessibility: the log then sees nothing.
    bool works() const { return m_platform != nullptr; }

    QList<QObject*> nameChanges;

private:
    static inline AccessibilityLog* s_log = nullptr;
    QPlatformAccessibility* m_platform;
    bool m_wasActive = false;
    QAccessible::UpdateHandler m_previous = nullptr;
};

// The name a screen reader reads for the object.
QString accessibleName(QObject* object);
