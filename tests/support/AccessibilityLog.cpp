// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AccessibilityLog.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// Turns on the platform's accessibility and installs an update handler that adds the object of
// each NameChanged event to nameChanges; the destructor restores the previous handler and active
// state. Without platform accessibility, both do nothing.
AccessibilityLog::AccessibilityLog()
    : m_platform(QGuiApplicationPrivate::platformIntegration()->accessibility()) {
    if (m_platform == nullptr) {
        return;
    }
    m_wasActive = m_platform->isActive();
    m_platform->setActive(true);
    s_log = this;
    // The handler is a plain function pointer, so the lambda cannot capture this and finds the log
    // through s_log.
    m_previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (s_log != nullptr && event->type() == QAccessible::NameChanged) {
            s_log->nameChanges << event->object();
        }
    });
}

AccessibilityLog::~AccessibilityLog() {
    if (m_platform != nullptr) {
        QAccessible::installUpdateHandler(m_previous);
        m_platform->setActive(m_wasActive);
        s_log = nullptr;
    }
}

QString accessibleName(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}
