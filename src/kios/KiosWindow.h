// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include "kios/KiosFlow.h"
#include "kios/KiosTenantGrid.h"

// The kiosk's screen: the office's logo and name, one large button per tenant (a page at a
// time when they do not all fit), the status line, and the number taken. Text sizes are
// shares of the window's height, never below KiosGrid::kMinTextPx, so one layout serves every
// kiosk screen; no text makes the window larger than its screen.
class KiosWindow : public QWidget {
    Q_OBJECT
public:
    KiosWindow(KiosFlow& flow, const QString& office, QWidget* parent = nullptr);

    // The tenant's button, for tests; null when the tenant has none.
    QPushButton* buttonFor(const QString& tenantId) const {
        return m_tenantGrid->buttonFor(tenantId);
    }
    KiosTenantGrid* tenantGrid() const { return m_tenantGrid; }
    QPushButton* numberPage() const { return m_numberPage; }
    bool showsNumber() const { return m_pages->currentWidget() == m_numberPage; }
    QString statusText() const { return m_status->text(); }
    QString numberText() const { return m_number->text(); }
    QString noteText() const { return m_note->text(); }

    // The office's logo above its name; none when the picture is null.
    void setLogo(const QPixmap& logo);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState(KiosFlow::State state);
    QString blockedText() const;
    // A centred label without an accessible name of its own, so that a screen reader reads
    // its text, whatever it is at the time.
    QLabel* pageLabel(QWidget* parent);

    KiosFlow& m_flow;
    QStackedWidget* m_pages;
    QWidget* m_buttonPage;
    QLabel* m_logo;
    QPixmap m_logoPicture;
    QLabel* m_heading;
    QLabel* m_prompt;
    KiosTenantGrid* m_tenantGrid;
    QLabel* m_status;
    QPushButton* m_numberPage;
    QLabel* m_numberHeading;
    QLabel* m_number;
    QLabel* m_waiting;
    QLabel* m_note;
};
