// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportPeriod.h"

#include <QRegularExpression>

namespace {

// Builds and checks the span of days a report covers. The parser reads the first day, then the
// last, and stops at the first error, so the user sees one message at a time; the pair then goes
// through problem(), which also backs valid(). A day must match the written shape and exist in the
// calendar, so 2026-02-30 is refused. Failure is signalled only through the error text, which is
// why parse() clears it first.
QDate readDay(const QString& text, const QString& name, QString& error) {
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!shape.match(text).hasMatch() || !day.isValid()) {
        error = QStringLiteral(
                    "Tanggal %1 \"%2\" tidak dikenal: tulis tanggal sebagai TTTT-BB-HH, "
                    "misalnya 2026-12-01.")
                    .arg(name, text);
        return {};
    }
    return day;
}

}  // namespace

ReportPeriod ReportPeriod::parse(const QString& from, const QString& to, QString& error) {
    error.clear();
    ReportPeriod p;
    p.from = readDay(from, QStringLiteral("--dari"), error);
    if (!error.isEmpty()) {
        return {};
    }
    p.to = readDay(to, QStringLiteral("--sampai"), error);
    if (!error.isEmpty()) {
        return {};
    }
    error = problem(p.from, p.to);
    // A default period holds null dates, so valid() is false for it.
    return error.isEmpty() ? p : ReportPeriod{};
}

QString ReportPeriod::problem(QDate from, QDate to) {
    if (!from.isValid() || !to.isValid()) {
        return QStringLiteral("Periode laporan belum lengkap: pilih tanggal awal dan akhir.");
    }
    if (to < from) {
        return QStringLiteral(
                   "Periode laporan tidak sah: tanggal akhir (%1) sebelum tanggal "
                   "awal (%2).")
            .arg(to.toString(Qt::ISODate), from.toString(Qt::ISODate));
    }
    // The last day allowed is the day before the same date a year on: from 2026-03-01, 2027-02-28
    // passes and 2027-03-01 does not.
    if (to >= from.addYears(1)) {
        return QStringLiteral(
                   "Periode laporan terlalu panjang: paling lama satu tahun "
                   "(%1 sampai %2).")
            .arg(from.toString(Qt::ISODate), from.addYears(1).addDays(-1).toString(Qt::ISODate));
    }
    return {};
}

ReportPeriod ReportPeriod::week(QDate day) {
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday moves by 1 - 3 = -2 days.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return {monday, monday.addDays(6)};
}

ReportPeriod ReportPeriod::month(QDate day) {
    const QDate first(day.year(), day.month(), 1);
    // Going back a day from the next month's first finds the last day for any month length, leap
    // years included.
    return {first, first.addMonths(1).addDays(-1)};
}
