// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StarEcho.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace {

// The application's style, but with "*" as the password character.
class StarEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void showTypedAsStars(QLineEdit& edit) {
    // One style for every password field, living as long as the application.
    static QStyle* const style = [] {
        auto* s = new StarEchoStyle;
        s->setParent(qApp);
        return s;
    }();
    edit.setStyle(style);
    edit.setEchoMode(QLineEdit::Password);
}
