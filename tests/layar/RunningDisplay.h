// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtTest>

#include "LayarZone.h"
#include "VoiceCapture.h"
#include "layar/LayarApp.h"

// The display in the test's process and what it heard and received.
namespace RunningLayar {

using namespace VoiceCapture;

// What the hall should hear for a call: each recorded fragment by name, and "?" for a piece
// the voice synthesises (the tenant's name), which no recording matches.
inline QStringList expectedHeard(const CallSpeech::Call& call) {
    QStringList out;
    for (const Piece& p : CallSpeech::pieces(call)) {
        out << (p.fragment ? p.describe() : QStringLiteral("?"));
    }
    return out;
}

// The same for the short form said while calls wait.
inline QStringList expectedShort(const CallSpeech::Call& call, bool chime) {
    QStringList out;
    for (const Piece& p : CallSpeech::shortPieces(call, chime)) {
        out << (p.fragment ? p.describe() : QStringLiteral("?"));
    }
    return out;
}

inline QStringList heard(const Speaker& speaker, const Recordings& recordings) {
    QStringList out;
    for (const Captured& c : speaker.clips()) {
        out << identify(c, recordings);
    }
    return out;
}

// The display running on its folder, with every batch of new calls it received.
struct RunningDisplay {
    explicit RunningDisplay(const QString& folder) : app(folder) {
        QObject::connect(&app, &LayarApp::callsArrived,
                         [this](const QList<CallFeed::NewCall>& calls) { batches << calls; });
        QObject::connect(&app.voice(), &VoiceQueue::finished, [this] { ++announced; });
        app.window().setHoldMs(300);
        app.show(true);
    }
    // Until the first poll has been answered: the tenants' counts are on the screen, after
    // the calls it read (the starting screen, kept apart in `initial`).
    bool ready() {
        const bool answered =
            QTest::qWaitFor([this] { return !app.window().waitingRows().isEmpty(); }, 10000);
        initial = batches;
        batches.clear();
        return answered;
    }
    QList<qint64> ids(qsizetype batch) const {
        QList<qint64> out;
        for (const auto& n : batches.value(batch)) {
            out << n.call.callId;
        }
        return out;
    }

    LayarApp app;
    QList<QList<CallFeed::NewCall>> initial;
    QList<QList<CallFeed::NewCall>> batches;
    int announced = 0;
};

inline qint64 lastCallId(LayarZone& zone, const QString& ticket) {
    return zone.root()
        .value(
            QStringLiteral("SELECT MAX(ap_id) FROM antrian_panggil WHERE ar_id = %1").arg(ticket))
        .toLongLong();
}

}  // namespace RunningLayar
