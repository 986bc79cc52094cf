// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ServerOutage.h"

#include <QtTest>
#include <algorithm>

#include "desk/TfMain.h"
#include "platform/widgets/MessageBox.h"
#include "support/DeskHarness.h"

// Hooks the desk's boxes, then kills the server, so the first box of the outage can't be missed.
ServerOutage::ServerOutage(DeskHarness& desk, int holdMs) : m_desk(desk) {
    desk.boxes.onShown = [this, holdMs](const MessageBox::Shown&) {
        mostOpen = std::max(mostOpen, MessageBox::openCount());
        // Waiting below runs the event loop, so further boxes can re-enter here; they only update
        // mostOpen.
        if (m_holding || m_over) {
            return;
        }
        m_holding = true;
        const int before = m_desk.window().state().CheckCounter;
        QTest::qWait(holdMs);
        checksWhileHeld = m_desk.window().state().CheckCounter - before;
        boxesWhileHeld = m_desk.boxes.count();
        // Restarted before returning, while the box is still held.
        TestServer::restart();
        m_holding = false;
        m_over = true;
    };
    TestServer::kill();
}

ServerOutage::~ServerOutage() {
    m_desk.boxes.onShown = {};
}
