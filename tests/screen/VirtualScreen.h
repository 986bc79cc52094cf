// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real X server of the test's own (Xvfb on the first free display, no TCP listener) and
// the two ways a person meets it: looking at the screen and using keyboard and mouse.
// The screen is read from the server's framebuffer file (Xvfb -fbdir), which holds exactly
// what the server shows; input goes through the XTEST extension (xdotool). The server may have
// several screens of their own sizes (X screens :N.0, :N.1, ...), for a test of one program
// on each.
class VirtualScreen {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // Starts the server with screens of these sizes; started() tells whether it came up,
    // error() why not.
    explicit VirtualScreen(const QList<QSize>& screens = {QSize(kWidth, kHeight)});
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool started() const { return !m_display.isEmpty(); }
    QString error() const { return m_error; }
    // ":N", for DISPLAY.
    QString display() const { return m_display; }

    // What the screen shows now.
    QImage grab(int screen = 0) const;

    // The geometry of the mapped top-level window with exactly this title; empty when
    // there is none.
    QRect windowGeometry(const QString& title) const;

    void click(QPoint at, int screen = 0) const;
    void type(const QString& text) const;
    void key(const QString& keysym) const;
    // Puts the pointer in the bottom-right corner, out of every window.
    void parkPointer() const;

private:
    // Runs xdotool with these arguments; its standard output.
    QString xdotool(const QStringList& args) const;

    QTemporaryDir m_dir;
    QProcess m_server;
    QList<QSize> m_screens;
    QString m_display;
    QString m_error;
};
