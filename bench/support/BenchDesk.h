// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "support/BenchServer.h"
#include "support/TestSupport.h"

class Tdm;
class TfMain;

// The real desk inside a benchmark process: a desk folder of its own (install and working
// folder, laid out as the build lays it out) whose configuration points at the bench
// server, the data module and the main window. Every message box is answered at once and
// counted; every sound the desk asks for is counted (and still played).
class BenchDesk {
public:
    // intervalMs: the [queue] interval the configuration gives the desk.
    BenchDesk(const BenchServer& server, int intervalMs);
    ~BenchDesk();
    BenchDesk(const BenchDesk&) = delete;
    BenchDesk& operator=(const BenchDesk&) = delete;

    // The first showing, as the program start runs it, then the sign-in of the bench
    // operator through the login panel. Throws std::runtime_error when it does not sign in.
    void startAndSignIn();
    // Makes the shown waiting count higher than any queue, so that the next check sees no
    // rise and plays no cue.
    void silenceNextCue();

    TfMain& window() { return *m_window; }
    int boxCount() const { return m_boxes.count(); }
    QString lastBox() const {
        return m_boxes.boxes.isEmpty() ? QString() : m_boxes.boxes.last().text;
    }
    int soundCount() const { return m_sounds; }

private:
    DeskFolder m_folder;
    BoxRecorder m_boxes;
    QString m_previousDir;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<TfMain> m_window;
    int m_sounds = 0;
};
