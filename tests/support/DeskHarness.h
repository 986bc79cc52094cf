// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "support/TestServer.h"
#include "support/TestSupport.h"

class Tdm;
class TfMain;
class QWidget;

// A counter account on the test server, with its tenant. Test programs run at the same time
// against one server: a program that seeds accounts gives them names of its own.
struct Operator {
    QString tenant = QStringLiteral("DESK1");
    QString tenantName = QStringLiteral("Dinas Kependudukan");
    QString urusan = QStringLiteral("KTP");
    QString user = QStringLiteral("petugas1");
    QString password = QStringLiteral("Rahasia-01");
    QString fullName = QStringLiteral("Siti Aminah");
    QString loket = QStringLiteral("12");
    QString level = QStringLiteral("admin_loket");
    bool active = true;
};

// The real desk without a server: a desk folder of its own (also the working folder, until
// a test changes it), the data module and the main window, every box answered and recorded,
// every cue recorded. The working folder the test had is restored at the end.
class OfflineDesk {
public:
    OfflineDesk();
    virtual ~OfflineDesk();
    OfflineDesk(const OfflineDesk&) = delete;
    OfflineDesk& operator=(const OfflineDesk&) = delete;

    DeskFolder folder;
    BoxRecorder boxes;
    QStringList sounds;  // every file the desk asked to play, in order

    // Creates the data module and the main window on first use.
    Tdm& dm();
    TfMain& window();
    // Creates them and runs the first showing, as the program start does.
    TfMain& start();

    // Runs `act` once the next modal dialog (not a message box) is on screen, then closes it.
    // One watch at a time: a new one, or the end of the desk, cancels a pending one.
    static void whenDialogOpens(const std::function<void(QWidget& dialog)>& act);

private:
    QString m_previousDir;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<TfMain> m_window;
};

// The real desk configured for the test server with the desk account. The accounts, tenants
// and tickets it seeds are removed again at its end (when the server is up then).
class DeskHarness : public OfflineDesk {
public:
    explicit DeskHarness(const QString& interval = QStringLiteral("60000"));
    ~DeskHarness() override;

    TestServer server;

    // Puts the account and its tenant on the server, replacing earlier rows of theirs.
    void seed(const Operator& op);
    // Today's queue of a tenant made anew: `waiting` tickets issued, none called.
    void setWaiting(const QString& tenant, int waiting);
    // Issues `count` more tickets.
    void issue(const QString& tenant, int count);
    // Calls the lowest waiting ticket of the tenant at another counter `loket`.
    void callNext(const QString& tenant, const QString& loket);

    // Types the account into the login panel and clicks Login.
    void signIn(const Operator& op);

private:
    QSet<QString> m_tenants;
    QSet<QString> m_users;
};
