// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DeskHarness;

// The test server killed under a desk that polls it. The first box of the outage is held
// open for `holdMs` while the desk's timer keeps ticking in the box's modal loop; then the
// server is started again and the box dismissed. Records what the desk did meanwhile.
//
//   ServerOutage outage(desk, 2000);
//   QTRY_VERIFY_WITH_TIMEOUT(outage.over(), 20000);
//   QCOMPARE(outage.checksWhileHeld, 0);
class ServerOutage {
public:
    ServerOutage(DeskHarness& desk, int holdMs);
    ~ServerOutage();
    ServerOutage(const ServerOutage&) = delete;
    ServerOutage& operator=(const ServerOutage&) = delete;

    // The box was held and the server is back.
    bool over() const { return m_over; }

    int boxesWhileHeld = -1;   // the boxes recorded by the end of the hold
    int checksWhileHeld = -1;  // the checks the desk counted during the hold
    int mostOpen = 0;          // the most boxes open at once, over the whole outage

private:
    DeskHarness& m_desk;
    bool m_holding = false;
    bool m_over = false;
};
