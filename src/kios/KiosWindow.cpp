// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosWindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Shares of the window's height.
constexpr double kLogo = 0.08;
constexpr double kHeading = 0.055;
constexpr double kPrompt = 0.035;
constexpr double kButton = 0.042;
constexpr double kStatus = 0.035;
constexpr double kNumber = 0.25;
constexpr double kLine = 0.045;

const char* const kStyle = R"(
KiosWindow, QStackedWidget, QWidget#buttonPage { background: #0b2545; }
QLabel { color: #ffffff; background: transparent; }
QLabel#status { color: #ffd166; }
QLabel#note { color: #ffd166; }
QPushButton#tenant { background: #ffffff; color: #0b2545; border: 4px solid #ffffff;
    border-radius: 18px; padding: 12px; }
QPushButton#tenant:focus { border-color: #ffd166; }
QPushButton#tenant:pressed { background: #ffd166; }
QPushButton#tenant:disabled { background: #3d4b5c; color: #ffffff; border-color: #3d4b5c; }
QPushButton#numberPage { background: #0b2545; border: none; }
)";

void setPixelSize(QWidget* w, double share, int height, bool bold) {
    QFont f = w->font();
    f.setPixelSize(std::max(8, static_cast<int>(std::lround(share * height))));
    f.setBold(bold);
    w->setFont(f);
}

}  // namespace

KiosWindow::KiosWindow(KiosFlow& flow, const QString& office, QWidget* parent)
    : QWidget(parent),
      m_flow(flow),
      m_pages(new QStackedWidget(this)),
      m_buttonPage(new QWidget(m_pages)),
      m_numberPage(new QPushButton(m_pages)) {
    setWindowTitle(QStringLiteral("Ambil Antrian"));
    setStyleSheet(QString::fromLatin1(kStyle));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);

    m_buttonPage->setObjectName(QStringLiteral("buttonPage"));
    auto* column = new QVBoxLayout(m_buttonPage);
    column->setContentsMargins(48, 32, 48, 32);
    column->setSpacing(24);
    m_logo = pageLabel(m_buttonPage);
    m_logo->setAccessibleName(QStringLiteral("Logo"));
    m_logo->hide();
    m_heading = pageLabel(m_buttonPage);
    m_heading->setText(office);
    m_prompt = pageLabel(m_buttonPage);
    m_prompt->setText(QStringLiteral("Silakan pilih layanan"));
    m_grid = new QGridLayout;
    m_grid->setSpacing(28);
    m_status = pageLabel(m_buttonPage);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    column->addWidget(m_logo);
    column->addWidget(m_heading);
    column->addWidget(m_prompt);
    column->addLayout(m_grid, 1);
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
    connect(m_numberPage, &QPushButton::clicked, &m_flow, &KiosFlow::acknowledge);

    m_pages->addWidget(m_buttonPage);
    m_pages->addWidget(m_numberPage);

    connect(&m_flow, &KiosFlow::tenantsChanged, this, &KiosWindow::rebuildButtons);
    connect(&m_flow, &KiosFlow::stateChanged, this, &KiosWindow::showState);
    connect(&m_flow, &KiosFlow::serviceFaultChanged, this, [this] { showState(m_flow.state()); });
    rebuildButtons();
    showState(m_flow.state());
}

QLabel* KiosWindow::pageLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void KiosWindow::setLogo(const QPixmap& logo) {
    m_logoPicture = logo;
    m_logo->setVisible(!logo.isNull());
    resizeEvent(nullptr);
}

void KiosWindow::rebuildButtons() {
    QStringList ids;
    for (const ZoneTenant& t : m_flow.tenants()) {
        ids.append(t.id);
    }
    if (ids != m_shownIds) {
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_shownIds = ids;
        // Two columns from three tenants on, so that the buttons stay large.
        const int columns = ids.size() > 2 ? 2 : 1;
        for (int i = 0; i < ids.size(); ++i) {
            auto* button = new QPushButton(m_buttonPage);
            button->setObjectName(QStringLiteral("tenant"));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            button->setAutoDefault(true);
            button->installEventFilter(this);
            const QString id = ids[i];
            connect(button, &QPushButton::clicked, this, [this, id] { m_flow.press(id); });
            m_grid->addWidget(button, i / columns, i % columns);
            m_buttons.insert(id, button);
        }
        resizeEvent(nullptr);
    }
    showState(m_flow.state());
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
    const bool enabled = state == State::Ready;
    for (const ZoneTenant& t : m_flow.tenants()) {
        QPushButton* button = m_buttons.value(t.id);
        if (!button) {
            continue;
        }
        const QString second = line.isEmpty() ? QStringLiteral("%1 menunggu").arg(t.waiting) : line;
        button->setText(t.name + QLatin1Char('\n') + second);
        button->setAccessibleName(t.name);
        button->setAccessibleDescription(second);
        button->setEnabled(enabled || state == State::Busy);
    }
    m_status->setText(status);

    const auto& ticket = m_flow.lastTicket();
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
        m_numberPage->setFocus();
    } else {
        m_pages->setCurrentWidget(m_buttonPage);
        // A keyboard finds the first tenant ready for Enter, also after a number was shown.
        if (!m_shownIds.isEmpty() && !m_buttonPage->isAncestorOf(focusWidget())) {
            m_buttons.value(m_shownIds.first())->setFocus();
        }
    }
}

void KiosWindow::resizeEvent(QResizeEvent* event) {
    if (event) {
        QWidget::resizeEvent(event);
    }
    const int h = height();
    if (!m_logoPicture.isNull()) {
        m_logo->setPixmap(m_logoPicture.scaledToHeight(std::max(16, static_cast<int>(kLogo * h)),
                                                       Qt::SmoothTransformation));
    }
    setPixelSize(m_heading, kHeading, h, true);
    setPixelSize(m_prompt, kPrompt, h, false);
    setPixelSize(m_status, kStatus, h, true);
    for (QPushButton* b : std::as_const(m_buttons)) {
        setPixelSize(b, kButton, h, true);
    }
    setPixelSize(m_numberHeading, kLine, h, false);
    setPixelSize(m_number, kNumber, h, true);
    setPixelSize(m_waiting, kLine, h, false);
    setPixelSize(m_note, kLine, h, true);
}

bool KiosWindow::eventFilter(QObject* watched, QEvent* event) {
    // A held key repeats: only its first press counts.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
