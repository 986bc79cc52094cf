// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportTable.h"

#include "platform/language/IndonesianDate.h"

namespace {

// Arranges a computed report as tables of typed cells in a fixed order: services, hours, counters
// and, when the report has them, days. Cells keep their raw value and kind, so each output can
// format them in its own way. A cell is tied to its title by position alone, so the helpers that
// build cells and the column lists in of() must change together. These four wait cells stand under
// waitColumns in both the service and the day table.
QList<ReportCell> waitCells(const WaitFigures& w) {
    return {ReportCell::duration(w.median), ReportCell::duration(w.p90),
            ReportCell::duration(w.mean), ReportCell::duration(w.longest)};
}

// The flag is tested first so that a missing standard reads as words and cannot be taken for a
// share of zero.
ReportCell standardCell(const ServiceFigures& f) {
    if (!f.standardSet) {
        return ReportCell::label(QStringLiteral("standar belum diatur"));
    }
    return ReportCell::share(f.withinStandard);
}

// Gives twelve cells to match the twelve titles of the service table: the name, five counts, four
// waits, the standard and the share within it.
QList<ReportCell> serviceRow(const ServiceFigures& f) {
    QList<ReportCell> row{ReportCell::label(f.name),         ReportCell::count(f.taken),
                          ReportCell::count(f.called),       ReportCell::count(f.notCalled),
                          ReportCell::count(f.stillWaiting), ReportCell::count(f.recalls)};
    row << waitCells(f.wait);
    // Decided apart from the share in the next cell, so a row without minutes of its own can still
    // show a share.
    row << (f.standardMinutes ? ReportCell::count(*f.standardMinutes)
                              : ReportCell::label(QStringLiteral("-")));
    row << standardCell(f);
    return row;
}

// Falls back to the id when no tenant matches, so the row still says whose it is.
QString tenantName(const Report& r, const QString& id) {
    for (const ServiceFigures& f : r.tenants) {
        if (f.id == id) {
            return f.name;
        }
    }
    return id;
}

}  // namespace

QList<ReportTable> ReportTable::of(const Report& r) {
    QList<ReportTable> tables;
    const QStringList waitColumns{QStringLiteral("Tunggu median"), QStringLiteral("Tunggu p90"),
                                  QStringLiteral("Tunggu rata-rata"),
                                  QStringLiteral("Tunggu terlama")};

    // Must stay the first table, since the PDF prints that one ahead of the hourly charts. The key
    // of each table also names its CSV file, so changing a key renames the export.
    ReportTable service{QStringLiteral("layanan"), QStringLiteral("Per layanan"), {}, {}};
    service.columns << QStringLiteral("Layanan") << QStringLiteral("Diambil")
                    << QStringLiteral("Dipanggil") << QStringLiteral("Tidak terpanggil")
                    << QStringLiteral("Masih menunggu") << QStringLiteral("Panggilan ulang")
                    << waitColumns << QStringLiteral("Standar (menit)")
                    << QStringLiteral("Sesuai standar");
    for (const ServiceFigures& f : r.tenants) {
        service.rows << serviceRow(f);
    }
    // The hall's totals close the table as one more row, built by the same helper so that its
    // cells line up with the tenants' rows.
    service.rows << serviceRow(r.hall);
    tables << service;

    ReportTable hours{QStringLiteral("per_jam"), QStringLiteral("Per jam"), {}, {}};
    hours.columns << QStringLiteral("Jam") << QStringLiteral("Diambil")
                  << QStringLiteral("Dipanggil") << QStringLiteral("Tunggu p90");
    for (const HourFigures& h : r.hours) {
        // The hour is padded to two digits, so 7 reads "07:00".
        hours.rows << QList<ReportCell>{
            ReportCell::label(QStringLiteral("%1:00").arg(h.hour, 2, 10, QLatin1Char('0'))),
            ReportCell::count(h.taken), ReportCell::count(h.called), ReportCell::duration(h.p90)};
    }
    tables << hours;

    // The PDF looks for this key to place the estimate note and the counter chart.
    ReportTable counters{QStringLiteral("per_loket"), QStringLiteral("Per loket"), {}, {}};
    counters.columns << QStringLiteral("Layanan") << QStringLiteral("Loket")
                     << QStringLiteral("Dipanggil") << QStringLiteral("Panggilan ulang")
                     << QStringLiteral("Perkiraan waktu layanan median")
                     << QStringLiteral("Perkiraan waktu layanan rata-rata");
    for (const CounterFigures& c : r.counters) {
        // A counter's figures carry only the tenant's id, so the name is looked up for display.
        counters.rows << QList<ReportCell>{ReportCell::label(tenantName(r, c.tenantId)),
                                           ReportCell::label(c.loket),
                                           ReportCell::count(c.called),
                                           ReportCell::count(c.recalls),
                                           ReportCell::duration(c.serviceMedian),
                                           ReportCell::duration(c.serviceMean)};
    }
    tables << counters;

    // Without figures per day the table is left out altogether rather than added empty, so callers
    // get three or four tables and no per_hari.csv is written.
    if (!r.days.isEmpty()) {
        ReportTable days{QStringLiteral("per_hari"), QStringLiteral("Per hari"), {}, {}};
        days.columns << QStringLiteral("Tanggal") << QStringLiteral("Diambil")
                     << QStringLiteral("Dipanggil") << QStringLiteral("Tidak terpanggil")
                     << QStringLiteral("Masih menunggu") << QStringLiteral("Panggilan ulang")
                     << waitColumns;
        for (const DayFigures& d : r.days) {
            QList<ReportCell> row{ReportCell::label(IndonesianDate::longDate(d.day)),
                                  ReportCell::count(d.taken),
                                  ReportCell::count(d.called),
                                  ReportCell::count(d.notCalled),
                                  ReportCell::count(d.stillWaiting),
                                  ReportCell::count(d.recalls)};
            // Completes the row to ten cells, the date and five counts followed by the four waits,
            // in the order of the titles above.
            row << waitCells(d.wait);
            days.rows << row;
        }
        tables << days;
    }
    return tables;
}
