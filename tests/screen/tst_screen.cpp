// SPDX-License-Identifier: GPL-3.0-or-later
// The real desk program on a real X server: signed in with the keyboard and the mouse,
// looked at through screenshots. Each step saves its screenshot (the desk window) into
// DESK_SCREENSHOT_DIR, or screenshots/ beside this test when that is not set.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <functional>
#include <memory>

#include "ScreenCheck.h"
#include "VirtualScreen.h"
#include "app/Application.h"
#include "desk/TfMain.h"
#include "platform/widgets/DeskFont.h"
#include "support/DeskHarness.h"

using ScreenCheck::findPicture;
using ScreenCheck::showsText;

namespace {

// Where the desk draws its parts, in window coordinates (the window is 598 x 559).
const QRect kLogoArea(232, 135, 131, 155);  // the logo at (237, 140), give or take
const QPoint kUsernameField(299, 343);
const QPoint kPasswordField(299, 391);
const QRect kTitleArea(2, 2, 594, 69);  // above the line under the title
// The two buttons touch without overlapping: 22 + 277 = 299, where the recall button begins. A
// picture found in one area therefore cannot lie in the other.
const QRect kCallButton(22, 97, 277, 299);
const QRect kRecallButton(299, 97, 277, 299);
// The three figures stand 21 pixels apart in areas 20 high, so no area takes in a neighbour's row.
// That matters because readText() expects nothing else dark in its area.
const QRect kLastCalled(221, 425, 200, 20);
const QRect kReadyToCall(221, 446, 200, 20);
const QRect kWaiting(221, 467, 200, 20);
const QRect kLedBanner(5, 524, 588, 30);
// In the recall dialog (264 x 420): the grid's header row and the recall button.
const QRect kRecallHeader(5, 5, 254, 22);
// Relative to the dialog, so it is translated by the dialog's corner and not by at(), which adds
// the desk window's.
const QRect kRecallButtonArea(137, 378, 117, 32);

// Puts the family last so that it can default. The "::" is needed: inside this function the plain
// name finds this overload and hides the global one.
QFont deskFont(int pixels, bool bold, const QString& family = QStringLiteral("Segoe UI")) {
    return ::deskFont(family, pixels, bold);
}

// Reads from the source tree, whose path is fixed at compile time. A file that cannot be loaded
// gives a null image.
QImage bitmap(const QString& name) {
    return QImage(QStringLiteral(DESK_SOURCE_DIR "/assets/image/") + name);
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and each step builds on what the one
// before left: signed in, then an empty queue, three tickets issued, one called, the recall list
// open, the ticket recalled. Moving a slot or running one alone changes its starting point.
class ScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loginPanelShowsLogo();
    void signInShowsCounterAndCallButtons();
    void pollShowsEmptyQueueInRed();
    void pollShowsWaitingTicketsInGreen();
    void f9CallsTheNextTicket();
    void f12ListsTheCalledTickets();
    void enterRecallsTheSelectedTicket();

private:
    // Looks at the screen until `check` passes, for up to `ms`. The last screenshot is kept
    // in m_shot; on failure it is saved as failed-<name>.png, and the caller's checks on
    // m_shot say what is wrong.
    bool waitFor(const QString& name, const std::function<bool(const QImage&)>& check,
                 int ms = 15000);
    // Crop of the last screenshot around `area` (window coordinates), saved as name.png.
    void save(const QString& name, QRect area = {});
    // Both overloads turn window coordinates into screen coordinates with the position measured
    // once in initTestCase(), so the desk window must stay where it first appeared.
    QRect at(QRect windowArea) const { return windowArea.translated(m_window.topLeft()); }
    QPoint at(QPoint windowPoint) const { return windowPoint + m_window.topLeft(); }
    // The three figures as read on the screen: "last called/ready to call/waiting".
    QString figures(const QImage& shot) const;
    bool ledLit(const QImage& shot, bool green) const;

    std::unique_ptr<VirtualScreen> m_screen;
    std::unique_ptr<DeskHarness> m_harness;
    Operator m_op;
    QProcess m_desk;
    // The desk window in screen coordinates; it must not go through at() again.
    QRect m_window;
    QImage m_shot;
    QString m_shotDir;
};

// Brings up the X server, then the harness, then the program that needs both. When a check fails
// here, Qt Test runs none of the steps.
void ScreenTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        QFAIL("xdotool is missing: scripts/install-deps xdotool");
    }
    m_shotDir = qEnvironmentVariable("DESK_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() +
                                                                QStringLiteral("/screenshots"));
    QDir().mkpath(m_shotDir);

    m_screen = std::make_unique<VirtualScreen>();
    QVERIFY2(m_screen->started(), qPrintable(m_screen->error()));
    // Shows that the framebuffer file can be read before anything relies on it; a null image would
    // have the size 0x0 and fail here.
    QCOMPARE(m_screen->grab().size(), QSize(VirtualScreen::kWidth, VirtualScreen::kHeight));

    // A poll every half second, so that the steps below do not wait long.
    m_harness = std::make_unique<DeskHarness>(QStringLiteral("500"));
    m_op.tenant = QStringLiteral("LAYAR");
    m_op.tenantName = QStringLiteral("Kantor Imigrasi");
    m_op.urusan = QStringLiteral("Paspor");
    m_op.user = QStringLiteral("layar1");
    m_op.password = QStringLiteral("Layar-01");
    m_op.fullName = QStringLiteral("Budi Santoso");
    m_op.loket = QStringLiteral("4");
    m_harness->seed(m_op);
    // Nobody waits at the start, which is what pollShowsEmptyQueueInRed() expects to read.
    m_harness->setWaiting(m_op.tenant, 0);

    // The program itself, in the harness's desk folder: its configuration beside it, the
    // folder its working folder.
    const QString folder = m_harness->folder.path();
    const QString program = folder + QStringLiteral("/adminloket");
    QVERIFY(QFile::copy(QStringLiteral(DESK_BUILD_DESK_DIR "/adminloket"), program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set over the inherited environment, so the program opens on the test's own server even when
    // the test is run from a desktop session or with another Qt platform selected.
    env.insert(QStringLiteral("DISPLAY"), m_screen->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_desk.setProcessEnvironment(env);
    m_desk.setWorkingDirectory(folder);
    m_desk.setProcessChannelMode(QProcess::ForwardedChannels);
    m_desk.start(program, {});
    QVERIFY2(m_desk.waitForStarted(), qPrintable(m_desk.errorString()));

    QDeadlineTimer deadline(20000);
    // The process has started long before its window is mapped, so the window is looked for by its
    // caption every 100 ms, for up to 20 seconds.
    while (m_window.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(100);
        m_window = m_screen->windowGeometry(QString::fromUtf8(TfMain::kCaption));
    }
    if (m_window.isEmpty()) {
        // A check that never passes and a limit of 0 ms make waitFor() take a single screenshot
        // and save it as failed-start.png.
        waitFor(
            QStringLiteral("start"), [](const QImage&) { return false; }, 0);
        QFAIL("the desk window did not come onto the screen");
    }
    // The areas at the top of the file are fixed pixel positions and hold only for a window of
    // this size.
    QCOMPARE(m_window.size(), QSize(598, 559));
    m_screen->parkPointer();
}

void ScreenTest::cleanupTestCase() {
    // Also runs through when the program was never started, as its state is then NotRunning. The
    // program goes first because it still uses the harness and the screen, which are released
    // after it.
    if (m_desk.state() != QProcess::NotRunning) {
        m_desk.terminate();
        if (!m_desk.waitForFinished(5000)) {
            m_desk.kill();
            m_desk.waitForFinished();
        }
    }
    m_harness.reset();
    m_screen.reset();
}

bool ScreenTest::waitFor(const QString& name, const std::function<bool(const QImage&)>& check,
                         int ms) {
    QDeadlineTimer deadline(ms);
    // The body runs before the deadline is tested, so there is a screenshot in m_shot even with a
    // limit of 0 ms.
    do {
        m_shot = m_screen->grab();
        // A null grab counts as not there yet: it is not handed to the check, and the next round
        // tries again.
        if (!m_shot.isNull() && check(m_shot)) {
            return true;
        }
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    const QString file = m_shotDir + QStringLiteral("/failed-") + name + QStringLiteral(".png");
    m_shot.save(file);
    qWarning("the screen at the time: %s", qPrintable(file));
    return false;
}

void ScreenTest::save(const QString& name, QRect area) {
    // An empty area, the default, stands for the whole window. m_window is in screen coordinates
    // already, so only a given area is translated.
    const QRect crop = area.isEmpty() ? m_window : at(area);
    // A failed QVERIFY leaves this helper only; the calling test goes on, but is recorded as
    // failed.
    QVERIFY(m_shot.copy(crop).save(m_shotDir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Reads each row by picking the candidate that fits best. The candidates are "-" and 0 to 99, so a
// step that brings a figure to 100 or more needs a longer list.
QString ScreenTest::figures(const QImage& shot) const {
    // Built once and kept, as waitFor() may call this for every screenshot it takes.
    static const QStringList candidates = [] {
        QStringList all{QStringLiteral("-")};
        for (int n = 0; n < 100; ++n) {
            all << QString::number(n);
        }
        return all;
    }();
    const QFont figure = deskFont(15, true);
    return ScreenCheck::readText(shot, at(kLastCalled), candidates, figure) + QLatin1Char('/') +
           ScreenCheck::readText(shot, at(kReadyToCall), candidates, figure) + QLatin1Char('/') +
           ScreenCheck::readText(shot, at(kWaiting), candidates, figure);
}

// Passes with at least 100 pixels of the wanted colour and not one of the other, so neither a few
// stray pixels nor a banner showing both colours counts as lit.
bool ScreenTest::ledLit(const QImage& shot, bool green) const {
    const int lit = ScreenCheck::countPixels(shot, at(kLedBanner),
                                             green ? ScreenCheck::litGreen : ScreenCheck::litRed);
    const int other = ScreenCheck::countPixels(shot, at(kLedBanner),
                                               green ? ScreenCheck::litRed : ScreenCheck::litGreen);
    return lit >= 100 && other == 0;
}

void ScreenTest::loginPanelShowsLogo() {
    const QImage logo = bitmap(QStringLiteral("logo1.bmp"));
    QVERIFY(!logo.isNull());
    QVERIFY(waitFor(QStringLiteral("login"), [&](const QImage& shot) {
        return findPicture(shot, logo, at(kLogoArea)).has_value();
    }));
    // Signed out: no counter title and no call buttons yet.
    QCOMPARE(
        ScreenCheck::countPixels(m_shot, at(kTitleArea), [](QRgb c) { return qGray(c) < 128; }), 0);
    QVERIFY(!findPicture(m_shot, bitmap(QStringLiteral("call.bmp")), at(kCallButton)));
    save(QStringLiteral("login"));
}

void ScreenTest::signInShowsCounterAndCallButtons() {
    // Each click gives its field the keyboard focus before the text is typed; Return then submits
    // the sign-in.
    m_screen->click(at(kUsernameField));
    m_screen->type(m_op.user);
    m_screen->click(at(kPasswordField));
    m_screen->type(m_op.password);
    m_screen->key(QStringLiteral("Return"));
    m_screen->parkPointer();

    // Put together from the loket, tenantName and urusan seeded in initTestCase(), so it has to
    // change along with them.
    const QString title = QStringLiteral("Loket 4 | Kantor Imigrasi - Paspor");
    const QImage call = bitmap(QStringLiteral("call.bmp"));
    const QImage recall = bitmap(QStringLiteral("recall.bmp"));
    // Uses the default match, under which the title must be the only dark thing in its area. The
    // checks below look at the screenshot in which the title first read right.
    QVERIFY(waitFor(QStringLiteral("signed-in"), [&](const QImage& shot) {
        return showsText(shot, at(kTitleArea), title, deskFont(20, true));
    }));
    QVERIFY(findPicture(m_shot, call, at(kCallButton)));
    QVERIFY(findPicture(m_shot, recall, at(kRecallButton)));
    // Each picture on its own button, the caption under it.
    QVERIFY(!findPicture(m_shot, call, at(kRecallButton)));
    QVERIFY(showsText(m_shot, at(kCallButton), QStringLiteral("Call [ F9 ]"), deskFont(20, true),
                      ScreenCheck::Text::Somewhere));
    QVERIFY(showsText(m_shot, at(kRecallButton), QStringLiteral("Recall [ F12 ]"),
                      deskFont(20, true), ScreenCheck::Text::Somewhere));
    QVERIFY(!findPicture(m_shot, bitmap(QStringLiteral("logo1.bmp")), at(kLogoArea)));
}

void ScreenTest::pollShowsEmptyQueueInRed() {
    const QString expected = QStringLiteral("-/-/0");
    // The result of waitFor() is not needed: after a timeout the comparison below fails and prints
    // the figures that were read, which says more than a plain false.
    waitFor(QStringLiteral("empty-queue"),
            [&](const QImage& shot) { return figures(shot) == expected && ledLit(shot, false); });
    QCOMPARE(figures(m_shot), expected);
    QVERIFY2(ledLit(m_shot, false), "the LED banner is not lit red");
    save(QStringLiteral("empty-queue"));
}

void ScreenTest::pollShowsWaitingTicketsInGreen() {
    m_harness->issue(m_op.tenant, 3);
    // Nothing called yet, ticket 1 is next, three are waiting.
    const QString expected = QStringLiteral("-/1/3");
    waitFor(QStringLiteral("waiting"),
            [&](const QImage& shot) { return figures(shot) == expected && ledLit(shot, true); });
    QCOMPARE(figures(m_shot), expected);
    QVERIFY2(ledLit(m_shot, true), "the LED banner is not lit green");
    save(QStringLiteral("waiting"));
}

void ScreenTest::f9CallsTheNextTicket() {
    m_screen->key(QStringLiteral("F9"));
    // Ticket 1 is now the last called and ticket 2 is next; of the three waiting, 3 - 1 = 2 are
    // left.
    const QString expected = QStringLiteral("1/2/2");
    waitFor(QStringLiteral("called"),
            [&](const QImage& shot) { return figures(shot) == expected && ledLit(shot, true); });
    QCOMPARE(figures(m_shot), expected);
    QVERIFY2(ledLit(m_shot, true), "the LED banner is not lit green");
    // The screen alone could be right while nothing was stored, so the ticket's row is read as
    // well: its status and the counter that called it, "4" as in m_op.
    QCOMPARE(m_harness->server.value(
                 QStringLiteral("SELECT CONCAT(ar_status, '@', ar_loket) FROM antrian WHERE "
                                "tenant_id = 'LAYAR' AND ar_tanggal = CURDATE() AND "
                                "ar_nomorurut = 1")),
             QStringLiteral("called@4"));
    save(QStringLiteral("called"));
}

void ScreenTest::f12ListsTheCalledTickets() {
    m_screen->key(QStringLiteral("F12"));
    QRect dialog;
    QDeadlineTimer deadline(10000);
    while (dialog.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(100);
        // The list is a top-level window of its own, found by its title and measured in screen
        // coordinates.
        dialog = m_screen->windowGeometry(QStringLiteral("Recall Queue"));
    }
    QVERIFY2(!dialog.isEmpty(), "the recall list did not open");
    QCOMPARE(dialog.size(), QSize(264, 420));
    const QRect header = kRecallHeader.translated(dialog.topLeft());
    // The first row is taken to lie directly under the header and to be as high: the header starts
    // 5 pixels down and is 22 high, so the row starts at 27.
    const QRect firstRow = header.translated(0, header.height());
    // A window can be mapped before it is painted. Waiting for a text at the top and one at the
    // bottom makes sure that the checks below see a drawn dialog.
    QVERIFY(waitFor(QStringLiteral("recall"), [&](const QImage& shot) {
        return showsText(shot, header, QStringLiteral("No. URUT"),
                         deskFont(12, true, QStringLiteral("Tahoma")),
                         ScreenCheck::Text::Somewhere) &&
               showsText(shot, kRecallButtonArea.translated(dialog.topLeft()),
                         QStringLiteral("Panggil Ulang"), deskFont(12, false),
                         ScreenCheck::Text::Somewhere);
    }));
    // The one called ticket, selected (highlighted) and ready to be called again.
    QVERIFY(showsText(m_shot, firstRow, QStringLiteral("1"), deskFont(12, false),
                      ScreenCheck::Text::Somewhere));
    // Counts pixels of exactly the highlight colour; more than 100 of the row's 254 x 22 are
    // required, so a few chance matches do not pass.
    QVERIFY(ScreenCheck::countPixels(m_shot, firstRow,
                                     [](QRgb c) { return c == qRgb(165, 185, 209); }) > 100);
    // save() adds the window's corner, so it is first taken off the dialog's position: a dialog at
    // x 380 over a window at x 213 becomes 167. The union makes the picture hold the whole window
    // as well as the dialog, even where the dialog sticks out.
    save(QStringLiteral("recall"),
         dialog.translated(-m_window.topLeft()).united(QRect(QPoint(0, 0), m_window.size())));
}

void ScreenTest::enterRecallsTheSelectedTicket() {
    // Goes to the recall list that f12ListsTheCalledTickets() left open with its row selected.
    m_screen->key(QStringLiteral("Return"));
    QDeadlineTimer deadline(10000);
    // Here an empty geometry is the wanted outcome: no visible window has that title any more.
    while (!m_screen->windowGeometry(QStringLiteral("Recall Queue")).isEmpty() &&
           !deadline.hasExpired()) {
        QThread::msleep(100);
    }
    QVERIFY2(m_screen->windowGeometry(QStringLiteral("Recall Queue")).isEmpty(),
             "the recall list stayed open");
    // Ticket 1 must have two rows in the order they were added: the F9 call with ap_recall 0 and
    // this recall with 1, both at counter 4. Calling again adds a row and leaves the first as it
    // was.
    QCOMPARE(m_harness->server.value(QStringLiteral(
                 "SELECT GROUP_CONCAT(CONCAT(a.ar_nomorurut, '@', p.ar_loket, '/', p.ap_recall) "
                 "ORDER BY p.ap_id) FROM antrian_panggil p JOIN antrian a ON a.ar_id = p.ar_id "
                 "WHERE p.tenant_id = 'LAYAR'")),
             QStringLiteral("1@4/0,1@4/1"));
    // The desk is back to its figures: the recalled ticket is still the last called.
    const QString expected = QStringLiteral("1/2/2");
    waitFor(QStringLiteral("after-recall"),
            [&](const QImage& shot) { return figures(shot) == expected; });
    QCOMPARE(figures(m_shot), expected);
}

// The desk's own application object, so that text drawn here for comparison gets the same
// stand-in fonts as the desk's.
int main(int argc, char** argv) {
    Application app(argc, argv);
    ScreenTest test;
    // The result becomes the exit code, which is not zero when a test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen.moc"
