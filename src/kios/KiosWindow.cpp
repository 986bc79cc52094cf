// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosWindow.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Shares of the window's shorter side, so that a portrait screen's texts are as large as a
// landscape screen's of the same width.
constexpr double kLogo = 0.08;
constexpr double kHeading = 0.055;
constexpr double kPrompt = 0.035;
constexpr double kStatus = 0.035;
// On a 1080 x 1920 screen this is 0.25 * 1080 = 270 pixels.
constexpr double kNumber = 0.25;
constexpr double kLine = 0.045;

// The 4px border and 6px padding of the tenant buttons are the two parts of kButtonInset in
// KiosTenantGrid.cpp, so they must change together. The #names have to match the setObjectName()
// calls, or the rule no longer applies.
const char* const kStyle = R"(
KiosWindow, QStackedWidget, QWidget#buttonPage { background: #0b2545; }
QLabel { color: #ffffff; background: transparent; }
QLabel#status { color: #ffd166; }
QLabel#note { color: #ffd166; }
QPushButton#tenant, QPushButton#previousPage, QPushButton#nextPage { background: #ffffff;
    color: #0b2545; border: 4px solid #ffffff; border-radius: 18px; padding: 6px; }
QPushButton#tenant:focus, QPushButton#previousPage:focus, QPushButton#nextPage:focus {
    border-color: #ffd166; }
QPushButton#tenant:pressed, QPushButton#previousPage:pressed, QPushButton#nextPage:pressed {
    background: #ffd166; }
QPushButton#tenant:disabled, QPushButton#previousPage:disabled, QPushButton#nextPage:disabled {
    background: #3d4b5c; color: #ffffff; border-color: #3d4b5c; }
QPushButton#numberPage { background: #0b2545; border: none; }
)";

// `height` receives the window's shorter side. A share of 0.035 on a side of 600 gives 21, which
// is raised to the minimum of 22.
void setPixelSize(QWidget* w, double share, int height, bool bold) {
    QFont f = w->font();
    f.setPixelSize(std::max(KiosGrid::kMinTextPx, static_cast<int>(std::lround(share * height))));
    f.setBold(bold);
    w->setFont(f);
}

}  // namespace

// Builds both pages once; afterwards showState() only fills them and switches between them. The
// flow is kept by reference and used in the connections, so it must outlive the window.
KiosWindow::KiosWindow(KiosFlow& flow, const QString& office, QWidget* parent)
    : QWidget(parent),
      m_flow(flow),
      m_pages(new QStackedWidget(this)),
      m_buttonPage(new QWidget(m_pages)),
      m_numberPage(new QPushButton(m_pages)) {
    setWindowTitle(QStringLiteral("Ambil Antrian"));
    setStyleSheet(QString::fromLatin1(kStyle));
    // A subclass of QWidget does not paint the background from its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);

    m_buttonPage->setObjectName(QStringLiteral("buttonPage"));
    auto* column = new QVBoxLayout(m_buttonPage);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    m_logo = pageLabel(m_buttonPage);
    m_logo->setAccessibleName(QStringLiteral("Logo"));
    m_logo->hide();
    m_heading = pageLabel(m_buttonPage);
    m_heading->setText(office);
    m_prompt = pageLabel(m_buttonPage);
    m_prompt->setText(QStringLiteral("Silakan pilih layanan"));
    // The window passes itself as the key filter, which is how the grid's buttons come to
    // eventFilter().
    m_tenantGrid = new KiosTenantGrid(this, m_buttonPage);
    connect(m_tenantGrid, &KiosTenantGrid::pressed, this,
            [this](const QString& id) { m_flow.press(id); });
    m_status = pageLabel(m_buttonPage);
    m_status->setObjectName(QStringLiteral("status"));
    // A long office name or status wraps within the screen's width.
    for (QLabel* label : {m_logo, m_heading, m_prompt, m_status}) {
        // The width a text would like is ignored here, so it cannot become the least width of the
        // window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    m_heading->setWordWrap(true);
    m_status->setWordWrap(true);
    column->addWidget(m_logo);
    column->addWidget(m_heading);
    column->addWidget(m_prompt);
    // The only stretch in the column: the grid takes the height that the labels leave, and is
    // resized when they grow or shrink.
    column->addWidget(m_tenantGrid, 1);
    column->addWidget(m_status);

    m_numberPage->setObjectName(QStringLiteral("numberPage"));
    m_numberPage->setFocusPolicy(Qt::StrongFocus);
    auto* numberColumn = new QVBoxLayout(m_numberPage);
    numberColumn->setContentsMargins(48, 48, 48, 48);
    m_numberHeading = pageLabel(m_numberPage);
    m_numberHeading->setText(QStringLiteral("Nomor antrian Anda"));
    m_number = pageLabel(m_numberPage);
    m_waiting = pageLabel(m_numberPage);
    m_note = pageLabel(m_numberPage);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    numberColumn->addStretch(1);
    numberColumn->addWidget(m_numberHeading);
    numberColumn->addWidget(m_number);
    numberColumn->addWidget(m_waiting);
    numberColumn->addWidget(m_note);
    numberColumn->addStretch(1);
    // The whole page is one button, so a touch anywhere on it acknowledges the number.
    connect(m_numberPage, &QPushButton::clicked, &m_flow, &KiosFlow::acknowledge);

    m_pages->addWidget(m_buttonPage);
    m_pages->addWidget(m_numberPage);

    // A change of the tenants or of the service fault redraws with the current state, so
    // showState() is the one place that decides what the screen says.
    connect(&m_flow, &KiosFlow::tenantsChanged, this, [this] { showState(m_flow.state()); });
    connect(&m_flow, &KiosFlow::stateChanged, this, &KiosWindow::showState);
    connect(&m_flow, &KiosFlow::serviceFaultChanged, this, [this] { showState(m_flow.state()); });
    // The signals tell only of later changes; the state the flow is in now has to be drawn once by
    // hand.
    showState(m_flow.state());
}

// The labels let touches through to the widget below. Without that, a touch on the number itself
// would not reach the button that fills the number page.
QLabel* KiosWindow::pageLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void KiosWindow::setLogo(const QPixmap& logo) {
    // The picture is kept at its full size, because each resize scales from it; scaling an already
    // scaled one would lose sharpness every time.
    m_logoPicture = logo;
    m_logo->setVisible(!logo.isNull());
    // Runs the sizing without a real event, which is why resizeEvent() accepts null.
    resizeEvent(nullptr);
}

QString KiosWindow::blockedText() const {
    switch (m_flow.printerState()) {
        case PrinterState::PaperOut:
            return QStringLiteral("Kertas tiket habis");
        case PrinterState::CoverOpen:
            return QStringLiteral("Tutup printer terbuka");
        case PrinterState::Offline:
            return QStringLiteral("Printer tidak siap");
        default:
            return QStringLiteral("Printer tidak terhubung");
    }
}

// Redraws everything from the flow, so it may be called again with the same state. An empty `line`
// makes the grid show each tenant's waiting count; a filled one puts the same words on every
// button.
void KiosWindow::showState(KiosFlow::State state) {
    using State = KiosFlow::State;
    QString line;  // the button's second line, where every button says the same
    QString status;
    switch (state) {
        case State::Starting:
            line = status = QStringLiteral("Mohon tunggu");
            break;
        case State::ServerDown:
            line = status = QStringLiteral("Layanan tidak tersedia");
            // Only the status line tells of the failed press; the buttons keep the shorter text.
            if (m_flow.pressFailed()) {
                status = QStringLiteral(
                    "Tiket tidak terbit. Layanan tidak tersedia, silakan "
                    "coba lagi sebentar lagi.");
            }
            // What only the administrator can mend is said as it is, under the visitors' line.
            if (!m_flow.serviceFault().isEmpty()) {
                status += QLatin1Char('\n') + m_flow.serviceFault();
            }
            break;
        case State::PrinterBlocked:
            line = blockedText();
            status = line + QStringLiteral(". Mohon hubungi petugas.");
            break;
        default:
            // None of the configured tenants is known to the server or open to this kiosk.
            status = m_flow.tenants().isEmpty()
                         ? QStringLiteral("Belum ada layanan di kios ini. Mohon hubungi petugas.")
                         : QStringLiteral("Sentuh layanan yang Anda tuju");
    }
    // In any other state the buttons stay visible but disabled, with `line` saying why where one
    // is set.
    m_tenantGrid->showTenants(m_flow.tenants(), line,
                              state == State::Ready || state == State::Busy);
    m_status->setText(status);

    const auto& ticket = m_flow.lastTicket();
    // The number page also needs a ticket; without one, these two states show the button page.
    if ((state == State::Showing || state == State::Unprinted) && ticket) {
        m_number->setText(ticket->numberText());
        m_waiting->setText(
            QStringLiteral("%1 orang menunggu sebelum Anda").arg(ticket->waitingBefore));
        m_note->setText(state == State::Unprinted
                            ? QStringLiteral("Tiket tidak dapat dicetak. Catat nomor antrian "
                                             "Anda, lalu sentuh layar.")
                            : QString());
        m_numberPage->setAccessibleName(QStringLiteral("Nomor antrian Anda ") +
                                        ticket->numberText());
        m_pages->setCurrentWidget(m_numberPage);
        // The focus moves after the page is switched, so that the keyboard acts on the page now
        // shown.
        m_numberPage->setFocus();
        // The next visitor starts from the first tenants.
        m_tenantGrid->showFirstPage();
    } else {
        m_pages->setCurrentWidget(m_buttonPage);
        // A keyboard finds the first tenant ready for Enter, also after a number was shown.
        QPushButton* first = m_tenantGrid->firstShown();
        // Focus already on the button page is left alone, or each update would pull a keyboard
        // user back to the first tenant. A disabled button takes no focus; a later call, once it
        // is enabled, tries again.
        if (first && !m_buttonPage->isAncestorOf(focusWidget())) {
            first->setFocus();
        }
    }
}

void KiosWindow::resizeEvent(QResizeEvent* event) {
    if (event) {
        QWidget::resizeEvent(event);
    }
    // The shorter side is 1080 on both a 1920 x 1080 and a 1080 x 1920 screen, so the texts come
    // out equally large.
    const int h = std::min(width(), height());
    if (!m_logoPicture.isNull()) {
        // A side of 1080 gives a logo 86 pixels high; it never gets lower than 16.
        m_logo->setPixmap(m_logoPicture.scaledToHeight(std::max(16, static_cast<int>(kLogo * h)),
                                                       Qt::SmoothTransformation));
    }
    setPixelSize(m_heading, kHeading, h, true);
    setPixelSize(m_prompt, kPrompt, h, false);
    setPixelSize(m_status, kStatus, h, true);
    setPixelSize(m_numberHeading, kLine, h, false);
    setPixelSize(m_number, kNumber, h, true);
    setPixelSize(m_waiting, kLine, h, false);
    setPixelSize(m_note, kLine, h, true);
}

// Returning true keeps the event from the button. Repeated releases are dropped along with
// repeated presses, since Enter clicks on the press and Space on the release; a held key would
// otherwise click again and again.
bool KiosWindow::eventFilter(QObject* watched, QEvent* event) {
    // A held key repeats: only its first press counts.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
