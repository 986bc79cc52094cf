// SPDX-License-Identifier: GPL-3.0-or-later
#include "kios/KiosTenantGrid.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

// A button's border and padding on each side (the window's style sheet).
constexpr int kButtonInset = 4 + 6;
// The tenant buttons' text as a share of the window's shorter side, before it is fitted to
// them.
constexpr double kTextShare = 0.042;
// A line of text takes about this many times its pixel size.
constexpr double kLineShare = 1.25;

// `text` broken between words into at most `maxLines` lines no wider than `width`; empty when
// it does not fit so.
QStringList wrapped(const QString& text, const QFontMetrics& fm, int width, int maxLines) {
    // Words join `current` until the next one would pass `width`; then the line is closed and that
    // word opens a new one. Runs of spaces collapse, and a text without words gives an empty list,
    // the same answer as one that does not fit.
    QStringList lines;
    QString current;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(longer) <= width) {
            current = longer;
            continue;
        }
        // A word wider than the button can go on no line, so the whole text fails here instead of
        // running over the edge.
        if (current.isEmpty() || fm.horizontalAdvance(word) > width) {
            return {};
        }
        lines.append(current);
        current = word;
    }
    if (!current.isEmpty()) {
        lines.append(current);
    }
    return lines.size() <= maxLines ? lines : QStringList();
}

// The tenant's name as it fits the button: the full name on up to `maxLines` lines, else the
// short name, else the short name cut.
QStringList nameLines(const ZoneTenant& t, const QFontMetrics& fm, int width, int maxLines) {
    // An empty name falls through to the next one as well, since wrapped() returns no lines for
    // it.
    for (const QString& name : {t.name, t.shortName}) {
        const QStringList lines = wrapped(name, fm, width, maxLines);
        if (!lines.isEmpty()) {
            return lines;
        }
    }
    const QString last = t.shortName.isEmpty() ? t.name : t.shortName;
    return {fm.elidedText(last.simplified(), Qt::ElideRight, width)};
}

// A button takes a single & in its text as the mark of a shortcut key, so "A & B" must be set as
// "A && B" to show as written. This comes after measuring, because the doubled sign is drawn once.
QString escaped(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// The initialisers call navButton(), which installs m_keyFilter, so that member must stay declared
// before m_previous and m_next.
KiosTenantGrid::KiosTenantGrid(QObject* keyFilter, QWidget* parent)
    : QWidget(parent),
      m_keyFilter(keyFilter),
      m_previous(navButton(QStringLiteral("Sebelumnya"))),
      m_next(navButton(QStringLiteral("Berikutnya"))),
      m_pageLabel(new QLabel(this)) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_previous->setObjectName(QStringLiteral("previousPage"));
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
}

QPushButton* KiosTenantGrid::navButton(const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Auto-default lets Enter click the focused button, not just Space.
    button->setAutoDefault(true);
    button->installEventFilter(m_keyFilter);
    // Stays hidden until arrange() finds more than one page.
    button->hide();
    return button;
}

// Buttons are remade only when the ids or their order differ; otherwise the same ones get new
// texts, so an update of the waiting counts does not destroy the button that has the focus.
// m_buttons[i] belongs to m_tenants[i], and the other methods count on that.
void KiosTenantGrid::showTenants(const QList<ZoneTenant>& tenants, const QString& line,
                                 bool enabled) {
    const auto ids = [](const QList<ZoneTenant>& list) {
        QStringList out;
        for (const ZoneTenant& t : list) {
            out.append(t.id);
        }
        return out;
    };
    // Has to be compared before m_tenants is overwritten.
    const bool others = ids(tenants) != ids(m_tenants);
    m_tenants = tenants;
    m_line = line;
    if (others) {
        qDeleteAll(m_buttons);
        m_buttons.clear();
        for (const ZoneTenant& t : tenants) {
            auto* button = new QPushButton(this);
            button->setObjectName(QStringLiteral("tenant"));
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            button->setAutoDefault(true);
            button->installEventFilter(m_keyFilter);
            // The handler captures a copy of the id, not a reference into the caller's list, which
            // may be gone by the time of the click.
            const QString id = t.id;
            connect(button, &QPushButton::clicked, this, [this, id] { emit pressed(id); });
            m_buttons.append(button);
        }
        // New buttons have no place yet, and another count may need another grid.
        arrange();
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setEnabled(enabled);
        m_buttons[i]->setAccessibleName(m_tenants[i].name);
    }
    writeTexts();
}

QPushButton* KiosTenantGrid::buttonFor(const QString& tenantId) const {
    for (int i = 0; i < m_tenants.size(); ++i) {
        if (m_tenants[i].id == tenantId) {
            return m_buttons[i];
        }
    }
    return nullptr;
}

// With 6 buttons a page, page 1 starts at button 6.
QPushButton* KiosTenantGrid::firstShown() const {
    const int first = m_page * m_grid.perPage();
    return first < m_buttons.size() ? m_buttons[first] : nullptr;
}

void KiosTenantGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The order matters: writeTexts() measures against the cell size and m_textPx that arrange()
    // sets.
    arrange();
    writeTexts();
}

void KiosTenantGrid::arrange() {
    const int count = int(m_buttons.size());
    const int navHeight = KiosGrid::kMinButtonHeight;
    m_grid = KiosGrid::plan(size(), count);
    const bool paged = m_grid.pages(count) > 1;
    if (paged) {
        // Several pages need the navigation row, so the grid is planned again with 100 + 16 pixels
        // less height. Less height cannot lower the number of pages, so `paged` still holds.
        m_grid = KiosGrid::plan(QSize(width(), height() - navHeight - KiosGrid::kSpacing), count);
    }
    // The page shown stays, unless the tenants left are fewer.
    m_page = std::clamp(m_page, 0, m_grid.pages(count) - 1);

    const int side = std::min(window()->width(), window()->height());
    const int contentHeight = m_grid.cell.height() - 2 * kButtonInset;
    // The smaller of two limits: the share of the window's shorter side, and three lines within
    // the cell. A side of 1080 gives 45; a cell 160 high leaves 140 inside, and 140 / 3.75 gives
    // 37, so 37 is used. Below 22 the minimum wins.
    m_textPx = std::max(KiosGrid::kMinTextPx,
                        int(std::min(std::lround(kTextShare * side),
                                     std::lround(contentHeight / (3 * kLineShare)))));
    const int navWidth = (width() - 2 * KiosGrid::kSpacing) / 3;
    const int navTop = height() - navHeight;
    m_previous->setGeometry(0, navTop, navWidth, navHeight);
    m_pageLabel->setGeometry(navWidth + KiosGrid::kSpacing, navTop, navWidth, navHeight);
    // Placed from the right edge, so the remainder of the division by three widens the gap before
    // it: a width of 1000 gives 322 for each part, and this gap is 18 instead of 16.
    m_next->setGeometry(width() - navWidth, navTop, navWidth, navHeight);
    for (QWidget* w : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next),
                       static_cast<QWidget*>(m_pageLabel)}) {
        QFont f = w->font();
        f.setPixelSize(std::max(KiosGrid::kMinTextPx, m_textPx));
        f.setBold(w != m_pageLabel);
        w->setFont(f);
        w->setVisible(paged);
    }
    // Up to here only the grid and the navigation row are set; this call moves the tenant buttons
    // into the new cells.
    showPage(m_page);
}

void KiosTenantGrid::showPage(int page) {
    const int count = int(m_buttons.size());
    const int pages = m_grid.pages(count);
    m_page = std::clamp(page, 0, pages - 1);
    const int first = m_page * m_grid.perPage();
    // The buttons of a page fill it from the top left; a short last page keeps their size.
    for (int i = 0; i < count; ++i) {
        // With 3 columns and 6 buttons a page, button 10 on page 1 has slot 4: row 1, column 1.
        // Buttons of earlier pages get a negative slot, those of later pages one past the end, and
        // both are hidden.
        const int slot = i - first;
        const bool shown = slot >= 0 && slot < m_grid.perPage();
        if (shown) {
            const int row = slot / m_grid.columns;
            const int column = slot % m_grid.columns;
            m_buttons[i]->setGeometry(column * (m_grid.cell.width() + KiosGrid::kSpacing),
                                      row * (m_grid.cell.height() + KiosGrid::kSpacing),
                                      m_grid.cell.width(), m_grid.cell.height());
        }
        m_buttons[i]->setVisible(shown);
    }
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < pages - 1);
    m_pageLabel->setText(QStringLiteral("Halaman %1 dari %2").arg(m_page + 1).arg(pages));
}

// One size serves all buttons, so a single long name makes the type smaller on each of them.
int KiosTenantGrid::namePx(int width) const {
    // The largest size, from the one the button's space allows down to the readable minimum,
    // at which every full name fits on two lines.
    for (int px = m_textPx; px >= KiosGrid::kMinTextPx; --px) {
        QFont f = font();
        f.setPixelSize(px);
        f.setBold(true);
        const QFontMetrics fm(f);
        const bool allFit = std::all_of(m_tenants.begin(), m_tenants.end(), [&](const auto& t) {
            return !wrapped(t.name, fm, width, 2).isEmpty();
        });
        if (allFit) {
            return px;
        }
    }
    // Some name fits at no size, so smaller type would not help: the largest size is kept, and
    // nameLines() puts the short name where the full one is too long.
    return m_textPx;
}

void KiosTenantGrid::writeTexts() {
    const int width = m_grid.cell.width() - 2 * kButtonInset;
    QFont f = font();
    f.setPixelSize(namePx(width));
    f.setBold(true);
    const QFontMetrics fm(f);
    // The name's lines and one for the waiting count or the kiosk's state.
    const int lines = (m_grid.cell.height() - 2 * kButtonInset) / fm.lineSpacing();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const ZoneTenant& t = m_tenants[i];
        // One line is kept for the second text: room for 3 lines gives the name 2, room for 2
        // gives it 1.
        const QStringList name = nameLines(t, fm, width, std::clamp(lines - 1, 1, 2));
        const QString second =
            m_line.isEmpty() ? QStringLiteral("%1 menunggu").arg(t.waiting) : m_line;
        m_buttons[i]->setFont(f);
        m_buttons[i]->setText(escaped(name.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                                      fm.elidedText(second, Qt::ElideRight, width)));
        // The description carries the second line uncut, while the button's own text may end in an
        // ellipsis.
        m_buttons[i]->setAccessibleDescription(second);
    }
}
