// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfConnectionConfig.h"
#include "dialogs/TfRecall.h"
#include "platform/errors/DeskError.h"
#include "platform/errors/ErrorReport.h"
#include "platform/services/Timer.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/LedDisplay.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StatusBar.h"
#include "support/DeskHarness.h"
#include "support/NetNamespace.h"
#include "support/WindowControl.h"

// The main window as created and first shown, without an operator: layout, pictures,
// provisioning, keys, resizing and the start-up probe.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void layoutAsCreated();
    void formResizeRounding_data();
    void formResizeRounding();
    void keysIgnoredWhileLoggedOut();
    void f9WhileLoggedInRunsTheCall();
    void missingPicture_data();
    void missingPicture();
    void picturesAreSeeThroughInTheirCornerColour();
    void formCreateOnItsOwnReadsThePicturesThen();
    void firstStartProvisionsTheWorkingFolder();
    void errorReportText_data();
    void errorReportText();
    void unreachableServerOpensSettings();
    void probeErrorThenSettings();
};

void TestMainWindow::layoutAsCreated() {
    OfflineDesk desk;
    // The window is built by this call, not by OfflineDesk's constructor. Tests that need a
    // changed folder rely on that and alter the files first.
    TfMain& w = desk.window();
    QCOMPARE(desk.boxes.count(), 0);
    QCOMPARE(w.size(), QSize(598, 559));
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Aplikasi Antrian by Pranaloka Kalvora - Admin Loket"));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
    // Dialog frame: fixed size, close button only.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);

    // These are object names, the same ones control() finds widgets by, so renaming a widget
    // breaks the tests that use it as well as this list.
    for (const char* name : {"pnlNamaLoket",
                             "bvl2",
                             "pnlButton",
                             "btnCall",
                             "btnRecall",
                             "pnlFooter",
                             "pnlStatus",
                             "lbAntrianTerakhirDipanggil11",
                             "lbAntrianSiapDipanggil11",
                             "lbSisaAntrian11",
                             "lbAntrianTerakhirDipanggil1",
                             "lbAntrianSiapDipanggil1",
                             "lbSisaAntrian1",
                             "lbAntrianTerakhirDipanggil",
                             "lbAntrianSiapDipanggil",
                             "lbSisaAntrian",
                             "btnInfo",
                             "btnLogout",
                             "btnChangePassword",
                             "btnCheck",
                             "btnStart",
                             "jvldQueueStatus",
                             "lbQueueStatus",
                             "rzl1",
                             "sb1",
                             "pnlLogin",
                             "img1",
                             "lbeUsername",
                             "lbePassword",
                             "btLogin"}) {
        // The name doubles as the failure message, since the line alone would not tell which
        // widget is absent.
        QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
    }
    // Logged-out layout: only the login panel.
    QVERIFY(!control<Panel>(w, "pnlNamaLoket")->isVisibleTo(&w));
    // isVisibleTo asks whether the panel would appear if the window were shown. isVisible would be
    // false for every panel here, as the window is shown only further down.
    QVERIFY(!control<Panel>(w, "pnlButton")->isVisibleTo(&w));
    QVERIFY(!control<Panel>(w, "pnlFooter")->isVisibleTo(&w));
    QVERIFY(control<Panel>(w, "pnlLogin")->isVisibleTo(&w));
    QVERIFY(!control<StatusBar>(w, "sb1")->isVisibleTo(&w));
    QCOMPARE(control<Panel>(w, "pnlLogin")->geometry(), QRect(157, 108, 281, 373));
    QCOMPARE(control<QLabel>(w, "img1")->geometry(), QRect(80, 32, 121, 145));
    QCOMPARE(control<LabeledEdit>(w, "lbeUsername")->geometry(), QRect(48, 224, 189, 23));
    QCOMPARE(control<LabeledEdit>(w, "lbePassword")->geometry(), QRect(48, 272, 189, 23));
    QCOMPARE(control<LabeledEdit>(w, "lbePassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(control<QPushButton>(w, "btLogin")->geometry(), QRect(48, 301, 75, 25));
    // Focus order: user name, password, Login.
    w.show();
    // Focus and the Tab key need a window that is really on the screen, so the focus checks wait
    // for it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    control<LabeledEdit>(w, "lbeUsername")->setFocus();
    // Sent to the widget that has the focus, as a real key press would be, so each step starts
    // where the previous one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(control<LabeledEdit>(w, "lbePassword")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(control<QPushButton>(w, "btLogin")));
    // Panels as the logout leaves them: flat.
    QCOMPARE(control<Panel>(w, "pnlButton")->outerBevel(), Panel::Bevel::None);
    QCOMPARE(control<Panel>(w, "pnlStatus")->outerBevel(), Panel::Bevel::None);
    // Figures and banner at creation; the status bar keeps four texts.
    QCOMPARE(control<QLabel>(w, "lbSisaAntrian")->text(), QStringLiteral("0"));
    QCOMPARE(control<LedDisplay>(w, "rzl1")->caption(), QStringLiteral("Antrian Tersedia"));
    QCOMPARE(control<LedDisplay>(w, "rzl1")->height(), 30);
    QCOMPARE(control<StatusBar>(w, "sb1")->panelCount(), 4);
    QCOMPARE(control<QToolButton>(w, "btnCall")->text(), QStringLiteral("Call [ F9 ]"));
    QCOMPARE(control<QToolButton>(w, "btnRecall")->text(), QStringLiteral("Recall [ F12 ]"));
    QCOMPARE(control<QToolButton>(w, "btnInfo")->size(), QSize(37, 38));
    QCOMPARE(control<QToolButton>(w, "btnLogout")->size(), QSize(49, 38));
    QCOMPARE(control<QToolButton>(w, "btnChangePassword")->size(), QSize(49, 38));
    // Only the order is fixed, not the positions: from left to right change password, logout,
    // info.
    QVERIFY(control<QToolButton>(w, "btnInfo")->x() > control<QToolButton>(w, "btnLogout")->x());
    QVERIFY(control<QToolButton>(w, "btnLogout")->x() >
            control<QToolButton>(w, "btnChangePassword")->x());
    // Every picture loaded.
    for (QToolButton* b : {control<QToolButton>(w, "btnCall"), control<QToolButton>(w, "btnRecall"),
                           control<QToolButton>(w, "btnInfo"), control<QToolButton>(w, "btnLogout"),
                           control<QToolButton>(w, "btnChangePassword")}) {
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    }
    QVERIFY(!control<QLabel>(w, "img1")->pixmap().isNull());
    // Polling must not start before an operator has signed in.
    QVERIFY(!control<Timer>(w, "tmrQueue")->enabled());
}

// The buttons share the panel less a margin of 22 on either side: (598 - 44) / 2 = 277. An odd
// panel width gives a half, which goes to the even neighbour.
void TestMainWindow::formResizeRounding_data() {
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("598") << 598 << 277;
    QTest::newRow("599: 277.5 rounds to even 278") << 599 << 278;
    // The row that tells the rounding modes apart: (601 - 44) / 2 = 278.5 becomes 278, where
    // rounding halves up would give 279. At 599 both ways give 278.
    QTest::newRow("601: 278.5 rounds to even 278") << 601 << 278;
    QTest::newRow("600") << 600 << 278;
}

void TestMainWindow::formResizeRounding() {
    QFETCH(int, panelWidth);
    QFETCH(int, buttonWidth);
    OfflineDesk desk;
    TfMain& w = desk.window();
    // The starting width, so that the rows expecting 278 prove that FormResize changed something.
    QCOMPARE(control<QToolButton>(w, "btnCall")->width(), 277);
    control<Panel>(w, "pnlButton")->resize(panelWidth, control<Panel>(w, "pnlButton")->height());
    // Called by hand, because resizing the panel alone does not resize the window.
    w.FormResize();
    QCOMPARE(control<QToolButton>(w, "btnCall")->width(), buttonWidth);
    QCOMPARE(control<QToolButton>(w, "btnRecall")->width(), buttonWidth);
    QCOMPARE(control<QToolButton>(w, "btnCall")->x(), 22);
    // QRect::right() is x + width - 1, so 1 is added to get the real edge. For a panel of 598 that
    // is 598 - 22 = 576.
    QCOMPARE(control<QToolButton>(w, "btnRecall")->geometry().right() + 1, panelWidth - 22);
}

void TestMainWindow::keysIgnoredWhileLoggedOut() {
    OfflineDesk desk;
    TfMain& w = desk.window();
    w.show();
    // The window is shown and focused before the keys are sent, so the silence that follows comes
    // from the logged-out state and not from keys that never arrived.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_F9);
    QTest::keyClick(&w, Qt::Key_F12);
    QTest::keyClick(&w, Qt::Key_F9, Qt::ControlModifier);
    QCOMPARE(desk.boxes.count(), 0);
    QVERIFY(!w.dialogs().fRecall);
    QVERIFY(!desk.dm().fd.connected());
}

// The counterpart of keysIgnoredWhileLoggedOut: the same Ctrl+F9 gets an answer once the window is
// in its logged-in state, so the modifier does not stop the shortcut.
void TestMainWindow::f9WhileLoggedInRunsTheCall() {
    OfflineDesk desk;
    TfMain& w = desk.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Switches the window to the logged-in state directly, without a server or an operator's
    // account.
    w.SuksesLogin();
    w.setFocus();
    // Nothing polled yet: the call's guard answers without touching the database.
    QTest::keyClick(&w, Qt::Key_F9, Qt::ControlModifier);
    QCOMPARE(desk.boxes.texts(), QStringLiteral("Warning: Tidak ada data yang bisa dipanggil!"));
    QVERIFY(!desk.dm().fd.connected());
}

// Loading stops at the first picture that fails, so the count tells how far it came: none before
// call.bmp, one before recall.bmp, three before logout.bmp, all five before logo1.bmp. The logo
// comes last and is therefore absent in every row. Changing the load order changes these numbers.
void TestMainWindow::missingPicture_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("loadedButtons");
    QTest::addColumn<bool>("logoLoaded");
    QTest::newRow("call.bmp") << "call.bmp" << 0 << false;
    QTest::newRow("logout.bmp") << "logout.bmp" << 3 << false;
    QTest::newRow("logo1.bmp") << "logo1.bmp" << 5 << false;
    // The word "broken" in the tag is read by the test: the picture is then replaced by an
    // unreadable file instead of just being removed.
    QTest::newRow("broken recall.bmp") << "recall.bmp" << 1 << false;
}

void TestMainWindow::missingPicture() {
    QFETCH(QString, missing);
    QFETCH(int, loadedButtons);
    QFETCH(bool, logoLoaded);
    OfflineDesk desk;
    // A working folder with a default copy but no configuration: provisioning would copy it.
    QTemporaryDir working;
    QDir(working.path()).mkpath(QStringLiteral("config-default"));
    QFile::copy(desk.folder.file(QStringLiteral("config-default/configuration.ini")),
                working.filePath(QStringLiteral("config-default/configuration.ini")));
    // Separates the two places: the configuration is looked for in the current directory, while
    // the pictures still come from desk.folder, as the path in the message shows.
    QDir::setCurrent(working.path());
    const QString picture = desk.folder.file(QStringLiteral("image/") + missing);
    QFile::remove(picture);
    if (QString::fromUtf8(QTest::currentDataTag()).startsWith(QLatin1String("broken"))) {
        QFile f(picture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // BM is the signature that opens a BMP file, so this one exists and looks like a bitmap at
        // first, but cannot be decoded.
        f.write("BM this is not a bitmap");
    }
    // The pictures are read while the window is built, so the folder has to be damaged before this
    // call.
    TfMain& w = desk.window();
    QCOMPARE(desk.boxes.count(), 1);
    QCOMPARE(desk.boxes.boxes.first().kind, MessageBox::Kind::Error);
    // The message must carry the full path, so that whoever reads it knows which file to restore.
    QVERIFY2(desk.boxes.boxes.first().text.contains(picture), qPrintable(desk.boxes.texts()));
    // The box takes the program's name as its title, which here is that of the test program.
    QCOMPARE(desk.boxes.boxes.first().title, QStringLiteral("tst_mainwindow"));
    int loaded = 0;
    for (QToolButton* b : {control<QToolButton>(w, "btnCall"), control<QToolButton>(w, "btnRecall"),
                           control<QToolButton>(w, "btnInfo"), control<QToolButton>(w, "btnLogout"),
                           control<QToolButton>(w, "btnChangePassword")}) {
        // Counts the buttons that got a picture before the loading stopped.
        loaded += b->icon().isNull() ? 0 : 1;
    }
    QCOMPARE(loaded, loadedButtons);
    QCOMPARE(!control<QLabel>(w, "img1")->pixmap().isNull(), logoLoaded);
    // Provisioning did not run; the window is in the logged-out layout all the same.
    QVERIFY(!QFile::exists(working.filePath(QStringLiteral("config/configuration.ini"))));
    QCOMPARE(w.state().LoginState, QStringLiteral("LO"));
}

void TestMainWindow::formCreateOnItsOwnReadsThePicturesThen() {
    OfflineDesk desk;
    TfMain& w = desk.window();
    QCOMPARE(desk.boxes.count(), 0);
    // The pictures read while the window was built are gone; a later run reads the files.
    const QString picture = desk.folder.file(QStringLiteral("image/info.bmp"));
    QVERIFY(QFile::remove(picture));
    // Called directly, FormCreate lets the DeskError through to its caller. When the window is
    // built through desk.window(), the same kind of failure ends in an error box instead, as
    // missingPicture shows.
    try {
        w.FormCreate();
        // Reached only if FormCreate returns normally. QFAIL then leaves the test, so the check
        // below is not run.
        QFAIL("a missing picture was not reported");
    } catch (const DeskError& e) {
        QVERIFY2(e.message().contains(picture), qPrintable(e.message()));
    }
    // The failure over info.bmp does not cost the Call button its picture.
    QVERIFY(!control<QToolButton>(w, "btnCall")->icon().isNull());
}

void TestMainWindow::picturesAreSeeThroughInTheirCornerColour() {
    QTemporaryDir dir;
    // A 4x3 bitmap: the key colour at the bottom left and in one more place, two colours else.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    // With a height of 3 the bottom row is y = 2, so (0, 2) is the bottom left pixel, whose colour
    // the loader takes as the transparent one.
    image.setPixelColor(0, 2, QColor(255, 0, 255));
    // The same colour away from the corner shows that pixels are matched by colour and not by
    // position.
    image.setPixelColor(3, 0, QColor(255, 0, 255));
    image.setPixelColor(1, 1, QColor(200, 100, 0));
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    QVERIFY(image.save(path, "BMP"));
    // The saved image has no alpha channel, so any transparency found below was added by the
    // loader.
    const QImage loaded = loadTransparentBitmap(path).toImage();
    QCOMPARE(loaded.size(), QSize(4, 3));
    QCOMPARE(qAlpha(loaded.pixel(0, 2)), 0);
    QCOMPARE(qAlpha(loaded.pixel(3, 0)), 0);
    // The other two colours must come through unchanged and opaque, since QColor's comparison
    // includes alpha.
    QCOMPARE(loaded.pixelColor(1, 1), QColor(200, 100, 0));
    QCOMPARE(loaded.pixelColor(2, 2), QColor(10, 20, 30));
}

void TestMainWindow::firstStartProvisionsTheWorkingFolder() {
    OfflineDesk desk;
    QFile::remove(desk.folder.file(QStringLiteral("config/configuration.ini")));
    // rmdir removes only an empty directory, which is why the file is deleted first. The default
    // copy stays as the source for provisioning.
    QDir(desk.folder.path()).rmdir(QStringLiteral("config"));
    TfMain& w = desk.window();
    QCOMPARE(desk.boxes.count(), 0);
    QVERIFY(QFile::exists(desk.folder.file(QStringLiteral("config/configuration.ini"))));
    // Reads the settings into the state, which shows that the copied file can be used and does not
    // merely exist.
    w.session().ServerConnect();
    QCOMPARE(w.state().iniDatabase, QStringLiteral("antrian"));
    QCOMPARE(w.state().queueInterval, 3000);
}

// The rows follow one rule: a full stop is added when the last character has a higher code than
// the full stop itself, 0x2E. Letters and digits lie above it; the exclamation mark (0x21) and the
// closing parenthesis (0x29) lie below and stay as they are.
void TestMainWindow::errorReportText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Access denied"
                            << "Access denied.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation (below the full stop)") << "Gagal!"
                                                       << "Gagal!";
    QTest::newRow("closing parenthesis") << "error (111)"
                                         << "error (111)";
    QTest::newRow("digit") << "error 2002"
                           << "error 2002.";
    // The boundary: the slash is 0x2F, the very next code after the full stop, so it still gets
    // one.
    QTest::newRow("slash") << "path/"
                           << "path/.";
    // Without a last character there is nothing to compare, and the text stays empty instead of
    // becoming a lone full stop.
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainWindow::errorReportText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReport::boxText(message), shown);
}

void TestMainWindow::unreachableServerOpensSettings() {
    if (!NetNamespace::inside()) {
        // Outside the namespace the test only starts itself again inside one and returns; the
        // checks below run in that second pass. Here the probe ends without an error of its own,
        // so one box is expected, against two in probeErrorThenSettings.
        NetNamespace::rerun({.answerEcho = false});
        return;
    }
    OfflineDesk desk;
    desk.folder.writeConfig({{"server", "127.0.0.1"},
                             {"port", "3307"},
                             {"user", "u"},
                             {"password", "p"},
                             {"database", "d"}},
                            "1000");
    TfMain& w = desk.window();
    QString host;
    QString port;
    QString caption;
    // Starts as true, so the test also fails if the dialog never opens and the callback does not
    // run.
    bool mainShownMeanwhile = true;
    // The values are copied out while the dialog is open, because it may be gone once
    // showAtStartup returns.
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& config = static_cast<TfConnectionConfig&>(dialog);
        host = config.lbeIP->text();
        port = config.lbePort->text();
        caption = config.windowTitle();
        mainShownMeanwhile = w.isVisible();
    });
    w.showAtStartup();
    QCOMPARE(
        desk.boxes.texts(),
        QStringLiteral("Error: Tidak dapat terhubung ke server, silahkan lakukan pengaturan!"));
    QCOMPARE(host, QStringLiteral("127.0.0.1"));
    QCOMPARE(port, QStringLiteral("3307"));
    QCOMPARE(caption, QStringLiteral("Pengaturan Koneksi Database"));
    // Fixes the order at start-up: the message, then the settings, and the main window only after
    // the dialog has closed.
    QVERIFY(!mainShownMeanwhile);
    QVERIFY(w.isVisible());
    QCOMPARE(w.state().ServerStatus, 0);
    QVERIFY(!desk.dm().fd.connected());
}

void TestMainWindow::probeErrorThenSettings() {
    // Name resolution fails at once inside a namespace with no network.
    if (!NetNamespace::inside()) {
        NetNamespace::rerun({});
        return;
    }
    OfflineDesk desk;
    // The top-level domain .invalid is reserved and never resolves, so the probe fails at the name
    // and no host is contacted.
    desk.folder.writeConfig({{"server", "no-such-host.invalid"}, {"port", "3306"}}, "1000");
    TfMain& w = desk.window();
    bool dialogOpened = false;
    DeskHarness::whenDialogOpens([&](QWidget&) { dialogOpened = true; });
    w.showAtStartup();
    // The probe's own error comes first, then the same request to change the settings as for a
    // server that does not answer.
    QCOMPARE(desk.boxes.count(), 2);
    QCOMPARE(desk.boxes.boxes.at(0).kind, MessageBox::Kind::Plain);
    QVERIFY2(desk.boxes.boxes.at(0).text.startsWith(QStringLiteral("Error saat ping: ")),
             qPrintable(desk.boxes.texts()));
    // Something must follow the prefix. Its wording comes from the system's name resolution, so
    // only its presence is checked.
    QVERIFY(desk.boxes.boxes.at(0).text.size() > QStringLiteral("Error saat ping: ").size());
    QCOMPARE(desk.boxes.boxes.at(1).text,
             QStringLiteral("Tidak dapat terhubung ke server, silahkan lakukan pengaturan!"));
    // An error in the probe must not end the start-up: the operator still gets to the settings,
    // where the server name can be corrected.
    QVERIFY(dialogOpened);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
