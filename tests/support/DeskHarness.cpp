// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DeskHarness.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "data/Tdm.h"
#include "desk/TfMain.h"
#include "platform/services/SoundOutput.h"
#include "platform/widgets/LabeledEdit.h"
#include "support/WindowControl.h"

namespace {
// The watch of whenDialogOpens that has not fired yet; a new watch or the end of a
// desk cancels it, so a watch never outlives the test that set it.
QPointer<QTimer> g_pendingWatch;

// The QPointer turns null once the timer is deleted, so after a watch has fired and gone this
// deletes null, which does nothing.
void cancelPendingWatch() {
    delete g_pendingWatch.data();
}

QString quoted(const QString& text) {
    QString t = text;
    // The backslash goes first, or the one added before a quote would be doubled in turn: a'b
    // becomes 'a\'b'.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// An empty set gives an empty string, and IN () is not valid SQL, so callers check for an empty
// set first. The order of the items is that of the hash and doesn't matter to IN.
QString quotedList(const QSet<QString>& values) {
    QStringList items;
    for (const QString& v : values) {
        items << quoted(v);
    }
    return items.join(QLatin1Char(','));
}
}  // namespace

// The old working folder is read in the initializer, before the body changes it. The observer
// captures this object, so the destructor has to take it away again.
OfflineDesk::OfflineDesk() : m_previousDir(QDir::currentPath()) {
    QDir::setCurrent(folder.path());
    SoundOutput::setObserver([this](const QString& path) { sounds << path; });
}

OfflineDesk::~OfflineDesk() {
    cancelPendingWatch();
    // The window was built on a reference to the data module, so it goes first. The observer stays
    // until both are gone, and the working folder is left before the member `folder` is destroyed.
    m_window.reset();
    m_dm.reset();
    SoundOutput::setObserver({});
    QDir::setCurrent(m_previousDir);
}

Tdm& OfflineDesk::dm() {
    window();
    return *m_dm;
}

// Both objects wait for the first use, so a test or a derived constructor can still write into
// `folder` before the desk is built. The data module comes first because the window's constructor
// takes it.
TfMain& OfflineDesk::window() {
    if (!m_window) {
        m_dm = std::make_unique<Tdm>();
        m_window = std::make_unique<TfMain>(*m_dm);
    }
    return *m_window;
}

TfMain& OfflineDesk::start() {
    window().showAtStartup();
    return *m_window;
}

// Polls with a timer because a modal dialog blocks its caller: the timer keeps firing in the
// dialog's own event loop. Set the watch before the action that opens the dialog.
void OfflineDesk::whenDialogOpens(const std::function<void(QWidget& dialog)>& act) {
    cancelPendingWatch();
    auto* poll = new QTimer;
    g_pendingWatch = poll;
    poll->setInterval(10);
    // Counts the ticks on which a dialog was up but not active. Ticks 1 to 99 return and the 100th
    // acts anyway, about one second at 10 ms. It is shared through a pointer because a lambda's
    // copied captures are const.
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        // With no dialog, or with a message box in front, the timer simply runs on and looks again
        // at the next tick.
        if (!modal || qobject_cast<QMessageBox*>(modal)) {
            return;
        }
        // Act once the dialog is the active window with its focus in place (on a slow,
        // sanitized run activation comes a little after the dialog is shown).
        if (!modal->isActiveWindow() && ++*waited < 100) {
            return;
        }
        // Stopped before `act`, which may run an event loop of its own and would otherwise be
        // entered again by the next tick. The timer is emitting right now, so its deletion is left
        // to the event loop.
        poll->stop();
        poll->deleteLater();
        // `act` may close or even delete the dialog; the guarded pointer tells whether there is
        // still one to close.
        QPointer<QWidget> dialog(modal);
        act(*modal);
        if (dialog && dialog->isVisible()) {
            dialog->close();
        }
    });
    poll->start();
}

// The configuration is in the folder before anything can create the data module or the window.
DeskHarness::DeskHarness(const QString& interval) {
    folder.writeServerConfig(interval);
}

// Runs before the base destructor, so the window and the data module, if created, still exist
// while the rows are deleted.
DeskHarness::~DeskHarness() {
    // A test that stopped the server and left it down has nothing to undo on it.
    if ((m_tenants.isEmpty() && m_users.isEmpty()) || !TestServer::running()) {
        return;
    }
    QStringList undo;
    if (!m_tenants.isEmpty()) {
        const QString tenants = quotedList(m_tenants);
        undo << QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id IN (%1)").arg(tenants)
             << QStringLiteral("DELETE FROM antrian WHERE tenant_id IN (%1)").arg(tenants);
    }
    if (!m_users.isEmpty()) {
        undo << QStringLiteral("DELETE FROM user_account WHERE user_name IN (%1)")
                    .arg(quotedList(m_users));
    }
    // These statements come last in the batch: the desk's own accounts are deleted by then, so NOT
    // EXISTS finds only accounts seeded by others.
    for (const QString& tenant : m_tenants) {
        // A tenant another account still uses is not this desk's to remove.
        undo << QStringLiteral(
                    "DELETE FROM tenant WHERE tenant_id = %1 AND NOT EXISTS "
                    "(SELECT 1 FROM user_account WHERE tenant_id = %1)")
                    .arg(quoted(tenant));
    }
    server.exec(undo.join(QLatin1Char(';')));
}

void DeskHarness::seed(const Operator& op) {
    // Noted before the SQL runs, so the destructor also cleans up after a seeding that got only
    // halfway.
    m_tenants.insert(op.tenant);
    m_users.insert(op.user);
    // Old rows of the tenant and the user go first, which lets a test seed the same operator
    // twice. The single arg() call fills all nine places in one pass, so a value that itself
    // contains %1 stays as it is.
    server.exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = %1;"
                               "DELETE FROM antrian WHERE tenant_id = %1;"
                               "DELETE FROM user_account WHERE user_name = %2;"
                               "REPLACE INTO tenant (tenant_id, tenant_nama, tenant_urusan) "
                               "VALUES (%1, %3, %4);"
                               "INSERT INTO user_account (user_name, user_password, user_fullname,"
                               " user_level, user_active, tenant_id, user_loket) "
                               "VALUES (%2, %5, %6, %7, %8, %1, %9)")
                    .arg(quoted(op.tenant), quoted(op.user), quoted(op.tenantName),
                         quoted(op.urusan), quoted(op.password), quoted(op.fullName),
                         quoted(op.level), op.active ? QStringLiteral("1") : QStringLiteral("0"),
                         quoted(op.loket)));
}

// The deletes have no date condition, so tickets of earlier days go too. The new ones come from
// issue().
void DeskHarness::setWaiting(const QString& tenant, int waiting) {
    m_tenants.insert(tenant);
    server.exec(QStringLiteral("DELETE FROM antrian_panggil WHERE tenant_id = %1;"
                               "DELETE FROM antrian WHERE tenant_id = %1")
                    .arg(quoted(tenant)));
    issue(tenant, waiting);
}

// Tickets come from the server's own procedure, one call each, rather than from rows written here.
// A count of zero issues none.
void DeskHarness::issue(const QString& tenant, int count) {
    m_tenants.insert(tenant);
    for (int i = 0; i < count; ++i) {
        server.exec(QStringLiteral("CALL antrian_ambil(%1)").arg(quoted(tenant)));
    }
}

// "Today" is the server's CURDATE(), not the date of the test process. With tickets 3 and 4
// waiting, 3 is called.
void DeskHarness::callNext(const QString& tenant, const QString& loket) {
    const QString id = server.value(
        QStringLiteral("SELECT ar_id FROM antrian WHERE tenant_id = %1 AND ar_tanggal = CURDATE()"
                       " AND ar_status = 'waiting' ORDER BY ar_nomorurut LIMIT 1")
            .arg(quoted(tenant)));
    // On failure this leaves only callNext, before the call is sent with an empty id; the calling
    // test function goes on with the failure recorded.
    QVERIFY2(!id.isEmpty(), "nothing waits to be called");
    server.exec(QStringLiteral("CALL admloket_call_new(%1, %2)").arg(quoted(id), quoted(loket)));
}

// Goes through the real controls, found by object name, so renaming one of them in the window
// breaks this.
void DeskHarness::signIn(const Operator& op) {
    TfMain& w = window();
    control<LabeledEdit>(w, "lbeUsername")->setText(op.user);
    control<LabeledEdit>(w, "lbePassword")->setText(op.password);
    QTest::mouseClick(control<QPushButton>(w, "btLogin"), Qt::LeftButton);
}
