// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PaintedText.h"

#include <QAccessibleWidget>

#include "platform/widgets/LedDisplay.h"
#include "platform/widgets/Panel.h"

namespace {

// Gives LedDisplay and Panel an accessible role and name taken from their captions. Qt calls
// factory() with an object's class name, and the resulting interface asks paintedText() at each
// query, so it stores no text that could go stale. announceChange() prompts readers to query
// again.
QString paintedText(const QWidget* widget) {
    if (const auto* led = qobject_cast<const LedDisplay*>(widget)) {
        return led->caption();
    }
    if (const auto* panel = qobject_cast<const Panel*>(widget)) {
        return panel->caption();
    }
    return {};
}

class PaintedTextInterface : public QAccessibleWidget {
public:
    explicit PaintedTextInterface(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        return paintedText(widget()).isEmpty() ? QAccessible::Pane : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override {
        // A name set explicitly on the widget wins over its caption.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return paintedText(widget());
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("LedDisplay") || className == QLatin1String("Panel")) {
        return new PaintedTextInterface(static_cast<QWidget*>(object));
    }
    // Null tells Qt to look for an interface elsewhere.
    return nullptr;
}

}  // namespace

namespace PaintedText {

void installInterfaces() {
    // The static initialiser runs once, however many widgets are constructed.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
}

void announceChange(QObject* widget) {
    // The caption must already be updated, as a reader may ask for it in response.
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace PaintedText
