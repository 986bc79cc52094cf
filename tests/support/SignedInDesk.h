// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "support/DeskHarness.h"

// What a signed-in desk starts with. Designated initializers follow this order:
//   SignedInDesk desk({.op = other, .interval = "100", .waiting = 3, .called = 1});
struct DeskSetup {
    Operator op = {};
    // The [queue] interval of its configuration, in milliseconds.
    QString interval = QStringLiteral("60000");
    // Today's tickets of the operator's tenant; the lowest `called` of them were called at
    // the operator's counter before the desk started.
    int waiting = 0;
    int called = 0;
};

// The desk signed in against the test server: the operator seeded, today's queue of the
// tenant made anew, the desk started and the account signed in through the login panel.
// Everything it changed is undone at its end (see DeskHarness).
//
//   SignedInDesk desk({.waiting = 3});
//   QVERIFY(desk.signedIn());
class SignedInDesk : public DeskHarness {
public:
    explicit SignedInDesk(const DeskSetup& setup = {});

    const Operator op;

    TfMain& w() { return window(); }
    // The desk reached the signed-in state without a box; a failed sign-in is logged with
    // the boxes it showed.
    bool signedIn() const { return m_signedIn; }

private:
    bool m_signedIn = false;
};
