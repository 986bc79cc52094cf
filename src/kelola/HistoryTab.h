// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

#include "queue/QueueTypes.h"

class QTableWidget;

// The "Riwayat" tab: every change the administration recorded, who made it and when, the
// latest first.
class HistoryTab : public QWidget {
    Q_OBJECT
public:
    explicit HistoryTab(QWidget* parent = nullptr);

    void showChanges(const QList<AdminChange>& changes);

private:
    QTableWidget* m_table = nullptr;
};
