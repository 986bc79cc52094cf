// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

namespace {

// Turns a report's figures into bar and line charts. Each chart function collects its series and
// the largest value in one pass, adds the series to the chart and only then attaches axes, because
// Qt Charts needs both to belong to the chart first. The chart owns the series and axes added to
// it, so whoever deletes the chart frees them too. Animation is off, so a chart can be painted in
// its final state as soon as it is built.
QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Two digits with a leading zero, so hour 8 reads "08". The labels keep the order of the report's
// hours, which is what ties them to bars and points.
QStringList hourLabels(const Report& r) {
    QStringList labels;
    for (const HourFigures& h : r.hours) {
        labels << QStringLiteral("%1").arg(h.hour, 2, 10, QLatin1Char('0'));
    }
    return labels;
}

// A value axis from 0 with whole-number ticks, about five of them, for counts and minutes.
QValueAxis* valueAxis(const QString& title, double max) {
    auto* y = new QValueAxis;
    y->setTitleText(title);
    // A maximum of 23 gives a step of 5 and a range up to 25; 12 gives a step of 3 and ends at
    // exactly 12. The lower bounds of 1 keep the ticks whole and give a maximum of 0 the range 0
    // to 1 instead of an empty one.
    const double step = std::max(1.0, std::ceil(max / 5));
    y->setRange(0, step * std::max(1.0, std::ceil(max / step)));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(step);
    y->setLabelFormat(QStringLiteral("%.0f"));
    return y;
}

void addAxes(QChart* chart, const QStringList& categories, const QString& valueTitle,
             QAbstractSeries* series, double max) {
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    QValueAxis* y = valueAxis(valueTitle, max);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The series must already have been added to the chart by the caller.
    series->attachAxis(x);
    series->attachAxis(y);
}

}  // namespace

QChart* ReportCharts::perHour(const Report& r) {
    QChart* chart = newChart(QStringLiteral("Diambil dan dipanggil per jam"));
    auto* taken = new QBarSet(QStringLiteral("Diambil"));
    auto* called = new QBarSet(QStringLiteral("Dipanggil"));
    double max = 0;
    for (const HourFigures& h : r.hours) {
        *taken << h.taken;
        *called << h.called;
        // One maximum covers both sets, since they share the value axis.
        max = std::max<double>(max, std::max(h.taken, h.called));
    }
    auto* series = new QBarSeries;
    series->append(taken);
    series->append(called);
    chart->addSeries(series);
    addAxes(chart, hourLabels(r), QStringLiteral("antrian"), series, max);
    return chart;
}

QChart* ReportCharts::waitPerHour(const Report& r) {
    QChart* chart = newChart(QStringLiteral("Waktu tunggu persentil 90 per jam (menit)"));
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Persentil 90"));
    line->setPointsVisible(true);
    double max = 0;
    for (qsizetype i = 0; i < r.hours.size(); ++i) {
        if (r.hours.at(i).p90) {
            const double minutes = *r.hours.at(i).p90 / 60;
            // The point's x is the position in the list, not the hour, since a category axis
            // counts its categories from 0: in a report starting at 08, hour 10 is drawn at 2. An
            // hour without a figure gets no point but keeps its label, and the line runs straight
            // on to the next point.
            line->append(static_cast<double>(i), minutes);
            max = std::max(max, minutes);
        }
    }
    chart->addSeries(line);
    auto* x = new QBarCategoryAxis;
    x->append(hourLabels(r));
    QValueAxis* y = valueAxis(QStringLiteral("menit"), max);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return chart;
}

QChart* ReportCharts::perCounter(const Report& r) {
    QChart* chart = newChart(QStringLiteral("Per loket: dipanggil dan perkiraan waktu layanan"));
    auto* called = new QBarSet(QStringLiteral("Dipanggil"));
    auto* service = new QLineSeries;
    service->setName(QStringLiteral("Perkiraan waktu layanan, median (menit)"));
    service->setPointsVisible(true);
    QStringList labels;
    double maxCalled = 0;
    double maxMinutes = 0;
    for (qsizetype i = 0; i < r.counters.size(); ++i) {
        const CounterFigures& c = r.counters.at(i);
        // Counters of different tenants can have the same name, so the tenant's id goes in front
        // when the report has more than one tenant.
        labels << (r.tenants.size() > 1 ? c.tenantId + QLatin1Char(' ') : QString()) + c.loket;
        *called << c.called;
        maxCalled = std::max<double>(maxCalled, c.called);
        if (c.serviceMedian) {
            service->append(static_cast<double>(i), *c.serviceMedian / 60);
            maxMinutes = std::max(maxMinutes, *c.serviceMedian / 60);
        }
    }
    auto* bars = new QBarSeries;
    bars->append(called);
    chart->addSeries(bars);
    chart->addSeries(service);
    addAxes(chart, labels, QStringLiteral("pengunjung"), bars, maxCalled);
    // Minutes get their own axis on the right, scaled apart from the visitor counts on the left.
    QValueAxis* minutes = valueAxis(QStringLiteral("menit"), maxMinutes);
    chart->addAxis(minutes, Qt::AlignRight);
    // The line shares the bars' category axis, the only horizontal one, which addAxes has just
    // added; this keeps each point over its counter's bar.
    service->attachAxis(chart->axes(Qt::Horizontal).first());
    service->attachAxis(minutes);
    return chart;
}
