// SPDX-License-Identifier: GPL-3.0-or-later
// The program kelolaantrian on the command line, with no screen: the PDF read back as text
// (pdftotext), the workbook read back cell by cell and the CSV files hold the numbers the
// window shows for the same report; a bad date or period is refused with a message and a
// non-zero exit, and writes nothing.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "ReportHall.h"
#include "kelola/ReportSource.h"
#include "kelola/ReportText.h"
#include "queue/QueueConnection.h"

namespace {

struct Run {
    int exitCode = -1;
    QString errors;
};

QStringList tokens(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words a table row shows, as the window shows them; a text of several words after the
// first cell is left out (the PDF wraps it onto lines of its own).
QStringList rowWords(const QList<ReportCell>& row) {
    QStringList words;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QString shown = ReportText::shown(row.at(i));
        if (i == 0 || row.at(i).kind != ReportCell::Kind::Text || !shown.contains(u' ')) {
            words << tokens(shown);
        }
    }
    return words;
}

}  // namespace

class ReportProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_hall = std::make_unique<ReportHall>(QStringLiteral("RPP"));
        QCOMPARE(m_hall->makeAccount(m_hall->tenant('A') + ',' + m_hall->tenant('B') + ',' +
                                     m_hall->tenant('C')),
                 QString());
        m_folder = std::make_unique<KelolaFolder>(m_hall->settings(),
                                                  QStringLiteral("KANTOR UJI LAPORAN"));
        QVERIFY(QFile::exists(m_folder->program()));
    }

    // The month's end report in all three forms, against the report the window makes.
    void filesHoldTheWindowsNumbers() {
        const QString pdf = m_folder->filePath(QStringLiteral("laporan.pdf"));
        const QString xlsx = m_folder->filePath(QStringLiteral("laporan.xlsx"));
        const QString csv = m_folder->filePath(QStringLiteral("csv"));
        const Run run = kelola({"--laporan", "--dari", "2026-11-30", "--sampai", "2026-12-01",
                                "--pdf", pdf, "--xlsx", xlsx, "--csv", csv});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

        QueueConnection db(QStringLiteral(KELOLA_BUILD_DIR "/lib/libmariadb.so.3"));
        db.client().apply(m_hall->settings());
        const Report report = ReportSource::load(
            db.client(), ReportPeriod{QDate(2026, 11, 30), QDate(2026, 12, 1)}, QString());
        const QList<ReportTable> tables = ReportTable::of(report);
        QCOMPARE(tables.size(), 4);

        // The PDF: the letterhead, the period, page numbers, and every row on a line.
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("KANTOR UJI LAPORAN")));
        QVERIFY(text.contains(QStringLiteral("Senin, 30 November 2026 – Selasa, 1 Desember 2026")));
        QVERIFY(text.contains(QStringLiteral("Halaman 1 dari ")));
        QVERIFY(text.contains(QStringLiteral("Perkiraan waktu layanan")));
        QList<QStringList> lines;
        for (const QString& line : text.split(u'\n')) {
            lines << tokens(line);
        }
        for (const ReportTable& t : tables) {
            for (const QList<ReportCell>& row : t.rows) {
                const QStringList words = rowWords(row);
                QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                     [&](const QStringList& l) { return l == words; }),
                         qPrintable(t.key + QStringLiteral(": ") + words.join(u' ')));
            }
        }
        // The hall's row, as the office head reads it: waits of 0:40, 3:00, 5:00.25, 11:00,
        // 15:00, 28:00 and 102:00; p90 at rank 5.4, 28:00 + 0.4 * 74:00.
        // Nine taken, seven called, two never called, none still waiting (past days), one recall.
        QVERIFY(lines.contains(QStringList{"Seluruh", "layanan", "9", "7", "2", "0", "1", "11:00",
                                           "57:36", "23:31", "102:00", "-", "33,3", "%"}));

        // The workbook: one sheet a table, counts as numbers, durations as durations.
        const QJsonObject book = workbook(xlsx);
        for (const ReportTable& t : tables) {
            const QJsonArray sheet = book.value(t.title).toArray();
            QCOMPARE(sheet.size(), t.rows.size() + 1);
            QCOMPARE(sheet.at(0).toArray().at(0).toArray().at(0).toString(), t.columns.first());
            for (qsizetype r = 0; r < t.rows.size(); ++r) {
                const QJsonArray cells = sheet.at(r + 1).toArray();
                for (qsizetype c = 0; c < t.rows.at(r).size(); ++c) {
                    compareCell(t.rows.at(r).at(c), cells.at(c).toArray());
                }
            }
        }
        QVERIFY(book.contains(QStringLiteral("Keterangan")));

        // The CSV files: the same rows, written plainly.
        for (const ReportTable& t : tables) {
            QFile f(csv + QLatin1Char('/') + t.key + QStringLiteral(".csv"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QStringList fileLines =
                QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QCOMPARE(fileLines.size(), t.rows.size() + 1);
            for (qsizetype r = 0; r < t.rows.size(); ++r) {
                QStringList plain;
                for (const ReportCell& c : t.rows.at(r)) {
                    const QString p = ReportText::plain(c);
                    plain << (p.contains(u',') ? u'"' + p + u'"' : p);
                }
                QCOMPARE(fileLines.at(r + 1), plain.join(u','));
            }
        }
        QVERIFY(QFile::exists(csv + QStringLiteral("/per_hari.csv")));
    }

    void emptyPeriodSaysSo() {
        const QString pdf = m_folder->filePath(QStringLiteral("kosong.pdf"));
        const Run run = kelola({"--laporan", "--dari", "2026-06-01", "--sampai", "2026-06-30",
                                "--layanan", m_hall->tenant('A'), "--pdf", pdf});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.errors.contains(QStringLiteral("Tidak ada antrian")));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Tidak ada antrian yang diambil")));
    }

    // A tenant the account may not reach is refused by name, as an unknown one is.
    void anUnreachableTenantIsRefused() {
        const QString pdf = m_folder->filePath(QStringLiteral("d.pdf"));
        const Run run = kelola({"--laporan", "--dari", "2026-11-30", "--sampai", "2026-12-01",
                                "--layanan", m_hall->tenant('D'), "--pdf", pdf});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("tidak dapat dijangkau")),
                 qPrintable(run.errors));
        QVERIFY(!QFile::exists(pdf));
    }

    void badDatesAndPeriods_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("end before start")
            << QStringList{"--dari", "2026-12-31", "--sampai", "2026-12-01"}
            << "sebelum tanggal awal";
        QTest::newRow("over a year")
            << QStringList{"--dari", "2026-01-01", "--sampai", "2027-01-01"}
            << "paling lama satu tahun";
        QTest::newRow("not a date")
            << QStringList{"--dari", "1-12-2026", "--sampai", "2026-12-31"} << "tidak dikenal";
        QTest::newRow("no such day")
            << QStringList{"--dari", "2026-02-29", "--sampai", "2026-03-31"} << "tidak dikenal";
        QTest::newRow("no end") << QStringList{"--dari", "2026-12-01"} << "tidak dikenal";
    }
    void badDatesAndPeriods() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString pdf = m_folder->filePath(QStringLiteral("salah.pdf"));
        const Run run = kelola(QStringList{"--laporan", "--pdf", pdf} + args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        QVERIFY(!QFile::exists(pdf));
    }

private:
    // The program without any screen: no DISPLAY and no platform chosen for it.
    Run kelola(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(m_folder->program(), args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static QJsonObject workbook(const QString& xlsx) {
        QProcess p;
        p.start(QStringLiteral("python3"),
                {QStringLiteral(DESK_SOURCE_DIR "/tests/kelola/read_xlsx.py"), xlsx});
        p.waitForFinished(60000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    static void compareCell(const ReportCell& cell, const QJsonArray& read) {
        const QJsonValue value = read.at(0);
        const QString format = read.at(1).toString();
        if (cell.kind == ReportCell::Kind::Text) {
            QCOMPARE(value.toString(), cell.text);
        } else if (!cell.value) {
            QVERIFY(value.isNull() || value.isUndefined());  // empty, or past the last cell
        } else if (cell.kind == ReportCell::Kind::Duration) {
            QCOMPARE(format, QStringLiteral("[mm]:ss"));
            QVERIFY(std::abs(value.toDouble() * 86400 - *cell.value) < 1e-3);
        } else if (cell.kind == ReportCell::Kind::Share) {
            QCOMPARE(format, QStringLiteral("0.0%"));
            QVERIFY(std::abs(value.toDouble() - *cell.value) < 1e-12);
        } else {
            QCOMPARE(value.toDouble(), *cell.value);
        }
    }

    std::unique_ptr<ReportHall> m_hall;
    std::unique_ptr<KelolaFolder> m_folder;
};

QTEST_GUILESS_MAIN(ReportProgramTest)
#include "tst_reportprogram.moc"
