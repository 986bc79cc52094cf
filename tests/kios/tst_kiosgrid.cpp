// SPDX-License-Identifier: GPL-3.0-or-later
// The kiosk's screen of a hall with many agencies, full screen on a real X server (Xvfb) of
// three screens, portrait and landscape: whatever the number of tenants and the length of
// their names, the window stays on its screen, every button is whole, large enough and
// apart from the rest, no text is below the readable size or cut, and a real click on the
// last tenant's button (after paging to it) issues its ticket on the shared test server, and
// the next visitor finds the first page.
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

// The button's room for text: inside its border and padding.
QRect roomOf(const QPushButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
}

// Whether the button's text fits inside its room, line by line.
bool textFits(const QPushButton* b) {
    const QRect room = roomOf(b);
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
QList<QPair<QWidget*, QRect>> shownControls(QWidget& window) {
    QList<QPair<QWidget*, QRect>> controls;
    QWidget* page = window.findChild<QWidget*>(QStringLiteral("buttonPage"));
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool leaf = qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w);
        if (leaf && w->isVisible()) {
            controls.append({w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size())});
        }
    }
    return controls;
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
        root.exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id LIKE 'KIOSG%';"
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
        PrinterStandIn printer;
        Kiosk kiosk(screen, tenants, printer);
        QVERIFY(kiosk.app);
        KiosWindow& window = *kiosk.app->window();
        const QStringList& ids = kiosk.ids;
        QScreen* qscreen = screenOfSize(kScreens[screen]);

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
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QCOMPARE(seen.size(), tenants);
        QCOMPARE(grid.nextButton()->isVisible(), grid.pageCount() > 1);
        if (grid.pageCount() > 1) {
            QCOMPARE(grid.pageText(), QStringLiteral("Halaman %1 dari %1").arg(grid.pageCount()));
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
        // The next visitor finds the first page.
        QTRY_VERIFY_WITH_TIMEOUT(!window.showsNumber(), kWaitMs);
        QCOMPARE(grid.page(), 0);
        QVERIFY(window.buttonFor(ids.first())->isVisible());
    }

    // The page shown stays while the tenants are refreshed; when the tenants of the last page
    // go out of service, the kiosk shows the last page left.
    void aPageThatNoLongerExistsGivesWayToTheLastOne() {
        constexpr int kLandscape = 1;
        PrinterStandIn printer;
        Kiosk kiosk(kLandscape, kMostTenants, printer);
        QVERIFY(kiosk.app);
        KiosTenantGrid& grid = *kiosk.app->window()->tenantGrid();
        QVERIFY(grid.pageCount() > 1);
        while (grid.page() < grid.pageCount() - 1) {
            const int next = grid.page() + 1;
            m_screen.click(centre(*grid.nextButton()), kLandscape);
            QTRY_COMPARE_WITH_TIMEOUT(grid.page(), next, kWaitMs);
        }
        const int pages = grid.pageCount();
        QTest::qWait(kTiming.refreshMs * 3);
        QCOMPARE(grid.page(), pages - 1);

        QStringList outOfService;
        for (const QString& id : kiosk.ids) {
            if (kiosk.app->window()->buttonFor(id)->isVisible()) {
                outOfService.append(QLatin1Char('\'') + id + QLatin1Char('\''));
            }
        }
        const QString which = outOfService.join(QLatin1Char(','));
        TestServer root;
        root.exec(QStringLiteral("UPDATE tenant SET tenant_aktif = 0 WHERE tenant_id IN (%1)")
                      .arg(which));
        const auto inService = qScopeGuard([&] {
            root.exec(QStringLiteral("UPDATE tenant SET tenant_aktif = 1 WHERE tenant_id IN (%1)")
                          .arg(which));
        });
        QTRY_COMPARE_WITH_TIMEOUT(grid.pageCount(), pages - 1, kWaitMs);
        QCOMPARE(grid.page(), pages - 2);
        const QString lastLeft = kiosk.ids.at(kiosk.ids.size() - outOfService.size() - 1);
        QVERIFY(kiosk.app->window()->buttonFor(lastLeft)->isVisible());
    }

private:
    // The kiosk full screen on one of the screens, serving the first `tenants` tenants,
    // ready to issue.
    struct Kiosk {
        Kiosk(int screen, int tenants, const PrinterStandIn& printer) {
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
            auto made = std::make_unique<KiosApp>(folder.path(), kTiming);
            QVERIFY(made->window());
            KiosWindow& window = *made->window();
            window.setScreen(screenOfSize(kScreens[screen]));
            made->show(false);
            QTRY_COMPARE_WITH_TIMEOUT(made->flow()->state(), KiosFlow::State::Ready, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(window.buttonFor(ids.last()), kWaitMs);
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            app = std::move(made);
        }

        QTemporaryDir folder;
        QStringList ids;
        std::unique_ptr<KiosApp> app;  // null when it did not start
    };

    static QScreen* screenOfSize(QSize size) {
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->geometry().size() == size) {
                return s;
            }
        }
        return nullptr;
    }

    static QPoint centre(const QWidget& w) { return w.mapToGlobal(w.rect().center()); }

    // The page shown: every control inside the window and apart from the others, every tenant
    // button large enough, every text readable and whole.
    static void checkPage(QWidget& window, QSet<QString>& seen) {
        const auto controls = shownControls(window);
        // The office's logo and name and the status line are there on every page.
        const auto shown = [&](const std::function<bool(const QLabel*)>& test) {
            return std::any_of(controls.begin(), controls.end(), [&](const auto& control) {
                const auto* label = qobject_cast<const QLabel*>(control.first);
                return label && test(label);
            });
        };
        QVERIFY(shown([](const QLabel* l) { return !l->pixmap().isNull(); }));
        QVERIFY(shown([](const QLabel* l) { return l->text() == QString::fromUtf8(kOffice); }));
        QVERIFY(shown([](const QLabel* l) {
            return l->objectName() == QStringLiteral("status") && !l->text().isEmpty();
        }));
        for (int i = 0; i < controls.size(); ++i) {
            const auto& [w, at] = controls[i];
            QVERIFY2(window.rect().contains(at), qPrintable(describe(w)));
            for (int j = i + 1; j < controls.size(); ++j) {
                QVERIFY2(
                    !at.intersects(controls[j].second),
                    qPrintable(describe(w) + QStringLiteral(" / ") + describe(controls[j].first)));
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
                if (name != full) {
                    // Only where the full name would not go on two lines even at the readable
                    // minimum, with a tenth of the width to spare for how lines are broken.
                    QFont least = button->font();
                    least.setPixelSize(KiosGrid::kMinTextPx);
                    const QFontMetrics fm(least);
                    const QRect needs =
                        fm.boundingRect(QRect(0, 0, roomOf(button).width() * 9 / 10, 10000),
                                        Qt::TextWordWrap, full);
                    QVERIFY2(needs.height() > 2 * fm.lineSpacing(), qPrintable(describe(w)));
                }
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
