// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/LayarPoller.h"

#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <optional>

#include "data/DbError.h"
#include "platform/errors/DeskError.h"
#include "queue/ServiceFault.h"

namespace {

// The server's clock as the service writes it ("YYYY-MM-DD hh:mm:ss.ffffff"), to the
// millisecond. Kept as UTC, so that no daylight-saving rule of this machine moves it.
QDateTime serverTime(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 12).leftJustified(12, QLatin1Char('0')),
                                         QStringLiteral("HH:mm:ss.zzz"));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

QString serverText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The call as the screen takes it; nothing for a row that does not read as a call.
std::optional<CallEvent> callEvent(const LayarCall& row) {
    bool idOk = false;
    bool numberOk = false;
    CallEvent e;
    e.callId = row.callId.toLongLong(&idOk);
    e.ticketId = row.ticketId.toLongLong();
    e.tenantId = row.tenantId;
    e.letter = row.letter.trimmed();
    e.number = row.number.toInt(&numberOk);
    e.loket = row.loket.trimmed();
    e.calledAt = serverTime(row.calledAt);
    e.recall = row.recall == u"1";
    if (!idOk || !numberOk || !e.calledAt.isValid()) {
        return std::nullopt;
    }
    return e;
}

}  // namespace

LayarPoller::LayarPoller(const QString& clientLibrary, ConnectionSettings settings,
                         const QStringList& tenants)
    : m_settings(std::move(settings)),
      m_tenants(tenants.join(QLatin1Char(','))),
      m_db(clientLibrary) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LayarPoller::poll);
}

LayarPoller::~LayarPoller() {
    m_db.client().close();
    m_settings.wipePassword();
}

void LayarPoller::start() {
    m_running.start();
    m_db.client().apply(m_settings);
    poll();
}

void LayarPoller::poll() {
    QElapsedTimer took;
    took.start();
    try {
        const QList<LayarCall> rows =
            m_db.client().layarCalls(m_tenants, serverText(m_feed.pollFrom()));
        QList<CallEvent> events;
        for (const LayarCall& row : rows) {
            if (const auto e = callEvent(row)) {
                events.append(*e);
            }
        }
        const QDateTime now = rows.isEmpty() ? QDateTime() : serverTime(rows.last().serverTime);
        QList<CallFeed::NewCall> fresh = m_feed.take(events, now);
        if (m_first) {
            // The moment this display started, by the server's clock: what was called before
            // it is the starting screen; what was called since (while the server could not
            // be reached) is announced as any other call.
            const QDateTime started = now.addMSecs(-m_running.elapsed());
            for (CallFeed::NewCall& n : fresh) {
                n.fresh = n.fresh && n.call.calledAt >= started;
            }
            m_first = false;
        }
        if (!fresh.isEmpty()) {
            emit calls(fresh);
        }
        if (m_polls++ % kWaitingEvery == 0) {
            emit waiting(m_db.client().layarWaiting(m_tenants));
        }
        emit polled();
        m_pauseMs = kPollMs;
        m_timer.start(std::max<int>(0, kPollMs - static_cast<int>(took.elapsed())));
    } catch (const std::exception& e) {
        m_db.client().close();
        m_polls = 0;
        const auto* db = dynamic_cast<const DbError*>(&e);
        emit failed(errorMessage(e), db ? ServiceFault::forAdministrator(*db) : QString());
        m_timer.start(m_pauseMs);
        m_pauseMs = std::min(m_pauseMs * 2, kMaxPauseMs);
    }
}
