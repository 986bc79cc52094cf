#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "support/TestServer.h"
#include "support/TestSupport.h"

class Tdm;
class TfMain;
class QWidget;

// A counter account on the test server, with its tenant.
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

// The real desk against the test server: a desk folder of its own (also the working
// folder), the data module, the main window, every box answered and recorded, every cue
// recorded.
class DeskHarness {
public:
    explicit DeskHarness(const QString& interval = QStringLiteral("60000"));
    ~DeskHarness();

    DeskFolder folder;
    TestServer server;
    BoxRecorder boxes;
    QStringList sounds;  // every file the desk asked to play, in order

    Tdm& dm() { return *m_dm; }
    // Creates the data module and the main window on first use.
    TfMain& window();
    // Creates them and runs the first showing, as the program start does.
    TfMain& start();

    // Puts the account and its tenant on the server, replacing earlier rows of theirs.
    void seed(const Operator& op);
    // Today's queue of a tenant made anew: `waiting` tickets issued, none called.
    void setWaiting(const QString& tenant, int waiting);
    // Issues `count` more tickets; calls the lowest waiting ticket `called` times.
    void issue(const QString& tenant, int count);
    void callNext(const QString& tenant, const QString& loket);

    // Types the account into the login panel and clicks Login.
    void signIn(const Operator& op);

    // Runs `act` once the next modal dialog (not a message box) is on screen, then closes it.
    // One watch at a time: a new one, or the end of the harness, cancels a pending one.
    static void whenDialogOpens(const std::function<void(QWidget& dialog)>& act);

private:
    QString m_previousDir;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<TfMain> m_window;
};
