// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/LayarWindow.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>

#include "platform/language/IndonesianDate.h"
#include "platform/widgets/LedDisplay.h"

namespace {

// Heights as shares of the window's height.
constexpr double kOfficeShare = 0.045;
constexpr double kDateShare = 0.035;
constexpr double kClockShare = 0.05;
constexpr double kTitleShare = 0.05;
constexpr double kTicketShare = 0.28;
constexpr double kLoketShare = 0.10;
constexpr double kTenantShare = 0.045;
constexpr double kRowShare = 0.042;
constexpr double kMarkShare = 0.03;
constexpr double kErrorShare = 0.03;

// Characters of the running text the sign shows at once.
constexpr int kSignWidth = 48;
constexpr int kBlinks = 3;

QColor dim(const QColor& c) {
    return QColor::fromRgbF(c.redF() * 0.7f, c.greenF() * 0.7f, c.blueF() * 0.7f);
}

void setPixelHeight(QWidget* w, int px, bool bold = true) {
    QFont f = w->font();
    f.setPixelSize(std::max(1, px));
    f.setBold(bold);
    w->setFont(f);
}

// As setPixelHeight, smaller where the label's text would not fit its width.
void fitPixelHeight(QLabel* l, int px, bool bold = true) {
    setPixelHeight(l, px, bold);
    const int room = l->width() - 2;
    const int needed = l->fontMetrics().horizontalAdvance(l->text());
    if (needed > room && room > 0) {
        setPixelHeight(l, px * room / needed, bold);
    }
}

// Gives the label a text that screen readers read as it is shown.
void setText(QLabel* l, const QString& text) {
    l->setText(text);
    l->setAccessibleName(text);
}

}  // namespace

LayarWindow::LayarWindow(const LayarSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setWindowTitle(QStringLiteral("Layar Antrian"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, settings.background);
    setPalette(p);

    m_office = label(this, Qt::AlignLeft | Qt::AlignVCenter, settings.text);
    setText(m_office, settings.officeName);
    m_date = label(this, Qt::AlignRight | Qt::AlignVCenter, settings.text);
    m_clock = label(this, Qt::AlignRight | Qt::AlignVCenter, settings.number);
    m_mark = label(this, Qt::AlignCenter, QColor(255, 255, 255));
    m_mark->setStyleSheet(QStringLiteral("background:#c00000; border-radius:6px;"));
    m_mark->hide();

    m_callPanel = new QWidget(this);
    m_callPanel->setAccessibleName(QStringLiteral("Belum ada panggilan"));
    m_callTitle = label(m_callPanel, Qt::AlignCenter, settings.text);
    setText(m_callTitle, QStringLiteral("NOMOR ANTRIAN"));
    m_ticket = label(m_callPanel, Qt::AlignCenter, settings.number);
    setText(m_ticket, QStringLiteral("-"));
    m_loket = label(m_callPanel, Qt::AlignCenter, settings.text);
    m_tenant = label(m_callPanel, Qt::AlignCenter, dim(settings.text));

    m_historyTitle = label(this, Qt::AlignLeft | Qt::AlignVCenter, settings.text);
    setText(m_historyTitle, QStringLiteral("PANGGILAN TERAKHIR"));
    for (int i = 0; i < settings.history; ++i) {
        m_rows.append({label(this, Qt::AlignLeft | Qt::AlignVCenter, settings.number),
                       label(this, Qt::AlignLeft | Qt::AlignVCenter, settings.text),
                       label(this, Qt::AlignRight | Qt::AlignVCenter, dim(settings.text)),
                       label(this, Qt::AlignCenter, settings.background)});
        m_rows.last().recall->setStyleSheet(
            QStringLiteral("background:%1; border-radius:4px;").arg(settings.number.name()));
        m_rows.last().recall->hide();
    }

    m_waitingBand = new QWidget(this);
    m_waitingBand->setAutoFillBackground(true);
    QPalette band = m_waitingBand->palette();
    band.setColor(QPalette::Window, settings.background.lighter(200).name() == "#000000"
                                        ? QColor(28, 28, 36)
                                        : settings.background.lighter(130));
    m_waitingBand->setPalette(band);

    m_led = new LedDisplay(this);
    m_led->setSegmentOnColor(settings.led);
    m_led->setSegmentOffColor(QColor::fromRgbF(
        settings.led.redF() * 0.18f, settings.led.greenF() * 0.18f, settings.led.blueF() * 0.18f));
    m_led->setAccessibleName(settings.runningText);

    m_error = label(this, Qt::AlignCenter, QColor(255, 255, 255));
    m_error->setObjectName(QStringLiteral("settingsError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("background:#b00000; border:4px solid white;"));
    m_error->hide();

    connect(&m_sequencer, &CallSequencer::shown, this, &LayarWindow::present);
    m_blink.setInterval(350);
    connect(&m_blink, &QTimer::timeout, this, &LayarWindow::blinkStep);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this,
            [this] { showTime(QDateTime::currentDateTime()); });
    m_clockTimer.start();
    m_scroll.setInterval(250);
    connect(&m_scroll, &QTimer::timeout, this, &LayarWindow::scrollText);
    m_scroll.start();
    scrollText();
    showTime(QDateTime::currentDateTime());
    resize(1280, 720);
}

QLabel* LayarWindow::label(QWidget* parent, Qt::Alignment align, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setAlignment(align);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

void LayarWindow::enqueueCall(const CallEvent& call) {
    m_history.prepend(call);
    trimHistory();
    fillHistory();
    m_sequencer.push(call);
}

void LayarWindow::listCall(const CallEvent& call) {
    const auto later = [&call](const CallEvent& c) {
        return c.calledAt != call.calledAt ? c.calledAt > call.calledAt : c.callId > call.callId;
    };
    // The history is newest first: the call goes after every later one.
    const auto at = std::find_if_not(m_history.begin(), m_history.end(), later);
    const bool newest = at == m_history.begin();
    m_history.insert(at, call);
    trimHistory();
    fillHistory();
    if (newest && m_sequencer.idle()) {
        showLatest(call);
    }
}

void LayarWindow::present(const CallEvent& call) {
    showLatest(call);
    m_blinksLeft = kBlinks * 2;
    m_blink.start();
}

void LayarWindow::trimHistory() {
    while (m_history.size() > m_rows.size()) {
        m_history.removeLast();
    }
}

void LayarWindow::showLatest(const CallEvent& call) {
    m_latest = call;
    setText(m_callTitle,
            call.recall ? QStringLiteral("PANGGILAN ULANG") : QStringLiteral("NOMOR ANTRIAN"));
    setText(m_ticket, call.ticketText());
    setText(m_loket, QStringLiteral("LOKET %1").arg(call.loket));
    setText(m_tenant, tenantName(call.tenantId));
    const QString spoken =
        QStringList{m_callTitle->text(), m_ticket->text(), m_loket->text(), m_tenant->text()}
            .join(QLatin1Char(' '))
            .trimmed();
    // Sends the name change to assistive technology, which announces the new call.
    m_callPanel->setAccessibleName(spoken);
}

void LayarWindow::blinkStep() {
    --m_blinksLeft;
    QPalette p = m_ticket->palette();
    p.setColor(QPalette::WindowText,
               m_blinksLeft % 2 == 1 ? m_settings.background : m_settings.number);
    m_ticket->setPalette(p);
    if (m_blinksLeft <= 0) {
        m_blink.stop();
    }
}

QString LayarWindow::loketText(const CallEvent& call) const {
    const QString loket = QStringLiteral("Loket %1").arg(call.loket);
    const QString tenant = tenantName(call.tenantId);
    return tenant.isEmpty() ? loket : loket + QLatin1Char(' ') + tenant;
}

QString LayarWindow::tenantName(const QString& tenantId) const {
    return m_tenantNames.size() > 1 ? m_tenantNames.value(tenantId) : QString();
}

void LayarWindow::fillHistory() {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const HistoryRow& row = m_rows.at(i);
        const bool used = i < m_history.size();
        const CallEvent call = used ? m_history.at(i) : CallEvent{};
        setText(row.ticket, used ? call.ticketText() : QString());
        setText(row.loket, used ? loketText(call) : QString());
        setText(row.time, used ? call.calledAt.toString(QStringLiteral("HH:mm")) : QString());
        setText(row.recall, QStringLiteral("ULANG"));
        row.recall->setVisible(used && call.recall);
    }
    layOut();
}

QStringList LayarWindow::historyRows() const {
    QStringList rows;
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const HistoryRow& row = m_rows.at(i);
        QStringList parts{row.ticket->text(), row.loket->text(), row.time->text()};
        if (!row.recall->isHidden()) {
            parts << row.recall->text();
        }
        rows << parts.join(QStringLiteral(" | "));
    }
    return rows;
}

void LayarWindow::setWaiting(const QList<ZoneTenant>& tenants) {
    m_tenantNames.clear();
    for (const ZoneTenant& t : tenants) {
        m_tenantNames.insert(t.id, t.name);
    }
    while (m_waiting.size() < tenants.size()) {
        m_waiting << label(m_waitingBand, Qt::AlignCenter, m_settings.text);
        m_waiting.last()->show();
    }
    while (m_waiting.size() > tenants.size()) {
        delete m_waiting.takeLast();
    }
    for (qsizetype i = 0; i < tenants.size(); ++i) {
        setText(
            m_waiting.at(i),
            QStringLiteral("%1  %2 menunggu").arg(tenants.at(i).name).arg(tenants.at(i).waiting));
    }
    fillHistory();
    layOut();
}

QStringList LayarWindow::waitingRows() const {
    QStringList rows;
    for (const QLabel* l : m_waiting) {
        rows << l->text();
    }
    return rows;
}

void LayarWindow::setConnected(bool connected, const QDateTime& since) {
    if (connected) {
        m_mark->hide();
        return;
    }
    setText(m_mark,
            QStringLiteral("Koneksi terputus %1").arg(since.toString(QStringLiteral("HH:mm"))));
    m_mark->show();
    m_mark->raise();
    layOut();
}

QString LayarWindow::connectionMark() const {
    return m_mark->isHidden() ? QString() : m_mark->text();
}

void LayarWindow::showSettingsError(const QString& message) {
    setText(m_error, message);
    m_error->setVisible(!message.isEmpty());
    m_error->raise();
}

QString LayarWindow::settingsError() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

void LayarWindow::showTime(const QDateTime& now) {
    setText(m_clock, now.toString(QStringLiteral("HH:mm:ss")));
    setText(m_date, IndonesianDate::longDate(now.date()));
}

QString LayarWindow::clockText() const {
    return m_clock->text();
}
QString LayarWindow::dateText() const {
    return m_date->text();
}
int LayarWindow::ticketPixelSize() const {
    return m_ticket->font().pixelSize();
}

void LayarWindow::scrollText() {
    const QString text =
        m_settings.runningText.isEmpty() ? m_settings.officeName : m_settings.runningText;
    const QString loop = text + QStringLiteral("   ***   ");
    QString shown;
    for (int i = 0; i < kSignWidth; ++i) {
        shown += loop.at((m_scrollAt + i) % loop.size());
    }
    m_scrollAt = (m_scrollAt + 1) % loop.size();
    m_led->setCaption(shown);
}

void LayarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void LayarWindow::layOut() {
    const int w = width();
    const int h = height();
    const auto px = [h](double share) { return static_cast<int>(h * share + 0.5); };
    const int margin = px(0.02);

    // The header: office on the left, date and clock on the right.
    m_office->setGeometry(margin, margin, w * 6 / 10, px(0.10));
    fitPixelHeight(m_office, px(kOfficeShare));
    setPixelHeight(m_date, px(kDateShare), false);
    setPixelHeight(m_clock, px(kClockShare));
    m_date->setGeometry(w / 2, margin, w / 2 - margin, px(0.045));
    m_clock->setGeometry(w / 2, margin + px(0.045), w / 2 - margin, px(0.06));
    setPixelHeight(m_mark, px(kMarkShare));
    m_mark->adjustSize();
    m_mark->setGeometry(margin, px(0.125), m_mark->width() + px(0.03), px(0.045));

    // The latest call: the left three fifths of the middle.
    const int top = px(0.17);
    const int callWidth = w * 3 / 5;
    m_callPanel->setGeometry(0, top, callWidth, px(0.55));
    setPixelHeight(m_callTitle, px(kTitleShare));
    setPixelHeight(m_ticket, px(kTicketShare));
    setPixelHeight(m_loket, px(kLoketShare));
    setPixelHeight(m_tenant, px(kTenantShare), false);
    m_callTitle->setGeometry(0, 0, callWidth, px(0.07));
    m_ticket->setGeometry(0, px(0.07), callWidth, px(0.31));
    m_loket->setGeometry(0, px(0.38), callWidth, px(0.12));
    m_tenant->setGeometry(0, px(0.50), callWidth, px(0.05));

    // The last calls on the right.
    const int left = callWidth + margin;
    const int listWidth = w - left - margin;
    setPixelHeight(m_historyTitle, px(kTitleShare * 0.8));
    m_historyTitle->setGeometry(left, top, listWidth, px(0.06));
    const int rowHeight = px(0.49) / std::max<qsizetype>(1, m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const HistoryRow& row = m_rows.at(i);
        const int y = top + px(0.065) + static_cast<int>(i) * rowHeight;
        row.ticket->setGeometry(left, y, listWidth * 24 / 100, rowHeight);
        row.loket->setGeometry(left + listWidth * 24 / 100, y, listWidth * 45 / 100, rowHeight);
        row.recall->setGeometry(left + listWidth * 69 / 100, y + rowHeight / 6,
                                listWidth * 13 / 100, rowHeight * 2 / 3);
        row.time->setGeometry(left + listWidth * 82 / 100, y, listWidth * 18 / 100, rowHeight);
        for (QLabel* l : {row.ticket, row.loket, row.time}) {
            fitPixelHeight(l, px(kRowShare));
        }
        fitPixelHeight(row.recall, px(kRowShare * 0.6));
    }

    // What each tenant has waiting, then the running text.
    m_waitingBand->setGeometry(0, px(0.74), w, px(0.11));
    const qsizetype n = std::max<qsizetype>(1, m_waiting.size());
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        m_waiting.at(i)->setGeometry(static_cast<int>(w * i / n), 0, static_cast<int>(w / n),
                                     px(0.11));
        fitPixelHeight(m_waiting.at(i), px(kRowShare));
    }
    m_led->setGeometry(margin, px(0.865), w - 2 * margin, px(0.12));

    // A settings message covers the waiting counts and the running text, never the calls.
    setPixelHeight(m_error, px(kErrorShare));
    m_error->setGeometry(margin, px(0.74), w - 2 * margin, h - px(0.74) - margin);
}
