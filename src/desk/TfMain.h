// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "dialogs/DeskAccess.h"
#include "platform/services/IcmpClient.h"
#include "session/DeskSession.h"

class BitmapReadAhead;
class LabeledEdit;
class LedDisplay;
class LedLamp;
class Panel;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class StatusBar;
class TfConnectionConfig;
class TfInfo;
class TfPassword;
class TfRecall;
class Timer;

// The most recent instance of each dialog; empty once it is freed.
struct DeskDialogs {
    QPointer<TfConnectionConfig> fConnectionConfig;
    QPointer<TfPassword> fPassword;
    QPointer<TfRecall> fRecall;
    QPointer<TfInfo> fInfo;
};

// The desk's main window: the view of a DeskSession, which owns the state of the desk and
// does the work on the queue service. The window builds and arranges the controls, turns
// clicks, keys and the poll's ticks into the session's steps, and shows what the session
// tells it (DeskObserver): the figures, the cues, the boxes and the dialogs. The dialogs
// reach the desk only through DeskAccess.
class TfMain : public QWidget, public DeskAccess, private DeskObserver {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 598;
    static constexpr int kClientHeight = 559;
    static constexpr int kButtonPanelMargin = 22;
    static constexpr const char* kCaption = "Aplikasi Antrian by Pranaloka Kalvora - Admin Loket";

    // Runs FormCreate; an error there goes to the top-level error report.
    explicit TfMain(Tdm& dm, QWidget* parent = nullptr);
    ~TfMain() override;

    // One hidden instance each of the connection settings and password dialogs, made at
    // start-up and never shown: every opening makes a fresh one.
    void createHiddenDialogs();
    // The first showing: the on-show steps, then the window comes onto the screen.
    void showAtStartup();

    // What the desk holds, read-only.
    const DeskState& state() const { return m_session.state(); }
    const DeskDialogs& dialogs() const { return m_dialogs; }
    DeskSession& session() { return m_session; }
    // The window's own reachability probe (FormShow), read-only.
    const IcmpClient& probeClient() const { return idcmpclnt1; }

    // Handlers of the window.
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormKeyDown(int virtualKey);

    // Sign-in and logout.
    void btLoginClick();
    void lbePasswordKeyPress(QChar key);
    void SuksesLogin();
    void btnLogoutClick();

    // Queue monitor.
    void btnStartClick();
    void tmrQueueTimer();
    void btnCheckClick();
    void PlayWaveFile(const QString& path);

    // Calling and recall.
    void btnCallClick();
    void btnRecallClick();

    // Dialogs.
    void btnChangePasswordClick();
    void btnInfoClick();

    // What the dialogs may ask of the desk (DeskAccess).
    QueueOperation operation() override { return m_session.operation(); }
    void tryServer(const QString& server, const QString& port) override;
    QString operatorName() const override { return state().user_username; }
    QString operatorCounter() const override { return state().user_loket; }
    void signOut() override { btnLogoutClick(); }
    int serverStatus() const override { return state().ServerStatus; }
    void setServerStatus(int status) override { m_session.setServerStatus(status); }
    void connectionSaved(const QString& server, const QString& port) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the session tells the window (DeskObserver).
    void intervalRead(int interval) override;
    void operatorRead(const QueueOperator& op) override;
    void signInFailed(const QString& why) override;
    void queueChecked(const std::optional<QueueState>& queue) override;
    void checkFailed(const QString& why) override;
    void nothingToCall() override;
    void callFailed(const QString& why) override;

    void buildControls();
    void buildStatus();
    void buildLogin();
    void connectHandlers();
    void arrangePanels();
    void applyDialogFrame();
    void openConnectionSettings();
    // Opens a dialog made for this opening, modally; it is freed when it closes.
    template <typename Dialog>
    void openModal(QPointer<Dialog>& latest, Dialog* dialog, const QString& caption);

    DeskSession m_session;
    DeskDialogs m_dialogs;

    // Controls; tests find them by their object names, which are these names.
    Panel* pnlNamaLoket;
    QFrame* bvl2;
    Panel* pnlButton;
    QToolButton* btnCall;
    QToolButton* btnRecall;
    Panel* pnlFooter;
    Panel* pnlStatus;
    QLabel* lbAntrianTerakhirDipanggil11;
    QLabel* lbAntrianSiapDipanggil11;
    QLabel* lbSisaAntrian11;
    QLabel* lbAntrianTerakhirDipanggil1;
    QLabel* lbAntrianSiapDipanggil1;
    QLabel* lbSisaAntrian1;
    QLabel* lbAntrianTerakhirDipanggil;
    QLabel* lbAntrianSiapDipanggil;
    QLabel* lbSisaAntrian;
    QToolButton* btnInfo;
    QToolButton* btnLogout;
    QToolButton* btnChangePassword;
    QPushButton* btnCheck;
    QPushButton* btnStart;
    LedLamp* jvldQueueStatus;
    QLabel* lbQueueStatus;
    LedDisplay* rzl1;
    StatusBar* sb1;
    Panel* pnlLogin;
    QLabel* img1;
    LabeledEdit* lbeUsername;
    LabeledEdit* lbePassword;
    QPushButton* btLogin;
    Timer* tmrQueue;
    IcmpClient idcmpclnt1;

    // The window's pictures, read while its controls are built; FormCreate takes them.
    std::unique_ptr<BitmapReadAhead> m_pictures;
    bool m_shownOnce = false;
    // While a check's own warning box is open, ticks are skipped, so boxes never pile up.
    bool m_checkBoxOpen = false;
};
