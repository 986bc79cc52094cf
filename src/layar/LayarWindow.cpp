// SPDX-License-Identifier: GPL-3.0-or-later
#include "layar/LayarWindow.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>
#include <functional>

#include "platform/language/IndonesianDate.h"
#include "platform/widgets/LedDisplay.h"

namespace {

// Heights as shares of the window's height.
constexpr double kOfficeShare = 0.045;
constexpr double kDateShare = LayarWindow::kMinTextShare;
constexpr double kClockShare = 0.05;
constexpr double kTitleShare = 0.05;
constexpr double kTicketShare = 0.28;
constexpr double kLoketShare = 0.10;
constexpr double kTenantShare = 0.045;
constexpr double kRowShare = 0.042;
constexpr double kMarkShare = LayarWindow::kMinTextShare;
constexpr double kErrorShare = LayarWindow::kMinTextShare;

// Characters of the running text the sign shows at once.
constexpr int kSignWidth = 48;
// Each blink takes two ticks of the blink timer, one hiding the number and one showing it, so
// present() counts twice this many.
constexpr int kBlinks = 3;

// Scales each channel to 70 %, so white becomes a grey of about 179; the result is opaque whatever
// the alpha of `c`.
QColor dim(const QColor& c) {
    return QColor::fromRgbF(c.redF() * 0.7f, c.greenF() * 0.7f, c.blueF() * 0.7f);
}

// A share of the window's height in pixels.
int pixels(int height, double share) {
    // Adding 0.5 before the cut rounds to the nearest pixel: 4 % of 720 is 28.8 and gives 29, not
    // 28.
    return static_cast<int>(height * share + 0.5);
}

QFont sized(QFont f, int px, bool bold = true) {
    // Qt refuses a pixel size of 0 or less, which a very low window would otherwise ask for.
    f.setPixelSize(std::max(1, px));
    f.setBold(bold);
    return f;
}

void setPixelHeight(QWidget* w, int px, bool bold = true) {
    w->setFont(sized(w->font(), px, bold));
}

// Gives the label a text that screen readers read as it is shown.
void setText(QLabel* l, const QString& text) {
    l->setText(text);
    l->setAccessibleName(text);
}

// `text`, shortened with an ellipsis where it is wider than the label.
void setElidedText(QLabel* l, const QString& text) {
    // Measures with the label's present font and width, so both must be set before the call.
    setText(l, l->fontMetrics().elidedText(text, Qt::ElideRight, l->width()));
}

// The tenant's short name for screens, its id where it has none.
QString screenName(const ZoneTenant& t) {
    return t.shortName.isEmpty() ? t.id : t.shortName;
}

// The text `format` makes of the tenant's name that fits `width` pixels: with its full name,
// else with its short name, shortened with an ellipsis if need be.
QString fittingText(const ZoneTenant& t, const QFontMetrics& m, int width,
                    const std::function<QString(const QString&)>& format) {
    const QString full = format(t.name);
    if (m.horizontalAdvance(full) <= width) {
        return full;
    }
    // What `format` adds around the name is measured with an empty name and taken off first. With
    // 300 px in all and 120 px of added text, the short name gets 180. The added text itself is
    // never shortened, so a caller whose added text may be too wide must shorten the result again.
    const int room = width - m.horizontalAdvance(format(QString()));
    return format(m.elidedText(screenName(t), Qt::ElideRight, std::max(0, room)));
}

// The columns of the last calls at one font size: the number, the counter and its tenant,
// and the time, whose place the recall mark takes on a recall's row.
struct HistoryColumns {
    int ticket = 0;
    int gap = 0;
    int time = 0;
    int loket = 0;

    HistoryColumns(const QFontMetrics& m, const QList<CallEvent>& calls, int width) {
        // A floor for the column, so that its width does not change with each short number; a
        // wider number in the list still widens it.
        ticket = m.horizontalAdvance(QStringLiteral("A 888"));
        for (const CallEvent& c : calls) {
            ticket = std::max(ticket, m.horizontalAdvance(c.ticketText()));
        }
        gap = m.horizontalAdvance(QLatin1Char(' '));
        // The mark stands on a coloured box, so it gets a quarter of a line's height beyond its
        // letters.
        time = std::max(m.horizontalAdvance(QStringLiteral("88:88")),
                        m.horizontalAdvance(kRecallMark) + m.height() / 4);
        // The counter takes what is left: of 600 px, with 90 for the number, 110 for the time and
        // gaps of 8, it gets 384.
        loket = width - ticket - time - 2 * gap;
    }

    static inline const QString kRecallMark = QStringLiteral("ULANG");
};

QString loketLead(const CallEvent& call) {
    return QStringLiteral("Loket %1").arg(call.loket);
}

// Rows of the waiting band, each tenant's text "NAME  12 menunggu".
QString waitingCount(const ZoneTenant& t) {
    return QStringLiteral("  %1 menunggu").arg(t.waiting);
}

// The widest date the header shows at this size, so that the office's name never runs
// under it, whatever the day.
int widestDate(const QFontMetrics& m) {
    int widest = 0;
    // Seven days in a row from any date pass through every weekday name once.
    for (int day = 0; day < 7; ++day) {
        widest = std::max(
            widest, m.horizontalAdvance(IndonesianDate::longDate(QDate(2026, 9, 21).addDays(day))));
    }
    // Day 28 exists in every month, February included, and has two digits.
    for (int month = 1; month <= 12; ++month) {
        widest =
            std::max(widest, m.horizontalAdvance(IndonesianDate::longDate(QDate(2026, month, 28))));
    }
    return widest;
}

}  // namespace

// The widgets are all made before the first scrollText() and showTime() and before the resize,
// because those and layOut() use them without checking. The settings are kept as a constant copy,
// so colours, texts and the number of rows stay fixed for the window's life.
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
    // White on red is fixed here and for the settings message, so that both can be read whatever
    // colours the configuration sets.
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
    // The number of rows made here is also the limit trimHistory() keeps the calls to.
    for (int i = 0; i < settings.history; ++i) {
        m_rows.append({label(this, Qt::AlignLeft | Qt::AlignVCenter, settings.number),
                       label(this, Qt::AlignLeft | Qt::AlignVCenter, settings.text),
                       label(this, Qt::AlignRight | Qt::AlignVCenter, dim(settings.text)),
                       label(this, Qt::AlignCenter, settings.background)});
        m_rows.last().ticket->setObjectName(QStringLiteral("historyTicket"));
        m_rows.last().loket->setObjectName(QStringLiteral("historyLoket"));
        m_rows.last().time->setObjectName(QStringLiteral("historyTime"));
        m_rows.last().recall->setObjectName(QStringLiteral("historyRecall"));
        // The mark reverses the row's number: letters in the background colour on a box in the
        // number's colour.
        m_rows.last().recall->setStyleSheet(
            QStringLiteral("background:%1; border-radius:4px;").arg(settings.number.name()));
        m_rows.last().recall->hide();
    }

    m_waitingBand = new QWidget(this);
    m_waitingBand->setAutoFillBackground(true);
    QPalette band = m_waitingBand->palette();
    // lighter() multiplies the brightness, so black would stay black and the band would not stand
    // out; it gets a fixed dark grey instead. Any other background is raised by 30 %, a grey of 40
    // to about 52.
    band.setColor(QPalette::Window, settings.background.lighter(200).name() == "#000000"
                                        ? QColor(28, 28, 36)
                                        : settings.background.lighter(130));
    m_waitingBand->setPalette(band);

    m_led = new LedDisplay(this);
    m_led->setSegmentOnColor(settings.led);
    // Unlit segments keep 18 % of the lit colour, so they show faintly: the default 255, 48, 32
    // becomes about 46, 9, 6.
    m_led->setSegmentOffColor(QColor::fromRgbF(
        settings.led.redF() * 0.18f, settings.led.greenF() * 0.18f, settings.led.blueF() * 0.18f));
    // Assistive technology gets the text whole and once; scrollText() changes only the caption, a
    // moving cut of it.
    m_led->setAccessibleName(settings.runningText);

    m_error = label(this, Qt::AlignCenter, QColor(255, 255, 255));
    m_error->setObjectName(QStringLiteral("settingsError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("background:#b00000; border:4px solid white;"));
    m_error->hide();

    // Calls reach the large place by way of the sequencer's signal; the exception is listCall(),
    // which may show one directly.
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
    // Both are run once by hand, so that the sign and the clock are not blank until their timers
    // first fire.
    scrollText();
    showTime(QDateTime::currentDateTime());
    resize(1280, 720);
}

// The parent owns the label. The colour goes into the palette's WindowText role, the one
// blinkStep() later switches to make the number blink.
QLabel* LayarWindow::label(QWidget* parent, Qt::Alignment align, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setAlignment(align);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// Prepending without a search relies on new calls coming in the order made; listCall() needs the
// list newest first to find its place.
void LayarWindow::enqueueCall(const CallEvent& call) {
    m_history.prepend(call);
    trimHistory();
    fillHistory();
    m_sequencer.push(call);
}

void LayarWindow::listCall(const CallEvent& call) {
    // Calls of the same time are ordered by id: of ids 7 and 8 made at the same moment, 8 counts
    // as later and stands above 7.
    const auto later = [&call](const CallEvent& c) {
        return c.calledAt != call.calledAt ? c.calledAt > call.calledAt : c.callId > call.callId;
    };
    // The history is newest first: the call goes after every later one.
    const auto at = std::find_if_not(m_history.begin(), m_history.end(), later);
    // Must be settled before the insert, after which the iterator may no longer be valid. In an
    // empty list the call counts as newest; one older than a full list goes in last and is trimmed
    // off again at once.
    const bool newest = at == m_history.begin();
    m_history.insert(at, call);
    trimHistory();
    fillHistory();
    if (newest && m_sequencer.idle()) {
        showLatest(call);
    }
}

// A call shown while the last one still blinks starts the full count and the timer's interval
// afresh.
void LayarWindow::present(const CallEvent& call) {
    showLatest(call);
    m_blinksLeft = kBlinks * 2;
    m_blink.start();
}

// No more calls than rows may remain, since historyRows() uses a call's index to reach its row
// without a check.
void LayarWindow::trimHistory() {
    while (m_history.size() > m_rows.size()) {
        m_history.removeLast();
    }
}

// The call and its texts are set before fitLatest(), which looks up the tenant from m_latest and
// measures the number's letters.
void LayarWindow::showLatest(const CallEvent& call) {
    m_latest = call;
    setText(m_callTitle,
            call.recall ? QStringLiteral("PANGGILAN ULANG") : QStringLiteral("NOMOR ANTRIAN"));
    setText(m_ticket, call.ticketText());
    setText(m_loket, QStringLiteral("LOKET %1").arg(call.loket));
    fitLatest();
    // The full tenant name is read out even where the screen shows the short one. In a zone of one
    // tenant it is empty, and trimmed() takes off the space the join leaves.
    const QString spoken = QStringList{m_callTitle->text(), m_ticket->text(), m_loket->text(),
                                       tenantName(call.tenantId)}
                               .join(QLatin1Char(' '))
                               .trimmed();
    // Sends the name change to assistive technology, which announces the new call.
    m_callPanel->setAccessibleName(spoken);
}

// Runs on a new call and on every layout, as either the text or the room may have changed. Needs
// the two labels' geometry and the tenant label's font to be set already.
void LayarWindow::fitLatest() {
    const ZoneTenant* t = m_latest ? namedTenant(m_latest->tenantId) : nullptr;
    setText(m_tenant,
            t ? fittingText(*t, m_tenant->fontMetrics(), m_tenant->width(), std::identity())
              : QString());
    // The number as large as its share of the height, unless its letters would run past
    // the panel.
    setPixelHeight(m_ticket, pixels(height(), kTicketShare));
    const int needed = m_ticket->fontMetrics().horizontalAdvance(m_ticket->text());
    if (needed > m_ticket->width()) {
        // Multiplying before dividing keeps the precision, and the division rounds down. On 720
        // lines the full size is 202 px; letters 800 px wide in a label of 637 bring it to 160.
        setPixelHeight(m_ticket, m_ticket->font().pixelSize() * m_ticket->width() / needed);
    }
}

// From 6 the first tick leaves 5, which is odd and hides the number in the background colour; 4
// shows it again. The count ends on 0, an even value, so the number is left visible when the timer
// stops.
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

// The pointer leads into m_tenants and holds only until setWaiting() replaces that list, so it
// must not be stored. Before the first counts arrive the list is empty and the answer is nullptr
// too.
const ZoneTenant* LayarWindow::namedTenant(const QString& tenantId) const {
    if (m_tenants.size() < 2) {
        return nullptr;
    }
    const auto t = std::find_if(m_tenants.begin(), m_tenants.end(),
                                [&tenantId](const ZoneTenant& z) { return z.id == tenantId; });
    return t == m_tenants.end() ? nullptr : &*t;
}

QString LayarWindow::tenantName(const QString& tenantId) const {
    const ZoneTenant* t = namedTenant(tenantId);
    return t ? t->name : QString();
}

// The counter's text is not set here, since it depends on the column's width; the layOut() at the
// end fills it in through layOutHistory(). Leaving that call out would keep old counters beside
// new numbers.
void LayarWindow::fillHistory() {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const HistoryRow& row = m_rows.at(i);
        const bool used = i < m_history.size();
        const CallEvent call = used ? m_history.at(i) : CallEvent{};
        setText(row.ticket, used ? call.ticketText() : QString());
        setText(row.time, used ? call.calledAt.toString(QStringLiteral("HH:mm")) : QString());
        // Time and recall mark share one place in the row, so a recall hides the time.
        row.time->setVisible(!call.recall);
        setText(row.recall, HistoryColumns::kRecallMark);
        row.recall->setVisible(used && call.recall);
    }
    layOut();
}

QStringList LayarWindow::historyRows() const {
    QStringList rows;
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const HistoryRow& row = m_rows.at(i);
        QStringList parts{row.ticket->text(), row.loket->text()};
        for (const QLabel* l : {row.time, row.recall}) {
            // isHidden() tells what was set on the label itself; isVisible() would be false for
            // every label while the window is not shown.
            if (!l->isHidden()) {
                parts << l->text();
            }
        }
        rows << parts.join(QStringLiteral(" | "));
    }
    return rows;
}

// Keeps one label for each tenant, in the same order, because layOutWaiting() reads m_tenants by
// the label's index. Labels are reused, and only the difference in number is made or deleted. The
// layout that fillHistory() ends with writes the counts and renews the tenant names beside the
// calls.
void LayarWindow::setWaiting(const QList<ZoneTenant>& tenants) {
    m_tenants = tenants;
    while (m_waiting.size() < tenants.size()) {
        m_waiting << label(m_waitingBand, Qt::AlignCenter, m_settings.text);
        m_waiting.last()->setObjectName(QStringLiteral("waiting"));
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        m_waiting.last()->show();
    }
    while (m_waiting.size() > tenants.size()) {
        delete m_waiting.takeLast();
    }
    fillHistory();
}

QStringList LayarWindow::waitingRows() const {
    QStringList rows;
    for (const QLabel* l : m_waiting) {
        rows << l->text();
    }
    return rows;
}

// The text is set before layOut(), which sizes the mark to it. On reconnecting the mark is only
// hidden and keeps its old text, so connectionMark() asks whether it is hidden.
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
    // Later siblings lie on top in Qt; raising keeps the message above the waiting band and the
    // sign it covers.
    m_error->raise();
}

QString LayarWindow::settingsError() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

// Needs no new layout, as the header's column is already measured for eight wide clock digits and
// for long dates.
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

// Shows a window of kSignWidth characters on an endless loop and moves it on by one. The separator
// keeps the loop from being empty, so the remainders never divide by zero. A text of 7 characters
// makes a loop of 16, which stands three times in the 48 places.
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

// Works everything out anew from the window's size and the present texts, so it can run after any
// change. In each part fonts come before the measuring, and geometry before the texts that are
// shortened to fit it.
void LayarWindow::layOut() {
    const int w = width();
    const int h = height();
    const auto px = [h](double share) { return pixels(h, share); };
    const int margin = px(0.02);

    // The header: office on the left, date and clock on the right; the office's name gives way
    // to the widest date.
    setPixelHeight(m_office, px(kOfficeShare));
    setPixelHeight(m_date, px(kDateShare), false);
    setPixelHeight(m_clock, px(kClockShare));
    const int clockWidth =
        std::max(widestDate(m_date->fontMetrics()),
                 m_clock->fontMetrics().horizontalAdvance(QStringLiteral("88:88:88")));
    m_date->setGeometry(w - margin - clockWidth, margin, clockWidth, px(0.045));
    m_clock->setGeometry(w - margin - clockWidth, margin + px(0.045), clockWidth, px(0.06));
    // Three margins: at the left edge, between name and clock, and at the right edge. The height
    // spans both the date and the clock.
    m_office->setGeometry(margin, margin, w - 3 * margin - clockWidth, px(0.10));
    // A long name down to the minimum size, then shortened.
    while (m_office->font().pixelSize() > px(kMinTextShare) &&
           m_office->fontMetrics().horizontalAdvance(m_settings.officeName) > m_office->width()) {
        // The size was set back to its full share above, so the name grows again in a larger
        // window. On 720 lines the sizes tried are 32, 31, 30 and 29.
        setPixelHeight(m_office, m_office->font().pixelSize() - 1);
    }
    setElidedText(m_office, m_settings.officeName);
    setPixelHeight(m_mark, px(kMarkShare));
    // Shrinks the mark to its text, whose width the next line then widens by 3 % of the height for
    // space at the sides.
    m_mark->adjustSize();
    m_mark->setGeometry(margin, px(0.125), m_mark->width() + px(0.03), px(0.045));

    // The latest call: the left part of the middle.
    const int top = px(0.17);
    const int callWidth = w * 52 / 100;
    m_callPanel->setGeometry(0, top, callWidth, px(0.55));
    setPixelHeight(m_callTitle, px(kTitleShare));
    setPixelHeight(m_loket, px(kLoketShare));
    setPixelHeight(m_tenant, px(kTenantShare), false);
    // Each from where the one above ends, so that rounding never lays one over another.
    const auto place = [&px, callWidth, margin](QLabel* l, double from, double to, int inset) {
        // The height is the difference of two rounded edges, not a rounded share. On 720 lines the
        // number runs from 50 to 274 and the counter starts at exactly 274.
        l->setGeometry(inset, px(from), callWidth - 2 * inset, px(to) - px(from));
    };
    place(m_callTitle, 0, 0.07, 0);
    place(m_ticket, 0.07, 0.38, margin);
    place(m_loket, 0.38, 0.50, 0);
    place(m_tenant, 0.50, 0.55, margin);
    // Only now do the number and the tenant have the widths that this measures against.
    fitLatest();

    // The last calls on the right.
    const int left = callWidth + margin;
    const int listWidth = w - left - margin;
    setPixelHeight(m_historyTitle, px(kTitleShare * 0.8));
    m_historyTitle->setGeometry(left, top, listWidth, px(0.06));
    layOutHistory(left, top + px(0.065), listWidth, px(0.49));

    // What each tenant has waiting, then the running text.
    m_waitingBand->setGeometry(0, px(0.74), w, px(0.11));
    layOutWaiting(w, px(0.11));
    m_led->setGeometry(margin, px(0.865), w - 2 * margin, px(0.12));

    // A settings message covers the waiting counts and the running text, never the calls.
    setPixelHeight(m_error, px(kErrorShare));
    m_error->setGeometry(margin, px(0.74), w - 2 * margin, h - px(0.74) - margin);
}

// Chooses one font size, derives the columns from it, then places every row and writes its counter
// text. Empty rows are placed too, with their text cleared.
void LayarWindow::layOutHistory(int left, int top, int width, int height) {
    if (m_rows.isEmpty()) {
        return;
    }
    // The parameter `height` is the list's own; text sizes are shares of the window's, hence
    // this->height().
    const int largest = pixels(this->height(), kRowShare);
    const int smallest = pixels(this->height(), kMinTextShare);
    // One size for the whole list: the largest at which every row's counter and tenant's
    // short name fit, never below the minimum; what still does not fit is shortened.
    QFont font = sized(m_rows.first().loket->font(), largest);
    const auto fits = [this, width](const QFontMetrics& m) {
        // The columns are measured again at each size, as smaller letters in the number and time
        // columns leave more for the counter.
        const HistoryColumns columns(m, m_history, width);
        for (const CallEvent& call : m_history) {
            const ZoneTenant* t = namedTenant(call.tenantId);
            const QString lead = loketLead(call);
            const QString shortest = t ? lead + ' ' + screenName(*t) : lead;
            if (m.horizontalAdvance(shortest) > columns.loket) {
                return false;
            }
        }
        return true;
    };
    // The smallest size is taken without a test, since there is nothing below it to try. On 1080
    // lines the sizes are 45, 44 and 43.
    for (int size = largest; size > smallest && !fits(QFontMetrics(font)); --size) {
        font.setPixelSize(size - 1);
    }
    const QFontMetrics metrics(font);
    const HistoryColumns columns(metrics, m_history, width);
    // Whole pixels only, with the remainder left free at the bottom: 353 px for 7 rows gives 50
    // each and 3 over. The return above for no rows also guards this division.
    const int rowHeight = height / static_cast<int>(m_rows.size());
    const int timeLeft = left + width - columns.time;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const HistoryRow& row = m_rows.at(i);
        const int y = top + static_cast<int>(i) * rowHeight;
        for (QLabel* l : {row.ticket, row.loket, row.time, row.recall}) {
            l->setFont(font);
        }
        row.ticket->setGeometry(left, y, columns.ticket, rowHeight);
        row.loket->setGeometry(left + columns.ticket + columns.gap, y, columns.loket, rowHeight);
        row.time->setGeometry(timeLeft, y, columns.time, rowHeight);
        // A tenth of the row stays clear above and below, so that the boxes of two recalls in a
        // row do not touch: in a row of 50 px the box is 40 high.
        row.recall->setGeometry(timeLeft, y + rowHeight / 10, columns.time, rowHeight * 8 / 10);
        if (i >= m_history.size()) {
            setText(row.loket, QString());
            continue;
        }
        const CallEvent& call = m_history.at(i);
        const QString lead = loketLead(call);
        const ZoneTenant* t = namedTenant(call.tenantId);
        const auto format = [&lead](const QString& name) { return lead + ' ' + name; };
        // Shortened once more because the counter's own text, which fittingText() leaves whole,
        // may be wider than the column.
        setElidedText(row.loket, t ? fittingText(*t, metrics, columns.loket, format) : lead);
    }
}

// Positions are relative to the band, the labels' parent, so no left or top is passed in.
void LayarWindow::layOutWaiting(int width, int height) {
    const qsizetype n = m_waiting.size();
    if (n == 0) {
        return;
    }
    const int largest = pixels(this->height(), kRowShare);
    const int smallest = pixels(this->height(), kMinTextShare);
    // Every tenant at one size: on one line at the largest size at which every short name
    // fits, else on two lines, never below the minimum.
    QFont font = sized(m_waiting.first()->font(), largest);
    int lines = 1;
    const auto fits = [this, width, &lines](const QFontMetrics& m) {
        // Rounds the number of columns up, so 5 tenants on 2 lines make 3 columns. `lines` is
        // captured by reference, so the second attempt sees the value 2.
        const int cell = width / static_cast<int>((m_waiting.size() + lines - 1) / lines);
        for (const ZoneTenant& t : m_tenants) {
            // The added line height is the clear space that the placing below takes off each cell.
            if (m.horizontalAdvance(screenName(t) + waitingCount(t)) + m.height() > cell) {
                return false;
            }
        }
        return true;
    };
    const auto fitSize = [&] {
        font.setPixelSize(largest);
        while (font.pixelSize() > smallest && !fits(QFontMetrics(font))) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        // Tested again because the loop also ends at the smallest size, whether or not the texts
        // fit there.
        return fits(QFontMetrics(font));
    };
    // A single tenant would have the same cell width on two lines, so it stays on one. The second
    // result is not needed: names that still do not fit are shortened below.
    if (!fitSize() && n > 1) {
        lines = 2;
        fitSize();
    }
    const QFontMetrics metrics(font);
    const int columns = static_cast<int>((n + lines - 1) / lines);
    const int cell = width / columns;
    const int lineHeight = height / lines;
    for (qsizetype i = 0; i < n; ++i) {
        QLabel* l = m_waiting.at(i);
        const ZoneTenant& t = m_tenants.at(i);
        l->setFont(font);
        // Half a line's height clear on either side, so that neighbours' texts never touch.
        l->setGeometry(static_cast<int>(i % columns) * cell + metrics.height() / 2,
                       static_cast<int>(i / columns) * lineHeight, cell - metrics.height(),
                       lineHeight);
        const QString count = waitingCount(t);
        // Only the name gives way when room is short; the count after it is kept whole.
        setText(l, fittingText(t, metrics, l->width(),
                               [&count](const QString& name) { return name + count; }));
    }
}
