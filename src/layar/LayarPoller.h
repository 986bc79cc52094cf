// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "layar/CallEvent.h"
#include "layar/CallFeed.h"
#include "queue/ConnectionSettings.h"
#include "queue/QueueConnection.h"

// The display's reading of the queue service, on a thread of its own: one connection kept
// open, the zone's calls polled every kPollMs and its waiting counts every kWaitingEvery-th
// poll. Each poll's rows go through the call feed, so only calls not given out before leave
// here, in the order made; those of the first read that were made before the poller started
// are the screen's starting state and count as old. After a failure the connection is dropped and
// made again, with a pause that doubles from kPollMs to kMaxPauseMs. Invoke start() on the poller's
// thread; everything else happens there.
class LayarPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 275;
    static constexpr int kMaxPauseMs = 2000;
    static constexpr int kWaitingEvery = 4;

    LayarPoller(const QString& clientLibrary, ConnectionSettings settings,
                const QStringList& tenants);
    ~LayarPoller() override;

public slots:
    void start();

signals:
    // In this order after each poll: the new calls, when there are any; the waiting counts,
    // when they were read; polled().
    // New calls; fresh ones are young enough (by the server's clock) to be announced.
    void calls(const QList<CallFeed::NewCall>& calls);
    void waiting(const QList<ZoneTenant>& tenants);
    // Every poll the server answered.
    void polled();
    // A poll that failed, with the reason; `fault` is the administrator's message of a failure
    // only the administrator can mend (ServiceFault), empty for any other.
    void failed(const QString& why, const QString& fault);

private:
    void poll();

    ConnectionSettings m_settings;
    const QString m_tenants;
    QueueConnection m_db;
    CallFeed m_feed;
    QTimer m_timer{this};
    bool m_first = true;
    QElapsedTimer m_running;
    int m_pauseMs = kPollMs;
    int m_polls = 0;
};
