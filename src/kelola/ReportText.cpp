// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportText.h"

#include <cmath>

namespace {

// Writes the report's figures as text in two styles: shown() for people, plain() for files that
// programs read. Both pick by the cell's kind and share the helpers that round, so a duration or
// share has the same digits in either style and differs in its decimal sign, unit and mark for a
// missing value. Seconds are rounded before they are split, so 59.6 becomes "01:00" and not
// "00:60".
QString minutesSeconds(double seconds) {
    const qint64 total = std::llround(seconds);
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString percent(double share) {
    return QString::number(share * 100, 'f', 1);
}

}  // namespace

QString ReportText::count(qint64 n) {
    QString digits = QString::number(n < 0 ? -n : n);
    // Goes from the right, three digits at a time: "1234567" becomes "1234.567", then "1.234.567".
    // The sign is left off until the end, or "-123" would become "-.123".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char('.'));
    }
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString ReportText::duration(std::optional<double> seconds) {
    return seconds ? minutesSeconds(*seconds) : QStringLiteral("-");
}

QString ReportText::share(std::optional<double> share) {
    return share
               ? percent(*share).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %")
               : QStringLiteral("-");
}

QString ReportText::shown(const ReportCell& cell) {
    switch (cell.kind) {
        case ReportCell::Kind::Count:
            return count(std::llround(cell.value.value_or(0)));
        case ReportCell::Kind::Duration:
            return duration(cell.value);
        case ReportCell::Kind::Share:
            return share(cell.value);
        case ReportCell::Kind::Text:
            break;
    }
    return cell.text;
}

QString ReportText::plain(const ReportCell& cell) {
    if (cell.kind == ReportCell::Kind::Text) {
        return cell.text;
    }
    // Tested after the text kind, because a label has no value either and would be lost here.
    if (!cell.value) {
        return {};
    }
    switch (cell.kind) {
        case ReportCell::Kind::Count:
            return QString::number(std::llround(*cell.value));
        case ReportCell::Kind::Duration:
            return minutesSeconds(*cell.value);
        case ReportCell::Kind::Share:
            return percent(*cell.value);
        case ReportCell::Kind::Text:
            break;
    }
    return {};
}
