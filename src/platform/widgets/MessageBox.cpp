// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

// Shows modal message boxes: the four kind-named calls pass through show(), which builds the box
// on the stack and blocks in exec() until it closes. The static watcher and open count are shared
// by all boxes.
MessageBox::Watcher MessageBox::s_watcher;
int MessageBox::s_open = 0;

void MessageBox::warning(const QString& text) {
    show(Kind::Warning, text, programTitle());
}

void MessageBox::information(const QString& text) {
    show(Kind::Information, text, programTitle());
}

void MessageBox::error(const QString& text, const QString& title) {
    show(Kind::Error, text, title);
}

void MessageBox::plain(const QString& text) {
    show(Kind::Plain, text, programTitle());
}

// "MyDesk.bin.old" gives "Mydesk"; a name that starts with a full stop gives an empty title.
QString MessageBox::programTitle() {
    // The executable's file name up to its first full stop, every character after the
    // first in lower case.
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    return name.left(1) + name.mid(1).toLower();
}

void MessageBox::show(Kind kind, const QString& text, const QString& title) {
    // Indexed by Kind, so the order must match the enumerators.
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Information,
                                              QMessageBox::Critical, QMessageBox::NoIcon};
    QMessageBox box(icons[static_cast<int>(kind)], title,
                    QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    const Shown shown{kind, text, title};
    if (s_watcher) {
        // A copy, so replacing the watcher before the timer fires does not affect this box.
        Watcher watcher = s_watcher;
        // Queued before exec() blocks, this fires in the box's event loop; with the box as context
        // it is dropped if the box goes first.
        QTimer::singleShot(0, &box, [&box, watcher, shown] { watcher(box, shown); });
    }
    ++s_open;
    box.exec();
    --s_open;
}

void MessageBox::setWatcher(Watcher watcher) {
    s_watcher = std::move(watcher);
}

int MessageBox::openCount() {
    return s_open;
}
