// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportFiles.h"

#include <xlsxwriter.h>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "kelola/ReportText.h"
#include "platform/language/IndonesianDate.h"

namespace {

// Turns report tables into files that other programs can open: one CSV file a table, or a single
// workbook through libxlsxwriter. Both writers walk the same columns and rows, but the CSV side
// turns each cell into plain text while the workbook keeps numbers as numbers and lets a cell
// format present them. The heading is derived from the report beforehand and goes only into the
// workbook, on its last sheet. Failures come back as a sentence for the user, and an empty string
// means success.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the enclosing quotes would be
    // doubled too: Loket "A" becomes "Loket ""A""".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields) {
        out << csvField(f);
    }
    return out.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QString cannotWrite(const QString& file) {
    return QStringLiteral("Berkas %1 tidak dapat ditulis.").arg(file);
}

}  // namespace

ReportHeading ReportHeading::of(const Report& r, const QString& office) {
    ReportHeading h;
    h.office = office;
    // A period of one day prints its date once instead of as a range from that day to itself.
    h.period = r.period.from == r.period.to
                   ? IndonesianDate::longDate(r.period.from)
                   : IndonesianDate::longDate(r.period.from) + QStringLiteral(" – ") +
                         IndonesianDate::longDate(r.period.to);
    // The server's clock; this computer's only when the server named no tenant to tell it.
    const QDateTime made = r.madeAt.isValid() ? r.madeAt : QDateTime::currentDateTime();
    const QString date = IndonesianDate::longDate(made.date());
    // Drops the leading weekday by cutting after the first space: "Jumat, 1 Januari 2027" becomes
    // "1 Januari 2027". Without a space indexOf gives -1, so the cut starts at 0 and keeps the
    // whole text.
    h.madeAt = date.mid(date.indexOf(QLatin1Char(' ')) + 1) + QLatin1Char(' ') +
               IndonesianDate::shortTime(made.time());
    if (r.empty()) {
        h.emptyNote = QStringLiteral("Tidak ada antrian yang diambil dalam periode ini.");
    }
    return h;
}

QString ReportFiles::writeCsv(const QList<ReportTable>& tables, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("Folder %1 tidak dapat dibuat.").arg(folder);
    }
    for (const ReportTable& t : tables) {
        const QString path = QDir(folder).filePath(t.key + QStringLiteral(".csv"));
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed export leaves an earlier file of that name as it was. Tables already committed in
        // this loop stay on disk.
        QSaveFile file(path);
        // Opened without QIODevice::Text, so the "\r\n" that csvLine adds is written as it is on
        // every platform.
        if (!file.open(QIODevice::WriteOnly)) {
            return cannotWrite(path);
        }
        file.write(csvLine(t.columns));
        for (const QList<ReportCell>& row : t.rows) {
            QStringList fields;
            for (const ReportCell& c : row) {
                fields << ReportText::plain(c);
            }
            file.write(csvLine(fields));
        }
        // The write() calls above are not checked one by one because commit() also fails when an
        // earlier write did.
        if (!file.commit()) {
            return cannotWrite(path);
        }
    }
    return {};
}

QString ReportFiles::writeXlsx(const QList<ReportTable>& tables, const ReportHeading& heading,
                               const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook* book = workbook_new(name.constData());
    if (book == nullptr) {
        return cannotWrite(file);
    }
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* duration = workbook_add_format(book);
    // The brackets keep minutes from rolling over into hours: 4500 seconds show as 75:00, not
    // 15:00.
    format_set_num_format(duration, "[mm]:ss");
    lxw_format* share = workbook_add_format(book);
    format_set_num_format(share, "0.0%");

    for (const ReportTable& t : tables) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, t.title.toUtf8().constData());
        for (qsizetype c = 0; c < t.columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            worksheet_write_string(sheet, 0, col, t.columns.at(c).toUtf8().constData(), bold);
            worksheet_set_column(sheet, col, col, c == 0 ? 28 : 16, nullptr);
        }
        for (qsizetype r = 0; r < t.rows.size(); ++r) {
            // Sheet row 0 holds the column titles, so table row r goes to sheet row r + 1.
            const auto row = static_cast<lxw_row_t>(r + 1);
            for (qsizetype c = 0; c < t.rows.at(r).size(); ++c) {
                const ReportCell& cell = t.rows.at(r).at(c);
                const auto col = static_cast<lxw_col_t>(c);
                if (cell.kind == ReportCell::Kind::Text) {
                    worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(),
                                           nullptr);
                } else if (cell.value) {
                    // Only a cell that has a value gets here; one without is not written and stays
                    // blank, so it cannot be read as a zero.
                    const bool isDuration = cell.kind == ReportCell::Kind::Duration;
                    // Spreadsheets count time in days, hence the division by 86400: 450 seconds
                    // become about 0.0052, shown as 07:30. A share is stored unscaled, since its
                    // percent format multiplies by 100 (0.825 shows as 82.5%).
                    worksheet_write_number(
                        sheet, row, col, isDuration ? *cell.value / 86400.0 : *cell.value,
                        isDuration ? duration
                                   : (cell.kind == ReportCell::Kind::Share ? share : nullptr));
                }
            }
        }
    }
    // Added after the loop so that it comes behind the table sheets. Its "Catatan" line carries
    // the note on an empty period when there is one, otherwise the note on the service time
    // estimate.
    lxw_worksheet* about = workbook_add_worksheet(book, "Keterangan");
    worksheet_set_column(about, 0, 0, 18, nullptr);
    const QList<std::pair<const char*, QString>> lines{
        {"Kantor", heading.office},
        {"Laporan", QStringLiteral("Laporan Pelayanan Antrian")},
        {"Periode", heading.period},
        {"Dibuat", heading.madeAt},
        {"Catatan", heading.emptyNote.isEmpty() ? QString::fromUtf8(kServiceEstimateNote)
                                                : heading.emptyNote}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto row = static_cast<lxw_row_t>(i);
        worksheet_write_string(about, row, 0, lines.at(i).first, bold);
        worksheet_write_string(about, row, 1, lines.at(i).second.toUtf8().constData(), nullptr);
    }
    // The workbook file is assembled and written by this call, so errors in writing it surface
    // here. It also frees the book with its sheets and formats, so none of those pointers may be
    // used afterwards.
    return workbook_close(book) == LXW_NO_ERROR ? QString() : cannotWrite(file);
}
