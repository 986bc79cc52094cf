// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include "kios/KiosFlow.h"

class QGridLayout;

// The kiosk's screen: one large button per tenant, and the number taken. Text sizes are
// shares of the window's height, so one layout serves every kiosk screen.
class KiosWindow : public QWidget {
    Q_OBJECT
public:
    KiosWindow(KiosFlow& flow, const QString& office, QWidget* parent = nullptr);

    // The tenant's button, for tests; null when the tenant has none.
    QPushButton* buttonFor(const QString& tenantId) const { return m_buttons.value(tenantId); }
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
    void rebuildButtons();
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
    QGridLayout* m_grid;
    QLabel* m_status;
    QHash<QString, QPushButton*> m_buttons;
    QStringList m_shownIds;
    QPushButton* m_numberPage;
    QLabel* m_numberHeading;
    QLabel* m_number;
    QLabel* m_waiting;
    QLabel* m_note;
};
