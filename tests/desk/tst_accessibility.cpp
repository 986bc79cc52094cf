// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAccessible>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "dialogs/TfConnectionConfig.h"
#include "dialogs/TfInfo.h"
#include "dialogs/TfPassword.h"
#include "dialogs/TfRecall.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/LedDisplay.h"
#include "platform/widgets/Panel.h"
#include "support/AccessibilityLog.h"
#include "support/DeskHarness.h"
#include "support/SignedInDesk.h"
#include "support/WindowControl.h"

namespace {

QString roleName(QAccessible::Role role) {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Roles of windows and of things that act or take text: each must carry a name. (A label
// may be blank on purpose; what the labels read is checked line by line.)
bool needsName(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::Dialog:
        case QAccessible::Window:
            return true;
        default:
            return false;
    }
}

// What a screen reader finds on the screen, in the order it walks the tree: one line a
// visible element that has a name, "Role: name". Elements that act or take text but have
// no name are collected in `unnamed`.
struct Reading {
    QStringList lines;
    QStringList unnamed;
};

void walk(QAccessibleInterface* node, Reading& reading) {
    if (node == nullptr || node->state().invisible) {
        return;
    }
    const QString name = node->text(QAccessible::Name);
    if (!name.isEmpty()) {
        reading.lines << roleName(node->role()) + QStringLiteral(": ") + name;
    } else if (needsName(node->role())) {
        QObject* object = node->object();
        reading.unnamed << roleName(node->role()) + QLatin1Char(' ') +
                               (object ? object->objectName() : QString());
    }
    for (int i = 0; i < node->childCount(); ++i) {
        walk(node->child(i), reading);
    }
}

Reading read(QWidget& window) {
    Reading reading;
    walk(QAccessible::queryAccessibleInterface(&window), reading);
    return reading;
}

// Fails with the whole reading when it is not as expected.
void verifyReading(QWidget& window, const QStringList& expected) {
    const Reading reading = read(window);
    QVERIFY2(reading.unnamed.isEmpty(), qPrintable(reading.unnamed.join(QLatin1Char('\n'))));
    QVERIFY2(reading.lines == expected,
             qPrintable(QStringLiteral("read:\n") + reading.lines.join(QLatin1Char('\n'))));
}

Operator readerOperator() {
    Operator op;
    op.tenant = QStringLiteral("A11Y");
    op.user = QStringLiteral("pembaca");
    op.loket = QStringLiteral("12");
    return op;
}

const QString kCaption = QStringLiteral("Aplikasi Antrian by Pranaloka Kalvora - Admin Loket");

}  // namespace

// What a screen reader reads of the desk and its dialogs through the accessibility
// interface: every text and every control that acts has a name, the LED sign and the
// counter title their current text, in the order of the screen.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void signedOutWindow();
    void signedInWindowFollowsTheChecks();
    void connectionSettingsDialog();
    void passwordDialog();
    void informationDialog();
    void recallDialog();
};

void TestAccessibility::signedOutWindow() {
    DeskHarness desk;
    TfMain& w = desk.start();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    verifyReading(w,
                  {QStringLiteral("Window: ") + kCaption, QStringLiteral("StaticText: Username"),
                   QStringLiteral("EditableText: Username"), QStringLiteral("StaticText: Password"),
                   QStringLiteral("EditableText: Password"), QStringLiteral("Button: Login")});
    // A typed password is read as stars, never as itself.
    control<LabeledEdit>(w, "lbePassword")->setText(QStringLiteral("Rahasia-01"));
    QCOMPARE(QAccessible::queryAccessibleInterface(control<LabeledEdit>(w, "lbePassword"))
                 ->text(QAccessible::Value),
             QStringLiteral("**********"));
}

void TestAccessibility::signedInWindowFollowsTheChecks() {
    DeskHarness desk;
    const Operator op = readerOperator();
    desk.seed(op);
    TfMain& w = desk.start();
    desk.setWaiting(op.tenant, 2);
    AccessibilityLog events;
    QVERIFY2(events.works(), "no platform accessibility to listen to");
    desk.signIn(op);
    QCOMPARE(w.state().LoginState, QStringLiteral("LI"));
    // The new title is told, not only painted.
    QVERIFY(events.nameChanges.contains(control<Panel>(w, "pnlNamaLoket")));
    verifyReading(
        w, {QStringLiteral("Window: ") + kCaption,
            QStringLiteral("StaticText: Loket 12 | Dinas Kependudukan - KTP"),
            QStringLiteral("Button: Call [ F9 ]"), QStringLiteral("Button: Recall [ F12 ]"),
            QStringLiteral("StaticText: Antrian terakhir dipanggil"),
            QStringLiteral("StaticText: :"), QStringLiteral("StaticText: 0"),
            QStringLiteral("StaticText: Antrian siap dipanggil"), QStringLiteral("StaticText: :"),
            QStringLiteral("StaticText: 0"), QStringLiteral("StaticText: Sisa antrian"),
            QStringLiteral("StaticText: :"), QStringLiteral("StaticText: 0"),
            QStringLiteral("Button: Ubah Password"), QStringLiteral("Button: LogOut"),
            QStringLiteral("Button: Info"), QStringLiteral("StaticText: Antrian Tersedia")});

    // Each check's banner is read as it stands, and its change is told.
    events.nameChanges.clear();
    w.tmrQueueTimer();
    QCOMPARE(accessibleName(control<LedDisplay>(w, "rzl1")),
             QStringLiteral("Antrian siap dipanggil!"));
    QCOMPARE(events.nameChanges.count(control<LedDisplay>(w, "rzl1")), 1);
    QCOMPARE(accessibleName(control<QLabel>(w, "lbSisaAntrian")), QStringLiteral("2"));
    desk.setWaiting(op.tenant, 0);
    w.tmrQueueTimer();
    QCOMPARE(accessibleName(control<LedDisplay>(w, "rzl1")),
             QStringLiteral("Antrian tidak tersedia!"));
    QCOMPARE(events.nameChanges.count(control<LedDisplay>(w, "rzl1")), 2);
    // An unchanged banner tells nothing.
    w.tmrQueueTimer();
    QCOMPARE(events.nameChanges.count(control<LedDisplay>(w, "rzl1")), 2);
}

void TestAccessibility::connectionSettingsDialog() {
    DeskHarness desk;
    TfMain& w = desk.window();
    TfConnectionConfig dialog(w, &w);
    dialog.setWindowTitle(QStringLiteral("Pengaturan Koneksi Database"));
    dialog.fill(QStringLiteral("127.0.0.1"), QStringLiteral("3306"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    verifyReading(dialog, {QStringLiteral("Dialog: Pengaturan Koneksi Database"),
                           QStringLiteral("StaticText: Alamat IP  / nama domain"),
                           QStringLiteral("EditableText: Alamat IP  / nama domain"),
                           QStringLiteral("StaticText: Nomor Port"),
                           QStringLiteral("EditableText: Nomor Port"),
                           QStringLiteral("Button: Test Koneksi !")});
}

void TestAccessibility::passwordDialog() {
    SignedInDesk desk({.op = readerOperator()});
    QVERIFY(desk.signedIn());
    bool opened = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        opened = true;
        verifyReading(dialog, {QStringLiteral("Dialog: Ubah password"),
                               QStringLiteral("StaticText: Password Lama"),
                               QStringLiteral("EditableText: Password Lama"),
                               QStringLiteral("StaticText: Password Baru"),
                               QStringLiteral("EditableText: Password Baru"),
                               QStringLiteral("StaticText: Password Baru (konfirmasi)"),
                               QStringLiteral("EditableText: Password Baru (konfirmasi)"),
                               QStringLiteral("Button: Simpan")});
    });
    QTest::mouseClick(control<QToolButton>(desk.window(), "btnChangePassword"), Qt::LeftButton);
    QVERIFY(opened);
}

void TestAccessibility::informationDialog() {
    SignedInDesk desk({.op = readerOperator()});
    QVERIFY(desk.signedIn());
    bool opened = false;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        opened = true;
        verifyReading(
            dialog,
            {QStringLiteral("Dialog: Informasi"), QStringLiteral("StaticText: ") + kCaption,
             QStringLiteral("StaticText: 2025"), QStringLiteral("StaticText: User : Siti Aminah"),
             QStringLiteral("StaticText: Tenant Id : A11Y"), QStringLiteral("Button: Close")});
    });
    QTest::mouseClick(control<QToolButton>(desk.window(), "btnInfo"), Qt::LeftButton);
    QVERIFY(opened);
}

void TestAccessibility::recallDialog() {
    SignedInDesk desk({.op = readerOperator(), .waiting = 1, .called = 1});
    QVERIFY(desk.signedIn());
    bool opened = false;
    QString called;
    DeskHarness::whenDialogOpens([&](QWidget& dialog) {
        opened = true;
        const Reading reading = read(dialog);
        QVERIFY2(reading.unnamed.isEmpty(), qPrintable(reading.unnamed.join(QLatin1Char('\n'))));
        called = reading.lines.join(QLatin1Char('\n'));
    });
    QTest::mouseClick(control<QToolButton>(desk.window(), "btnRecall"), Qt::LeftButton);
    QVERIFY(opened);
    // The list with its headings and the called number, then the button below it.
    const QStringList lines = called.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Dialog: Recall Queue"));
    // The list first: its headings, then the number called and when; the hidden id is not
    // read. The button below it comes last.
    QCOMPARE(lines.mid(1, 3),
             QStringList({QStringLiteral("Cell: No. URUT"), QStringLiteral("Cell: Waktu Panggil"),
                          QStringLiteral("Cell: 1")}));
    QVERIFY2(lines.value(4).startsWith(QStringLiteral("Cell: 20")), qPrintable(called));
    QCOMPARE(lines.mid(5), QStringList{QStringLiteral("Button: Panggil Ulang")});
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
