// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk's screen of a hall with many agencies, full screen on a real X server (Xvfb) of
// three screens, portrait and landscape: whatever the number of tenants and the length of
// their names, the window stays on its screen, every button is whole, large enough and
// apart from the rest, no text is below the readable size or cut, and a real click on the
// last tenant's button (after paging to it) issues its ticket on the shared test server.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QtTest>

#include "KioskFixture.h"
#include "PrinterStandIn.h"
#include "VirtualScreen.h"
#include "kios/KiosApp.h"
#include "kios/KiosGrid.h"
#include "kios/KiosTenantGrid.h"
#include "support/TestServer.h"

using namespace KioskFixture;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kMostTenants = 24;
const QString kUserOfGrid = QStringLiteral("kiostest_grid");
const KiosTiming kTiming{.showMs = 400, .guardMs = 300, .refreshMs = 300};
const QList<QSize> kScreens = {QSize(1080, 1920), QSize(1366, 768), QSize(1920, 1080)};
const QByteArray kOffice = "MAL PELAYANAN PUBLIK KABUPATEN KEPULAUAN SERIBU UTARA DAN SELATAN";

QString tenantId(int i) {
    return QStringLiteral("KIOSG%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Sixty characters, as the long names of a hall's agencies are.
QString tenantName(int i) {
    return QStringLiteral("Dinas Penanaman Modal dan Pelayanan Terpadu Satu Pintu No %1")
        .arg(i, 2, 10, QLatin1Char('0'));
}

int ticketsOf(const QString& tenant) {
    TestServer root;
    return root
        .query(QStringLiteral("SELECT COUNT(*) FROM antrian WHERE tenant_id = '%1' "
                              "AND ar_tanggal = CURDATE()")
                   .arg(tenant))
        .value(0)
        .value(0)
        .toInt();
}

int textPx(const QWidget* w) {
    return QFontInfo(w->font()).pixelSize();
}

// The text a button shows, as lines, its mnemonic escapes undone.
QStringList shownLines(const QPushButton* b) {
    return b->text().replace(QStringLiteral("&&"), QStringLiteral("&")).split(QLatin1Char('\n'));
}

// Whether the button's text fits inside its border and padding, line by line.
bool textFits(const QPushButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    const QFontMetrics fm(b->font());
    const QStringList lines = shownLines(b);
    for (const QString& line : lines) {
        if (fm.horizontalAdvance(line) > room.width()) {
            return false;
        }
    }
    return lines.size() * fm.lineSpacing() <= room.height() + fm.leading();
}

bool labelFits(const QLabel* l) {
    if (!l->pixmap().isNull()) {
        return l->pixmap().deviceIndependentSize().toSize().height() <= l->height();
    }
    if (l->wordWrap()) {
        return l->heightForWidth(l->width()) <= l->height();
    }
    const QFontMetrics fm(l->font());
    return fm.horizontalAdvance(l->text()) <= l->width() && fm.height() <= l->height();
}

// Every visible control of the kiosk's tenant page, in the window's coordinates.
QList<QPair<QWidget*, QRect>> shownParts(QWidget& window) {
    QList<QPair<QWidget*, QRect>> parts;
    QWidget* page = window.findChild<QWidget*>(QStringLiteral("buttonPage"));
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool leaf = qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w);
        if (leaf && w->isVisible()) {
            parts.append({w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size())});
        }
    }
    return parts;
}

QString describe(const QWidget* w) {
    const auto* b = qobject_cast<const QPushButton*>(w);
    return w->objectName() + QLatin1Char(' ') + (b ? b->text() : w->accessibleName());
}

}  // namespace

class TestKiosGrid : public QObject {
    Q_OBJECT
public:
    explicit TestKiosGrid(const VirtualScreen& screen) : m_screen(screen) {}

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), kScreens.size());
        TestServer root;
        QStringList rows;
        for (int i = 1; i <= kMostTenants; ++i) {
            QCOMPARE(tenantName(i).size(), 60);
            rows.append(QStringLiteral("('%1', '%2', '', 'G', 1, 'LAYANAN %3')")
                            .arg(tenantId(i), tenantName(i))
                            .arg(i));
        }
        root.exec(QStringLiteral(
                      "DELETE FROM antrian_panggil WHERE tenant_id LIKE 'KIOSG%';"
                      "DELETE FROM antrian WHERE tenant_id LIKE 'KIOSG%';"
                      "DELETE FROM antrian_hari WHERE tenant_id LIKE 'KIOSG%';"
                      "REPLACE INTO tenant (tenant_id, tenant_nama, tenant_urusan, "
                      "tenant_huruf, tenant_aktif, tenant_singkat) VALUES %1")
                      .arg(rows.join(QLatin1Char(','))));
        createAccount(kUserOfGrid, {});
    }

    void everyTenantCanBeTouchedOnEveryScreen_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("tenants");
        for (int s = 0; s < kScreens.size(); ++s) {
            for (int tenants : {1, 2, 10, kMostTenants}) {
                const QSize size = kScreens[s];
                QTest::addRow("%dx%d, %d tenants", size.width(), size.height(), tenants)
                    << s << tenants;
            }
        }
    }
    void everyTenantCanBeTouchedOnEveryScreen() {
        QFETCH(int, screen);
        QFETCH(int, tenants);
        QScreen* qscreen = screenOfSize(kScreens[screen]);
        QVERIFY(qscreen);
        PrinterStandIn printer;
        QTemporaryDir folder;
        QStringList ids;
        for (int i = 1; i <= tenants; ++i) {
            ids.append(tenantId(i));
        }
        QDir(folder.path()).mkpath(QStringLiteral("image"));
        QVERIFY(QFile::copy(QStringLiteral(KIOS_BUILD_DIR "/image/logo.bmp"),
                            folder.filePath(QStringLiteral("image/logo.bmp"))));
        writeKioskFolder(folder.path(), TestServer::port(),
                         "tenant=" + ids.join(QLatin1Char(',')).toUtf8() +
                             "\nprinter=tcp://127.0.0.1:" + QByteArray::number(printer.port()) +
                             "\npaper=80\noffice=" + kOffice + "\n",
                         kUserOfGrid);
        KiosApp app(folder.path(), kTiming);
        QVERIFY(app.window());
        KiosWindow& window = *app.window();
        window.setScreen(qscreen);
        app.show(false);
        QTRY_COMPARE_WITH_TIMEOUT(app.flow()->state(), KiosFlow::State::Ready, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window.buttonFor(ids.last()), kWaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The window is the screen, not more.
        const QRect whole = qscreen->geometry();
        QCOMPARE(window.windowHandle()->screen(), qscreen);
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), whole, kWaitMs);

        KiosTenantGrid& grid = *window.tenantGrid();
        QSet<QString> seen;
        for (int page = 0; page < grid.pageCount(); ++page) {
            if (page > 0) {
                m_screen.click(centre(*grid.nextButton()), screen);
                QTRY_COMPARE_WITH_TIMEOUT(grid.page(), page, kWaitMs);
            }
            checkPage(window, seen);
        }
        QCOMPARE(seen.size(), tenants);
        QCOMPARE(grid.nextButton()->isVisible(), grid.pageCount() > 1);
        if (grid.pageCount() > 1) {
            QCOMPARE(grid.pageText(),
                     QStringLiteral("Halaman %1 dari %1").arg(grid.pageCount()));
        }

        // A refresh of the tenants keeps the last page, where a real click on the last tenant
        // takes its number.
        QTest::qWait(kTiming.refreshMs * 2);
        QCOMPARE(grid.page(), grid.pageCount() - 1);
        QPushButton* last = window.buttonFor(ids.last());
        QVERIFY(last->isVisible());
        const int before = ticketsOf(ids.last());
        QTest::qWait(kTiming.guardMs);
        m_screen.click(centre(*last), screen);
        QTRY_COMPARE_WITH_TIMEOUT(ticketsOf(ids.last()), before + 1, kWaitMs);
        QVERIFY(printer.waitForTickets(1, kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(window.showsNumber(), kWaitMs);
    }

private:
    static QScreen* screenOfSize(QSize size) {
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->geometry().size() == size) {
                return s;
            }
        }
        return nullptr;
    }

    static QPoint centre(const QWidget& w) {
        return w.mapToGlobal(w.rect().center());
    }

    // The page shown: every part inside the window and apart from the others, every tenant
    // button large enough, every text readable and whole.
    static void checkPage(QWidget& window, QSet<QString>& seen) {
        const auto parts = shownParts(window);
        // The office's logo and name and the status line are there on every page.
        const auto shown = [&](const std::function<bool(const QLabel*)>& test) {
            return std::any_of(parts.begin(), parts.end(), [&](const auto& part) {
                const auto* label = qobject_cast<const QLabel*>(part.first);
                return label && test(label);
            });
        };
        QVERIFY(shown([](const QLabel* l) { return !l->pixmap().isNull(); }));
        QVERIFY(shown([](const QLabel* l) { return l->text() == QString::fromUtf8(kOffice); }));
        QVERIFY(shown([](const QLabel* l) {
            return l->objectName() == QStringLiteral("status") && !l->text().isEmpty();
        }));
        for (int i = 0; i < parts.size(); ++i) {
            const auto& [w, at] = parts[i];
            QVERIFY2(window.rect().contains(at), qPrintable(describe(w)));
            for (int j = i + 1; j < parts.size(); ++j) {
                QVERIFY2(!at.intersects(parts[j].second),
                         qPrintable(describe(w) + QStringLiteral(" / ") + describe(parts[j].first)));
            }
            const auto* label = qobject_cast<const QLabel*>(w);
            if (!label || label->pixmap().isNull()) {
                QVERIFY2(textPx(w) >= KiosGrid::kMinTextPx, qPrintable(describe(w)));
            }
            if (label) {
                QVERIFY2(labelFits(label), qPrintable(describe(w)));
                continue;
            }
            const auto* button = qobject_cast<const QPushButton*>(w);
            QVERIFY2(textFits(button), qPrintable(describe(w)));
            QVERIFY2(at.height() >= KiosGrid::kMinButtonHeight, qPrintable(describe(w)));
            if (button->objectName() == QStringLiteral("tenant")) {
                QVERIFY2(at.width() >= KiosGrid::kMinButtonWidth, qPrintable(describe(w)));
                // The name on the button: the whole of it, else the short name.
                const QStringList lines = shownLines(button);
                const QString name = lines.mid(0, lines.size() - 1).join(QLatin1Char(' '));
                const QString full = button->accessibleName();
                QVERIFY2(name == full || name.startsWith(QStringLiteral("LAYANAN ")),
                         qPrintable(describe(w)));
                seen.insert(full);
            }
        }
    }

    const VirtualScreen& m_screen;
};

int main(int argc, char** argv) {
    VirtualScreen screen(kScreens);
    if (!screen.started()) {
        qCritical("%s", qPrintable(screen.error()));
        return 1;
    }
    qputenv("DISPLAY", screen.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestKiosGrid test(screen);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kiosgrid.moc"
