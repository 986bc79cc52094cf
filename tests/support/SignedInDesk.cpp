// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SignedInDesk.h"

#include <QtTest>

#include "desk/TfMain.h"

// Seeds the operator and the queue, calls tickets, and only then starts the desk and signs in, so
// the desk finds that state from its first look at the server.
SignedInDesk::SignedInDesk(const DeskSetup& setup) : DeskHarness(setup.interval), op(setup.op) {
    seed(op);
    setWaiting(op.tenant, setup.waiting);
    for (int i = 0; i < setup.called; ++i) {
        callNext(op.tenant, op.loket);
    }
    start();
    signIn(op);
    // Read straight after the click, without waiting.
    m_signedIn = window().state().LoginState == QLatin1String("LI") && boxes.count() == 0;
    if (!m_signedIn) {
        qWarning("the desk did not sign in %s (login state %s); its boxes:\n%s",
                 qPrintable(op.user), qPrintable(window().state().LoginState),
                 qPrintable(boxes.texts()));
    }
}
