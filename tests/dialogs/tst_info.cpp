// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "DialogSupport.h"
#include "desk/TfMain.h"
#include "dialogs/TfInfo.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

namespace {

// The name and tenant set here come back in the dialog's labels, so the texts expected in
// contents() must change along with them.
Operator infoOperator() {
    Operator op;
    op.tenant = QStringLiteral("DLG3");
    op.user = QStringLiteral("dlginfo");
    op.fullName = QStringLiteral("Dewi Kartika Sari");
    return op;
}

}  // namespace

// The information dialog of a signed-in operator: what it shows, where, and each way of
// closing it.
class TestInfo : public QObject {
    Q_OBJECT

private slots:
    void contents();
    void closing_data();
    void closing();
};

void TestInfo::contents() {
    SignedInDesk desk({.op = infoOperator()});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.window();
    bool opened = false;
    QPoint offset;  // of the dialog's centre from the main window's, frames included
    // The handler has to be registered before the click that opens the dialog. A failed check
    // inside it returns from the lambda only, which is why the flag and the offset are checked
    // again outside.
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto* d = qobject_cast<TfInfo*>(&dialog);
        QVERIFY2(d, qPrintable(dialog.objectName()));
        opened = true;
        offset = d->frameGeometry().center() - w.frameGeometry().center();
        QCOMPARE(d->windowTitle(), QStringLiteral("Informasi"));
        QCOMPARE(d->lb1->text(),
                 QStringLiteral("Aplikasi Antrian by Pranaloka Kalvora - Admin Loket"));
        QCOMPARE(d->lb1->text(), w.windowTitle());
        QCOMPARE(d->lb2->text(), QStringLiteral("2025"));
        QCOMPARE(d->lb3->text(), QString());
        QCOMPARE(d->lb4->text(), QStringLiteral("User : Dewi Kartika Sari"));
        QCOMPARE(d->lb5->text(), QStringLiteral("Tenant Id : DLG3"));
        QCOMPARE(d->btClose->text(), QStringLiteral("&Close"));
    });
    QTest::mouseClick(control<QToolButton>(w, "btnInfo"), Qt::LeftButton);
    QVERIFY(opened);
    QCOMPARE(desk.boxes.count(), 0);
    // A rectangle's centre is rounded to whole pixels, so two correctly centred frames may differ
    // by one when one size is odd and the other even.
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestInfo::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("Close button") << "button";
    QTest::newRow("title bar") << "close";
}

void TestInfo::closing() {
    QFETCH(QString, how);
    SignedInDesk desk({.op = infoOperator()});
    QVERIFY(desk.signedIn());
    TfMain& w = desk.window();
    // Starting from true makes the test fail if the handler never runs.
    bool openAfter = true;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        auto& d = static_cast<TfInfo&>(dialog);
        if (how == QLatin1String("esc")) {
            // Keys go to the widget with focus, as they would from a keyboard, and to the dialog
            // itself when no child has it.
            QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
            QTest::keyClick(focus, Qt::Key_Escape);
        } else if (how == QLatin1String("button")) {
            QTest::mouseClick(d.btClose, Qt::LeftButton);
        } else {
            d.close();
        }
        openAfter = d.isVisible();
    });
    QTest::mouseClick(control<QToolButton>(w, "btnInfo"), Qt::LeftButton);
    QVERIFY(!openAfter);
    // The pointer is cleared some time after the dialog closes, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(!w.dialogs().fInfo);
    QCOMPARE(desk.boxes.count(), 0);
    // However the dialog is closed, the operator stays signed in.
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
}

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
