// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "layar/CallEvent.h"
#include "layar/CallSequencer.h"
#include "layar/LayarSettings.h"

class QLabel;
class LedDisplay;

// The hall display's screen: the latest call huge, the last calls, what each tenant of the
// zone has waiting, the office, clock and date, and a running text. Every size is a share of
// the window's height, so one layout serves 720p to 4K. Nothing here waits: calls, counts and
// the connection state are handed in and shown.
class LayarWindow : public QWidget {
    Q_OBJECT
public:
    // The smallest text the screen shows, as a share of its height: 4 % (31 px on 768 lines,
    // 43 px on 1080). On a 55-inch screen its capitals stand about 20 mm high, some 7 minutes
    // of arc from 10 m, above the 5 that normal sight needs. What does not fit at its size is
    // shortened with an ellipsis, never made smaller.
    static constexpr double kMinTextShare = 0.04;

    explicit LayarWindow(const LayarSettings& settings, QWidget* parent = nullptr);

    // A new call: it heads the last calls at once, and takes the latest-call place once the
    // calls before it have held it (shorter while calls wait: CallSequencer).
    void enqueueCall(const CallEvent& call);
    // An old call: it joins the last calls in the order made, without a flash; it takes the
    // latest-call place only when no call holds or waits for it and it is the newest there.
    void listCall(const CallEvent& call);
    void setWaiting(const QList<ZoneTenant>& tenants);
    // The tenant's full name, as the voice says it after the counter and assistive technology
    // reads it: empty in a zone of one tenant, which needs none. The screen shows it where it
    // fits at the text's own size, the tenant's short name elsewhere.
    QString tenantName(const QString& tenantId) const;
    // While down, a small mark tells since when the data could not be read.
    void setConnected(bool connected, const QDateTime& since = {});
    // A message naming the file and the key of a bad setting, over the bottom of the screen
    // (the waiting counts and the running text), never over the calls; empty hides it.
    void showSettingsError(const QString& message);
    // Sets the clock and date; a timer calls it every second with the current time.
    void showTime(const QDateTime& now);

    void setHoldMs(int ms) { m_sequencer.setHoldMs(ms); }
    void setBlinkMs(int ms) { m_blink.setInterval(ms); }

    std::optional<CallEvent> latestCall() const { return m_latest; }
    qsizetype callsWaiting() const { return m_sequencer.waiting(); }
    bool blinking() const { return m_blink.isActive(); }
    // The rows of the last calls as shown, newest first: the texts of a row joined by " | ".
    QStringList historyRows() const;
    QStringList waitingRows() const;
    QString connectionMark() const;
    QString settingsError() const;
    QString clockText() const;
    QString dateText() const;
    QWidget* latestCallWidget() const { return m_callPanel; }
    int ticketPixelSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct HistoryRow {
        QLabel* ticket;
        QLabel* loket;
        QLabel* time;
        QLabel* recall;
    };

    QLabel* label(QWidget* parent, Qt::Alignment align, const QColor& color);
    void present(const CallEvent& call);
    void showLatest(const CallEvent& call);
    // Fits the latest call's number and tenant to their places.
    void fitLatest();
    void trimHistory();
    void blinkStep();
    void fillHistory();
    void scrollText();
    // The zone's tenant of that id, whose name the screen shows; none in a zone of one.
    const ZoneTenant* namedTenant(const QString& tenantId) const;
    void layOut();
    void layOutHistory(int left, int top, int width, int height);
    void layOutWaiting(int width, int height);

    const LayarSettings m_settings;
    CallSequencer m_sequencer;
    std::optional<CallEvent> m_latest;
    QList<CallEvent> m_history;
    QList<ZoneTenant> m_tenants;

    QLabel* m_office;
    QLabel* m_date;
    QLabel* m_clock;
    QLabel* m_mark;
    QWidget* m_callPanel;
    QLabel* m_callTitle;
    QLabel* m_ticket;
    QLabel* m_loket;
    QLabel* m_tenant;
    QLabel* m_historyTitle;
    QList<HistoryRow> m_rows;
    QWidget* m_waitingBand;
    QList<QLabel*> m_waiting;
    LedDisplay* m_led;
    QLabel* m_error;

    QTimer m_blink;
    int m_blinksLeft = 0;
    QTimer m_clockTimer;
    QTimer m_scroll;
    int m_scrollAt = 0;
};
