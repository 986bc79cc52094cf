// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QMessageBox;

// Every box of the desk goes through here: a modal QMessageBox of the given kind with one
// OK button. Line breaks in a text are single carriage returns.
//
// Tests install a watcher that is called once the box is on screen, inside the box's own
// modal loop; it can read the box and close it at once or later, so a test never hangs on
// a modal box, nested boxes included.
class MessageBox {
public:
    enum class Kind { Warning, Information, Error, Plain };

    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };
    using Watcher = std::function<void(QMessageBox& box, const Shown& shown)>;

    static void warning(const QString& text);
    static void information(const QString& text);
    static void error(const QString& text, const QString& title);
    static void plain(const QString& text);

    static void show(Kind kind, const QString& text, const QString& title);

    // The caption of every box that names none: the program's title.
    static QString programTitle();

    static void setWatcher(Watcher watcher);

    // How many boxes are open right now (nested ones counted).
    static int openCount();

private:
    static Watcher s_watcher;
    static int s_open;
};
