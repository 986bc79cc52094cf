// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "kios/KiosGrid.h"
#include "queue/QueueTypes.h"

// The kiosk's tenant buttons, laid out by KiosGrid in the space the window gives them, a page
// at a time: when they do not all fit, large "Sebelumnya" and "Berikutnya" buttons and the
// page ("Halaman 1 dari 3") below them. The names go on two lines, in smaller type down to
// the readable minimum if need be; a name that still does not fit gives way to the tenant's
// short name, cut with "..." as the last resort. Everything is placed by hand, so that no
// text ever makes the window larger than its screen.
class KiosTenantGrid : public QWidget {
    Q_OBJECT
public:
    // `keyFilter` sees every button's events first (the window ignores held keys).
    KiosTenantGrid(QObject* keyFilter, QWidget* parent);

    // The buttons of these tenants, in order; made again only when the tenants are others, and
    // the page shown stays unless it no longer exists. Each button's second line says `line`,
    // or the tenant's waiting count when `line` is empty.
    void showTenants(const QList<ZoneTenant>& tenants, const QString& line, bool enabled);

    // Back to the first page, for the next visitor.
    void showFirstPage() { showPage(0); }

    QPushButton* buttonFor(const QString& tenantId) const;
    // The first button of the page shown; null when there is none.
    QPushButton* firstShown() const;
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    int page() const { return m_page; }
    int pageCount() const { return m_grid.pages(int(m_buttons.size())); }
    QString pageText() const { return m_pageLabel->text(); }

signals:
    void pressed(const QString& tenantId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void showPage(int page);
    void writeTexts();
    int namePx(int width) const;
    QPushButton* navButton(const QString& text);

    QObject* m_keyFilter;
    QList<ZoneTenant> m_tenants;
    QList<QPushButton*> m_buttons;
    QString m_line;
    KiosGrid m_grid;
    int m_page = 0;
    int m_textPx = KiosGrid::kMinTextPx;
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_pageLabel;
};
