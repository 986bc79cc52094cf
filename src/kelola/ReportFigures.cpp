// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportFigures.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace {

// Microseconds of a server time "YYYY-MM-DD hh:mm:ss[.ffffff]" on a clock that has no
// daylight saving (the hall's local time as the server keeps it); -1 when empty or unreadable.
qint64 micros(QStringView t) {
    // A ticket not called yet has an empty call time, so -1 is also how compute recognises it.
    if (t.size() < 19) {
        return -1;
    }
    auto num = [t](qsizetype at, qsizetype n) {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i) {
            v = v * 10 + (t[i].unicode() - u'0');
        }
        return v;
    };
    const QDate day(num(0, 4), num(5, 2), num(8, 2));
    if (!day.isValid()) {
        return -1;
    }
    // Days become hours, hours minutes and minutes seconds, each step adding its own part, so
    // times on different days can be subtracted directly.
    qint64 us = ((day.toJulianDay() * 24 + num(11, 2)) * 60 + num(14, 2)) * 60 + num(17, 2);
    us *= 1000000;
    if (t.size() > 20) {
        // The fraction is brought to six digits: ".5" is read as 5 and multiplied by ten five
        // times to 500000. Digits after the sixth are dropped.
        const qsizetype digits = std::min<qsizetype>(t.size() - 20, 6);
        qint64 frac = num(20, digits);
        for (qsizetype i = digits; i < 6; ++i) {
            frac *= 10;
        }
        us += frac;
    }
    return us;
}

// The count starts at a midnight, so the remainder by 24 is the hour of the clock: 09:59:59 gives
// 9.
int hourOf(qint64 us) {
    return static_cast<int>((us / 1000000 / 3600) % 24);
}

// Waits in seconds, sorted, and what is made of them.
WaitFigures waitFigures(QList<double>& waits) {
    // percentile needs ascending order and the longest wait is read from the end. The caller's
    // list itself is reordered.
    std::sort(waits.begin(), waits.end());
    WaitFigures w;
    if (waits.isEmpty()) {
        return w;
    }
    w.median = ReportFigures::percentile(waits, 0.5);
    w.p90 = ReportFigures::percentile(waits, 0.9);
    double sum = 0;
    for (double v : waits) {
        sum += v;
    }
    w.mean = sum / waits.size();
    w.longest = waits.last();
    return w;
}

// Running sums for one tenant, the hall, an hour or a day. Hours use only taken, called and waits;
// measured and within are filled only for tenants and the hall.
struct Tally {
    int taken = 0;
    int called = 0;
    int stillWaiting = 0;
    int recalls = 0;
    int measured = 0;  // called tickets of a tenant with a standard
    int within = 0;
    QList<double> waits;

    void count(bool called, bool dayOver, int recalls) {
        ++taken;
        this->called += called ? 1 : 0;
        // A ticket that was not called waits only while its day is not over; after that it falls
        // under notCalled in fill.
        stillWaiting += !called && !dayOver ? 1 : 0;
        this->recalls += recalls;
    }
};

void fill(ServiceFigures& f, Tally& t) {
    f.taken = t.taken;
    f.called = t.called;
    // What remains: of 10 taken with 7 called and 1 still waiting, 2 were not called.
    f.notCalled = t.taken - t.called - t.stillWaiting;
    f.stillWaiting = t.stillWaiting;
    f.recalls = t.recalls;
    f.wait = waitFigures(t.waits);
    if (t.measured > 0) {
        f.withinStandard = static_cast<double>(t.within) / t.measured;
    }
}

// Counters in a natural order: numbers by value, before names.
bool lessLoket(const QString& a, const QString& b) {
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong an = a.toLongLong(&aNumber);
    const qlonglong bn = b.toLongLong(&bNumber);
    // Equal values written differently, such as "1" and "01", go on to the text comparison, so
    // they still have a fixed order. In all, "2" comes before "10", and "10" before "A".
    if (aNumber && bNumber && an != bn) {
        return an < bn;
    }
    if (aNumber != bNumber) {
        return aNumber;
    }
    return a < b;
}

}  // namespace

// Interpolates linearly between the two nearest ranks. The list must be ascending and p between 0
// and 1. For 60, 120, 180 and 240 at 0.9 the rank is 2.7, so the result is 180 + 0.7 * 60 = 222.
std::optional<double> ReportFigures::percentile(const QList<double>& sorted, double p) {
    if (sorted.isEmpty()) {
        return std::nullopt;
    }
    const double rank = p * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<qsizetype>(std::floor(rank));
    const auto hi = static_cast<qsizetype>(std::ceil(rank));
    return sorted.at(lo) + (rank - static_cast<double>(lo)) * (sorted.at(hi) - sorted.at(lo));
}

// Goes through the tickets once, adding each to its tallies, then turns the tallies into figures.
// Tenants are known by their position in the given list, which tenantTally and standard share, and
// the report keeps that order.
Report ReportFigures::compute(const ReportPeriod& period, const QList<ReportTenant>& tenants,
                              const QList<ReportTicket>& tickets) {
    Report r;
    r.period = period;
    QHash<QString, qsizetype> tenantIndex;
    QList<Tally> tenantTally(tenants.size());
    QList<std::optional<int>> standard;
    for (qsizetype i = 0; i < tenants.size(); ++i) {
        const ReportTenant& t = tenants.at(i);
        tenantIndex.insert(t.id, i);
        bool ok = false;
        const int minutes = t.standard.toInt(&ok);
        // A standard that is empty or not a whole number counts as not set.
        standard.append(ok ? std::optional<int>(minutes) : std::nullopt);
        if (r.madeAt.isNull() && !t.serverTime.isEmpty()) {
            r.madeAt = QDateTime::fromString(t.serverTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
    }

    // The server's today: its tickets not called yet still wait. Without the server's clock
    // every day counts as over.
    const QDate today = r.madeAt.isValid() ? r.madeAt.date() : QDate();

    Tally hall;
    QMap<int, Tally> hours;
    QMap<QDate, Tally> days;
    struct Counter {
        int called = 0;
        int recalls = 0;
        QHash<QDate, QList<qint64>> calls;
    };
    QMap<std::pair<qsizetype, QString>, Counter> counters;

    for (const ReportTicket& t : tickets) {
        const auto found = tenantIndex.constFind(t.tenantId);
        if (found == tenantIndex.cend()) {
            // A ticket of a tenant not in the list is left out everywhere, so the hall's counts
            // stay the sum of the tenants'.
            continue;
        }
        const qsizetype ti = found.value();
        const qint64 taken = micros(t.taken);
        const qint64 call = micros(t.firstCall);
        const QDate day = QDate::fromString(t.day, Qt::ISODate);
        const bool called = call >= 0;
        const bool dayOver = !today.isValid() || day < today;
        for (Tally* tally : {&tenantTally[ti], &hall, &days[day]}) {
            tally->count(called, dayOver, t.recalls);
        }
        // Taking and calling are counted in their own hours: a ticket taken at 09:50 and called at
        // 10:05 adds to taken at 9, and to called and the waits at 10.
        ++hours[hourOf(taken)].taken;
        if (!called) {
            continue;
        }
        const double wait = static_cast<double>(call - taken) / 1e6;
        for (Tally* tally : {&tenantTally[ti], &hall, &days[day]}) {
            tally->waits.append(wait);
        }
        if (standard.at(ti)) {
            // The limit itself is within: with a standard of 10 minutes, a wait of exactly 600
            // seconds counts.
            const bool within = wait <= *standard.at(ti) * 60.0;
            for (Tally* tally : {&tenantTally[ti], &hall}) {
                ++tally->measured;
                tally->within += within ? 1 : 0;
            }
        }
        Tally& hour = hours[hourOf(call)];
        ++hour.called;
        hour.waits.append(wait);
        Counter& c = counters[{ti, t.loket}];
        ++c.called;
        c.recalls += t.recalls;
        c.calls[day].append(call);
    }

    for (qsizetype i = 0; i < tenants.size(); ++i) {
        ServiceFigures f;
        f.id = tenants.at(i).id;
        f.name = tenants.at(i).name;
        f.standardMinutes = standard.at(i);
        f.standardSet = f.standardMinutes.has_value();
        r.hall.standardSet = r.hall.standardSet || f.standardSet;
        fill(f, tenantTally[i]);
        r.tenants.append(f);
    }
    r.hall.name = QStringLiteral("Seluruh layanan");
    fill(r.hall, hall);

    if (!hours.isEmpty()) {
        for (int h = hours.firstKey(); h <= hours.lastKey(); ++h) {
            // An hour between the first and the last without tickets or calls is created here with
            // zeros, so the hours have no holes.
            Tally& t = hours[h];
            std::sort(t.waits.begin(), t.waits.end());
            r.hours.append({h, t.taken, t.called, percentile(t.waits, 0.9)});
        }
    }

    QList<std::pair<qsizetype, QString>> keys = counters.keys();
    // The map orders counter names as text, with "10" before "2", hence the sort with lessLoket
    // inside each tenant.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : lessLoket(a.second, b.second);
    });
    for (const auto& key : keys) {
        Counter& c = counters[key];
        QList<double> gaps;
        // Gaps are taken within one day, so the night between two days is never a service time.
        // Calls at 09:00, 09:04 and 09:10 give 240 and 360 seconds, a median of 300, if neither is
        // above kBreakSeconds; a longer gap is dropped, not shortened.
        for (QList<qint64>& calls : c.calls) {
            std::sort(calls.begin(), calls.end());
            for (qsizetype i = 1; i < calls.size(); ++i) {
                const double gap = static_cast<double>(calls.at(i) - calls.at(i - 1)) / 1e6;
                if (gap <= kBreakSeconds) {
                    gaps.append(gap);
                }
            }
        }
        const WaitFigures service = waitFigures(gaps);
        r.counters.append({tenants.at(key.first).id, key.second, c.called, c.recalls,
                           static_cast<int>(gaps.size()), service.median, service.mean});
    }

    if (period.days() > 1) {
        // The map is ordered by date, so the days come out in calendar order.
        for (auto it = days.begin(); it != days.end(); ++it) {
            DayFigures d;
            d.day = it.key();
            d.taken = it->taken;
            d.called = it->called;
            d.notCalled = it->taken - it->called - it->stillWaiting;
            d.stillWaiting = it->stillWaiting;
            d.recalls = it->recalls;
            d.wait = waitFigures(it->waits);
            r.days.append(d);
        }
    }
    return r;
}
