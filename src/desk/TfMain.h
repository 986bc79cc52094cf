// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "dialogs/DeskAccess.h"
#include "platform/services/IcmpClient.h"
#include "queue/QueueClient.h"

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
class Tdm;
class TfConnectionConfig;
class TfInfo;
class TfPassword;
class TfRecall;
class Timer;

// The state of the desk, under the names the desk gives it. Only the main window writes it;
// others read it through TfMain::state().
struct DeskState {
    // Operator identity: written by every sign-in that gets an answer, kept by logout.
    QString user_username;
    QString user_tenant;
    QString user_loket;
    // "LI" while an operator is signed in, "LO" otherwise.
    QString LoginState;

    // Queue state of the last check.
    int SisaAntrian = 0;
    QString antrianId;
    int CheckCounter = 0;

    // Connection settings, as the last ServerConnect read them.
    QString iniServerName;
    QString iniPort;
    QString iniUsername;
    QString iniPassword;
    QString iniDatabase;
    int queueInterval = 0;
    // Why the settings the last ServerConnect read cannot be used at all, empty when they can.
    QString settingsProblem;
    // Whether that is only a missing server, which the connection settings can mend.
    bool settingsNameNoServer = false;
    // 1 after the last probe got an echo reply, else 0.
    int ServerStatus = 0;
};

// The most recent instance of each dialog; empty once it is freed.
struct DeskDialogs {
    QPointer<TfConnectionConfig> fConnectionConfig;
    QPointer<TfPassword> fPassword;
    QPointer<TfRecall> fRecall;
    QPointer<TfInfo> fInfo;
};

// The desk's main window: sign-in, the queue monitor, calling and recall, on top of the
// queue client. It owns the state of the desk; the dialogs reach it only through DeskAccess.
class TfMain : public QWidget, public DeskAccess {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 598;
    static constexpr int kClientHeight = 559;
    static constexpr int kButtonPanelMargin = 22;

    // Runs FormCreate; an error there goes to the top-level error report.
    explicit TfMain(Tdm& dm, QWidget* parent = nullptr);
    ~TfMain() override;

    // One hidden instance each of the connection settings and password dialogs, made at
    // start-up and never shown: every opening makes a fresh one.
    void createHiddenDialogs();
    // The first showing: the on-show steps, then the window comes onto the screen.
    void showAtStartup();

    // What the desk holds, read-only.
    const DeskState& state() const { return m_state; }
    const DeskDialogs& dialogs() const { return m_dialogs; }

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

    // Database access (DeskAccess).
    void ServerConnect() override;
    void ServerClose() override;
    QueueClient& queue() override { return m_queue; }
    QString operatorName() const override { return m_state.user_username; }
    QString operatorCounter() const override { return m_state.user_loket; }
    void signOut() override { btnLogoutClick(); }
    int serverStatus() const override { return m_state.ServerStatus; }
    void setServerStatus(int status) override { m_state.ServerStatus = status; }
    void connectionSaved(const QString& server, const QString& port) override;

    // Controls.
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

    static constexpr const char* kCaption = "Aplikasi Antrian by Pranaloka Kalvora - Admin Loket";

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void arrangePanels();
    void applyDialogFrame();
    void openConnectionSettings();
    // Opens a dialog made for this opening, modally; it is freed when it closes.
    template <typename Dialog>
    void openModal(QPointer<Dialog>& latest, Dialog* dialog, const QString& caption);

    // On the data module's connection and query.
    QueueClient m_queue;
    DeskState m_state;
    DeskDialogs m_dialogs;

    // The window's pictures, read while its controls are built; FormCreate takes them.
    std::unique_ptr<BitmapReadAhead> m_pictures;
    bool m_shownOnce = false;
    // While a check's own warning box is open, ticks are skipped, so boxes never pile up.
    bool m_checkBoxOpen = false;
};
