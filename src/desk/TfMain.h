// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/services/IcmpClient.h"

class BitmapReadAhead;
class IniFile;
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

// The desk's main window. It owns the state of the desk: the operator identity, the login
// state, the queue state and the connection settings; the dialogs read and write that state
// through it.
class TfMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 598;
    static constexpr int kClientHeight = 559;
    static constexpr int kButtonPanelMargin = 22;

    // Runs FormCreate; an error there goes to the top-level error report.
    explicit TfMain(Tdm& dm, QWidget* parent = nullptr);
    ~TfMain() override;

    // The first showing: the on-show steps, then the window comes onto the screen.
    void showAtStartup();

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

    // Database access.
    void ServerConnect();
    void ServerClose();

    Tdm& dm;

    // Operator identity.
    QString user_username;
    QString user_tenant;
    QString user_loket;
    QString LoginState;

    // Queue state.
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
    int ServerStatus = 0;
    std::unique_ptr<::IniFile> IniFile;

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

    // The most recent instance of each dialog.
    QPointer<TfConnectionConfig> fConnectionConfig;
    QPointer<TfPassword> fPassword;
    QPointer<TfRecall> fRecall;
    QPointer<TfInfo> fInfo;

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

    // The window's pictures, read while its controls are built; FormCreate takes them.
    std::unique_ptr<BitmapReadAhead> m_pictures;
    bool m_shownOnce = false;
    // While a check's own warning box is open, ticks are skipped, so boxes never pile up.
    bool m_checkBoxOpen = false;
};
