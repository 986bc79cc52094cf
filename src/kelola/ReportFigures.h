// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include "kelola/Report.h"
#include "queue/QueueTypes.h"

// The report's figures, each defined here once; the screen, the PDF, the workbook and the CSV
// files all show what this computes. All times are the server's; a ticket belongs to the day
// it was taken (ar_tanggal).
//
//   Diambil           tickets taken in the period.
//   Dipanggil         tickets with at least one call (a recall does not count again).
//   Tidak terpanggil  tickets never called by the end of their day: taken on a day before the
//                     server's today and never called.
//   Masih menunggu    tickets of the server's today not called yet: their day is not over, so
//                     they are not counted as never called (Diambil = Dipanggil + Tidak
//                     terpanggil + Masih menunggu).
//   Panggilan ulang   the calls of a ticket after its first.
//   Waktu tunggu      first call minus ticket taken, for called tickets only: a ticket never
//                     called has no wait (never a zero).
//   Median, p90       continuous percentiles: p of n sorted values is the value at rank
//                     p*(n-1) counted from 0, linearly interpolated between the two nearest
//                     ranks (as MariaDB's PERCENTILE_CONT).
//   Rata-rata, terlama  mean and maximum of the waits.
//   Sesuai standar    share of the called tickets whose wait is at most their tenant's waiting
//                     standard; for the hall, over the tenants that have one; not set when
//                     none has.
//   Per jam           the hour of the ticket (Diambil) or of its first call (Dipanggil and the
//                     p90 of the waits of the tickets first called in that hour).
//   Per loket         the tickets a counter called first, and their recalls (a visitor stays
//                     with the counter that called it: the service refuses another's recall).
//   Perkiraan waktu layanan  at one counter of one tenant on one day, the time from a first
//                     call to the next first call there; a gap over 60 minutes is a break and
//                     left out, and the day's last call has none. An estimate.
namespace ReportFigures {

// A continuous percentile (p from 0 to 1) of sorted values; empty for no value.
std::optional<double> percentile(const QList<double>& sorted, double p);

// The longest gap between two first calls that still counts as service, in seconds.
constexpr double kBreakSeconds = 60 * 60;

// The report of these tickets for the period and the tenants (the tenants' order is kept).
// Tickets of a tenant not listed are not counted.
Report compute(const ReportPeriod& period, const QList<ReportTenant>& tenants,
               const QList<ReportTicket>& tickets);

}  // namespace ReportFigures
