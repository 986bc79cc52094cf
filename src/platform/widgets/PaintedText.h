// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;

// Screen readers read the texts the desk paints itself (a panel's caption, the LED sign):
// such a widget is exposed as static text named by what it shows, a pane when it shows
// nothing, and announces each change of its text.
namespace PaintedText {

// Makes the accessibility interface of the desk's painted widgets known; their
// constructors call it, so it is in place before anything asks for one.
void installInterfaces();

// Tells assistive technology that the widget now shows another text.
void announceChange(QObject* widget);

}  // namespace PaintedText
