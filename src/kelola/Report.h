// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "kelola/ReportPeriod.h"

// The figures of a report, as ReportFigures computes them (each one's definition is there).
// Durations are seconds, exact to the microsecond the server keeps; a figure that has nothing
// to be computed from (no visitor called) is empty, never zero.

// The waits of a set of called tickets.
struct WaitFigures {
    std::optional<double> median;
    std::optional<double> p90;
    std::optional<double> mean;
    std::optional<double> longest;
};

// A tenant's figures, or the whole hall's.
struct ServiceFigures {
    QString id;    // the tenant's id; empty for the whole hall
    QString name;  // the tenant's name, "Seluruh layanan" for the whole hall
    int taken = 0;
    int called = 0;
    int notCalled = 0;
    int stillWaiting = 0;
    int recalls = 0;
    WaitFigures wait;
    // The waiting standard in minutes; empty when not set (always empty for the hall).
    std::optional<int> standardMinutes;
    // Whether a standard is set: the tenant's, or for the hall that of at least one tenant.
    bool standardSet = false;
    // The share (0 to 1) of the called tickets whose wait is at most their tenant's standard;
    // empty when no standard is set or nobody was called.
    std::optional<double> withinStandard;
};

// One hour of the day, the hour of the clock on the server.
struct HourFigures {
    int hour = 0;
    int taken = 0;
    int called = 0;
    std::optional<double> p90;
};

// One counter of one tenant.
struct CounterFigures {
    QString tenantId;
    QString loket;
    int called = 0;
    int recalls = 0;
    // The estimated service times it is computed from: gaps between first calls.
    int serviceSamples = 0;
    std::optional<double> serviceMedian;
    std::optional<double> serviceMean;
};

// One day of the period that has tickets.
struct DayFigures {
    QDate day;
    int taken = 0;
    int called = 0;
    int notCalled = 0;
    int stillWaiting = 0;
    int recalls = 0;
    WaitFigures wait;
};

struct Report {
    ReportPeriod period;
    QDateTime madeAt;  // the server's clock when it was read
    QList<ServiceFigures> tenants;
    ServiceFigures hall;
    QList<HourFigures> hours;  // from the first to the last hour with a ticket or a call
    QList<CounterFigures> counters;
    QList<DayFigures> days;  // empty for a period of one day

    // No ticket was taken in the period: there is nothing measured to show.
    bool empty() const { return hall.taken == 0; }
};
