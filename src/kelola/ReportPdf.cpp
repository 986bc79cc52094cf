// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportPdf.h"

#include <QChart>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <memory>

#include "kelola/ReportCharts.h"
#include "kelola/ReportText.h"

namespace {

// Lays the report out from the top of a page down, page after page. The first pass
// (no painter) only counts the pages, so that the second can number them "n dari m"; both
// measure text on the PDF's own device, so they break the pages alike.
class Layout {
public:
    // Lays out the report as a paged PDF by running the same lay() twice, first with a Layout that
    // has no painter and then with one that draws. The blocks share the cursor m_y: each works out
    // its height, asks room() for it, draws if there is a painter, and moves the cursor on. The
    // height must never depend on whether there is a painter, or the two passes would break pages
    // differently and the printed total would be wrong. The constructor starts page 1 and draws
    // its footer at once, so a painter passed in must already be active.
    Layout(const QPaintDevice* device, QPdfWriter* writer, QPainter* painter, int width, int height,
           int pages)
        : m_device(device),
          m_writer(writer),
          m_painter(painter),
          m_width(width),
          m_height(height),
          m_pages(pages) {
        startPage();
    }

    int pages() const { return m_page; }

    void text(const QString& line, int pointSize, bool bold = false, int gapAfter = 0) {
        QFont f(QStringLiteral("Liberation Sans"), pointSize);
        f.setBold(bold);
        const int h = lineHeight(pointSize);
        // Comes before any use of m_y for drawing, because a page break in here sets the cursor
        // back to 0.
        room(h);
        if (m_painter != nullptr) {
            // Set after room(), since a page break there leaves the painter with the footer's
            // font.
            m_painter->setFont(f);
            m_painter->drawText(QRect(0, m_y, m_width, h),
                                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, line);
        }
        m_y += h + gapAfter;
    }

    void wrapped(const QString& paragraph, int pointSize) {
        QFont f(QStringLiteral("Liberation Sans"), pointSize);
        // Reserves three lines however long the paragraph is, so longer notes need a larger factor
        // here.
        const int h = lineHeight(pointSize) * 3;
        room(h);
        if (m_painter != nullptr) {
            m_painter->setFont(f);
            m_painter->drawText(QRect(0, m_y, m_width, h), Qt::TextWordWrap, paragraph);
        }
        m_y += h;
    }

    void rule() {
        room(lineHeight(6));
        if (m_painter != nullptr) {
            m_painter->drawLine(0, m_y + lineHeight(6) / 2, m_width, m_y + lineHeight(6) / 2);
        }
        m_y += lineHeight(6);
    }

    void table(const ReportTable& t) {
        text(t.title, 11, true, lineHeight(3));
        // Wide tables get smaller type and a narrower first column. With 12 columns on a width of
        // 2000, the first takes 360 and the other eleven 1640 / 11 = 149 each.
        const int size = t.columns.size() > 8 ? 6 : 8;
        const int first = t.columns.size() > 8 ? m_width * 18 / 100 : m_width * 28 / 100;
        // The lower bound of 1 avoids a division by zero for a table with a single column.
        const int rest =
            (m_width - first) / std::max<int>(1, static_cast<int>(t.columns.size()) - 1);
        auto align = [](qsizetype c) {
            return (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextWordWrap;
        };
        // A row is as high as its longest cell once wrapped to its column (a tenant's long
        // name, "standar belum diatur"), and never lower than `lines` lines.
        auto row = [&](const QStringList& cells, bool bold, int lines) {
            QFont f(QStringLiteral("Liberation Sans"), size);
            f.setBold(bold);
            const QFontMetrics metrics(f, m_device);
            int h = lineHeight(size) * lines;
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const int w = c == 0 ? first : rest;
                // The inner width (8 units off each side) and the alignment flags must stay the
                // same as in the drawText call below; otherwise the text would wrap differently
                // from what was measured here.
                const QRect wrapped =
                    metrics.boundingRect(QRect(0, 0, w - 16, m_height), align(c), cells.at(c));
                h = std::max(h, wrapped.height() + lineHeight(size) / 4);
            }
            // Asked for the whole row at once, so a row is not split between two pages.
            room(h);
            if (m_painter == nullptr) {
                m_y += h;
                return;
            }
            m_painter->setFont(f);
            int x = 0;
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const int w = c == 0 ? first : rest;
                m_painter->drawText(QRect(x + 8, m_y, w - 16, h), align(c), cells.at(c));
                x += w;
            }
            m_y += h;
        };
        // Column titles get at least three lines, as long ones wrap in the narrow columns.
        row(t.columns, true, 3);
        for (const QList<ReportCell>& cells : t.rows) {
            QStringList shown;
            for (const ReportCell& c : cells) {
                shown << ReportText::shown(c);
            }
            row(shown, false, 1);
        }
        m_y += lineHeight(size);
    }

    void chart(QChart* chart) {
        // 45 percent of the width matches the 900 by 405 scene below (405 / 900 = 0.45), so the
        // chart is scaled without distortion. Change the two together.
        const int h = m_width * 45 / 100;
        room(h);
        if (m_painter != nullptr) {
            QGraphicsScene scene;
            scene.addItem(chart);
            chart->resize(900, 405);
            scene.render(m_painter, QRectF(0, m_y, m_width, h), QRectF(0, 0, 900, 405));
            // Takes the chart back from the scene, which would otherwise delete it on leaving this
            // block; the caller's unique_ptr still owns it and would delete it a second time.
            scene.removeItem(chart);
        }
        m_y += h + lineHeight(6);
    }

private:
    // Height of a line in device pixels at 300 dpi with 1.4 spacing, in whole numbers: 8 points
    // give 9600 / 72 = 133, then 1862 / 10 = 186, then 46. The 1200 and the final 4 mirror the
    // resolution set in write(), so both must change together.
    int lineHeight(int pointSize) const { return pointSize * 1200 / 72 * 14 / 10 / 4; }

    void room(int h) {
        // Keeps two lines of 8 points free at the bottom, where startPage() puts the page number.
        if (m_y + h > m_height - lineHeight(8) * 2) {
            // The counting pass must not touch the writer; it only raises the page number through
            // startPage().
            if (m_writer != nullptr && m_painter != nullptr) {
                m_writer->newPage();
            }
            startPage();
        }
    }

    // Draws the footer when the page begins, which works because the total is already known in the
    // drawing pass. The counting pass is given a total of 0 but draws nothing.
    void startPage() {
        ++m_page;
        m_y = 0;
        if (m_painter != nullptr) {
            QFont f(QStringLiteral("Liberation Sans"), 8);
            m_painter->setFont(f);
            m_painter->drawText(QRect(0, m_height - lineHeight(8), m_width, lineHeight(8)),
                                Qt::AlignRight | Qt::AlignVCenter,
                                QStringLiteral("Halaman %1 dari %2").arg(m_page).arg(m_pages));
        }
    }

    const QPaintDevice* m_device;
    QPdfWriter* m_writer;
    QPainter* m_painter;
    int m_width;
    int m_height;
    int m_pages;
    int m_page = 0;
    int m_y = 0;
};

// Everything of the report, in order, through one layout.
void lay(Layout& l, const Report& r, const QList<ReportTable>& tables, const ReportHeading& h) {
    l.text(h.office, 14, true);
    l.text(QStringLiteral("Laporan Pelayanan Antrian"), 12, true);
    l.text(QStringLiteral("Periode: ") + h.period, 9);
    l.text(QStringLiteral("Dibuat: ") + h.madeAt, 9);
    l.rule();
    if (r.empty()) {
        l.text(h.emptyNote, 11, true);
        return;
    }
    // Relies on the order set by ReportTable::of: the table per service comes first, followed by
    // the two hourly charts and then the other tables.
    l.table(tables.first());
    for (const auto& make : {ReportCharts::perHour, ReportCharts::waitPerHour}) {
        // Each pass builds its own charts and frees them after use; in the counting pass they only
        // take up their height.
        std::unique_ptr<QChart> chart(make(r));
        l.chart(chart.get());
    }
    for (qsizetype i = 1; i < tables.size(); ++i) {
        l.table(tables.at(i));
        // Found by key rather than position, so the note and the chart follow the counter table
        // wherever it stands in the list.
        if (tables.at(i).key == u"per_loket") {
            l.wrapped(QString::fromUtf8(kServiceEstimateNote), 7);
            std::unique_ptr<QChart> chart(ReportCharts::perCounter(r));
            l.chart(chart.get());
        }
    }
}

}  // namespace

QString ReportPdf::write(const Report& report, const QList<ReportTable>& tables,
                         const ReportHeading& heading, const QString& file) {
    QPdfWriter writer(file);
    // Set before the page is measured and before any text is, since both results are in pixels of
    // this resolution.
    writer.setResolution(1200 / 4);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("Laporan Pelayanan Antrian ") + heading.period);
    writer.setCreator(QStringLiteral("Kelola Antrian"));
    // Only the width and height are used, because the painter's origin already lies at the corner
    // inside the margins.
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    Layout count(&writer, nullptr, nullptr, page.width(), page.height(), 0);
    lay(count, report, tables, heading);

    QPainter painter;
    // Must succeed before the drawing Layout is built, as its constructor draws the first footer.
    if (!painter.begin(&writer)) {
        return QStringLiteral("Berkas %1 tidak dapat ditulis.").arg(file);
    }
    Layout draw(&writer, &writer, &painter, page.width(), page.height(), count.pages());
    lay(draw, report, tables, heading);
    painter.end();
    return QFile::exists(file) ? QString()
                               : QStringLiteral("Berkas %1 tidak dapat ditulis.").arg(file);
}
