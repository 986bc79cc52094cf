// SPDX-License-Identifier: GPL-3.0-or-later
#include "desk/TfMain.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <cmath>

#include "data/ServerProbe.h"
#include "dialogs/TfConnectionConfig.h"
#include "dialogs/TfInfo.h"
#include "dialogs/TfPassword.h"
#include "dialogs/TfRecall.h"
#include "platform/errors/Convert.h"
#include "platform/errors/ErrorReport.h"
#include "platform/services/Paths.h"
#include "platform/services/SoundOutput.h"
#include "platform/services/Timer.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/DeskFont.h"
#include "platform/widgets/LabeledEdit.h"
#include "platform/widgets/LedDisplay.h"
#include "platform/widgets/LedLamp.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Placement.h"
#include "platform/widgets/StarEcho.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/StringGrid.h"
#include "settings/Provisioning.h"

namespace {

// Builds the desk's window and drives a DeskSession from it. The constructor creates the controls,
// connects and places them, then runs FormCreate, which brings the window into its signed-out
// state through btnLogoutClick and sets the pictures. Clicks, ticks and keys run inside
// ErrorReport::guard and call the session; what the session has to show arrives in overrides such
// as operatorRead and queueChecked. A login shows the panels and starts tmrQueue, whose ticks run
// the checks, and a logout stops it. m_shownOnce decides whether a logout also repeats FormShow,
// with its probe and connection.
constexpr int kVkF9 = 120;
constexpr int kVkF12 = 123;

QFont segoe(int pixelSize, bool bold = false, const QString& family = QStringLiteral("Segoe UI")) {
    return deskFont(family, pixelSize, bold);
}

// Hands the widget back with its own type, so that creating, naming and assigning fit in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The pictures of the window, in the order they are loaded.
constexpr const char* kPictureFiles[] = {"call.bmp",   "recall.bmp",       "info.bmp",
                                         "logout.bmp", "ubahPassword.bmp", "logo1.bmp"};

QString picturePath(const char* file) {
    return Paths::installFolder() + QStringLiteral("/image/") + QString::fromLatin1(file);
}

QToolButton* pictureButton(QWidget* parent, const char* name, const char* hint = nullptr) {
    auto* button = named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, and Space cannot press the button by
    // accident.
    button->setFocusPolicy(Qt::NoFocus);
    if (hint != nullptr) {
        button->setToolTip(QString::fromLatin1(hint));
        button->setAccessibleName(QString::fromLatin1(hint));
    }
    return button;
}

// A counter number that can stand as a file name on its own: ASCII letters and digits only,
// so that no value from the server reaches outside the audio folder.
bool isPlainName(const QString& text) {
    // The anchored pattern has to cover the whole text: "A1" passes, while "A 1", "../A1" and an
    // empty text fail. The ranges are written out because a class such as \w would also admit the
    // underscore.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]+")));
    return plain.match(text).hasMatch();
}

// To assistive technology the desk is a window of its own, named by its caption.
QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("TfMain")) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    // Null tells Qt that this factory does not handle the class, so that it goes on to the other
    // factories and its own defaults.
    return nullptr;
}

}  // namespace

// The session receives this window as its observer before any control exists. The control pointers
// hold no value until buildControls has run, so no observer method that touches a control may be
// called before then.
TfMain::TfMain(Tdm& dataModule, QWidget* parent) : QWidget(parent), m_session(dataModule, *this) {
    // A static initialiser runs once per process, so a second window does not install the factory
    // again.
    [[maybe_unused]] static const bool accessible = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    setObjectName(QStringLiteral("fMain"));
    QStringList pictures;
    for (const char* file : kPictureFiles) {
        pictures << picturePath(file);
    }
    m_pictures = std::make_unique<BitmapReadAhead>(pictures);
    buildControls();
    ErrorReport::guard([this] { FormCreate(); });
    m_pictures.reset();
}

TfMain::~TfMain() = default;

void TfMain::buildControls() {
    setWindowTitle(QStringLiteral("fMain"));
    setFont(segoe(12));
    setFocusPolicy(Qt::StrongFocus);
    // A hidden widget gets its resize event only when it is about to be shown. That is why this
    // call does not send arrangePanels to controls that have not been made yet, and why
    // buildControls calls arrangePanels itself at its end.
    resize(kClientWidth, kClientHeight);

    pnlNamaLoket = named(new Panel(this), "pnlNamaLoket");
    pnlNamaLoket->setFont(segoe(20, true));
    pnlNamaLoket->setCaption(QStringLiteral("pnlNamaLoket"));
    bvl2 = named(new QFrame(pnlNamaLoket), "bvl2");
    bvl2->setFrameShape(QFrame::HLine);
    bvl2->setFrameShadow(QFrame::Sunken);

    pnlButton = named(new Panel(this), "pnlButton");
    pnlButton->setOuterBevel(Panel::Bevel::Raised);
    btnCall = pictureButton(pnlButton, "btnCall");
    btnCall->setText(QStringLiteral("Call [ F9 ]"));
    btnCall->setFont(segoe(20, true));
    btnCall->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnRecall = pictureButton(pnlButton, "btnRecall");
    btnRecall->setText(QStringLiteral("Recall [ F12 ]"));
    btnRecall->setFont(segoe(20, true));
    btnRecall->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    pnlFooter = named(new Panel(this), "pnlFooter");
    pnlStatus = named(new Panel(pnlFooter), "pnlStatus");
    pnlStatus->setFont(segoe(19, true, QStringLiteral("Segoe UI Semibold")));
    buildStatus();

    btnStart = named(new QPushButton(QStringLiteral("Start"), pnlFooter), "btnStart");
    btnStart->hide();
    jvldQueueStatus = named(new LedLamp(pnlFooter), "jvldQueueStatus");
    jvldQueueStatus->hide();
    lbQueueStatus = named(new QLabel(pnlFooter), "lbQueueStatus");
    lbQueueStatus->hide();
    rzl1 = named(new LedDisplay(pnlFooter), "rzl1");
    rzl1->setCaption(QStringLiteral("Antrian Tersedia"));

    sb1 = named(new StatusBar({150, 150, 100, 100}, this), "sb1");
    // The bar stays hidden but still serves as storage: operatorRead writes the user and tenant
    // texts into it, and btnInfoClick reads them back for its dialog.
    sb1->hide();

    buildLogin();

    tmrQueue = new Timer(this);
    tmrQueue->setObjectName(QStringLiteral("tmrQueue"));

    // Both calls use the control pointers set above, so a new control has to be created before
    // this point.
    connectHandlers();
    arrangePanels();
}

// The figures panel of the footer: three rows of figures and the picture buttons.
void TfMain::buildStatus() {
    const QFont captionFont = segoe(15, true, QStringLiteral("Segoe UI Semibold"));
    const QFont figureFont = segoe(15, true);
    auto label = [&](const char* name, const QString& text, const QFont& font, int left, int top) {
        auto* l = named(new QLabel(text, pnlStatus), name);
        l->setFont(font);
        l->adjustSize();
        l->move(left, top);
        return l;
    };
    // Made row by row, so that assistive technology reads caption, colon and figure together.
    lbAntrianTerakhirDipanggil11 =
        label("lbAntrianTerakhirDipanggil11", QStringLiteral("Antrian terakhir dipanggil"),
              captionFont, 16, 1);
    lbAntrianTerakhirDipanggil1 =
        label("lbAntrianTerakhirDipanggil1", QStringLiteral(":"), captionFont, 208, 1);
    lbAntrianTerakhirDipanggil =
        label("lbAntrianTerakhirDipanggil", QStringLiteral("0"), figureFont, 216, 2);
    lbAntrianSiapDipanggil11 = label("lbAntrianSiapDipanggil11",
                                     QStringLiteral("Antrian siap dipanggil"), captionFont, 16, 22);
    lbAntrianSiapDipanggil1 =
        label("lbAntrianSiapDipanggil1", QStringLiteral(":"), captionFont, 208, 22);
    lbAntrianSiapDipanggil =
        label("lbAntrianSiapDipanggil", QStringLiteral("0"), figureFont, 216, 23);
    lbSisaAntrian11 = label("lbSisaAntrian11", QStringLiteral("Sisa antrian"), captionFont, 16, 43);
    lbSisaAntrian1 = label("lbSisaAntrian1", QStringLiteral(":"), captionFont, 208, 43);
    lbSisaAntrian = label("lbSisaAntrian", QStringLiteral("0"), figureFont, 216, 44);
    // adjustSize fitted these labels to their first text, "0". No layout manages them, so a longer
    // figure set later would be cut off without this width.
    for (QLabel* figure : {lbAntrianTerakhirDipanggil, lbAntrianSiapDipanggil, lbSisaAntrian}) {
        figure->setMinimumWidth(200);
    }

    // Left to right as on the screen; each named by its hint, since it shows no text.
    btnChangePassword = pictureButton(pnlStatus, "btnChangePassword", "Ubah Password");
    btnLogout = pictureButton(pnlStatus, "btnLogout", "LogOut");
    btnInfo = pictureButton(pnlStatus, "btnInfo", "Info");
    btnCheck = named(new QPushButton(QStringLiteral("Check"), pnlStatus), "btnCheck");
    btnCheck->setFlat(true);
    btnCheck->hide();
}

void TfMain::buildLogin() {
    pnlLogin = named(new Panel(this), "pnlLogin");
    pnlLogin->setOuterBevel(Panel::Bevel::Raised);
    pnlLogin->setInnerBevel(Panel::Bevel::Lowered);
    // arrangePanels does not move this panel. The numbers suit the 598 by 559 window, leaving 157
    // pixels free on the left and 160 on the right, and have to change along with that size.
    pnlLogin->setGeometry(157, 108, 281, 373);
    img1 = named(new QLabel(pnlLogin), "img1");
    img1->setGeometry(80, 32, 121, 145);
    img1->setScaledContents(true);
    lbeUsername = named(new LabeledEdit(QStringLiteral("Username"), pnlLogin), "lbeUsername");
    lbeUsername->place(48, 224, 189, 23);
    lbePassword = named(new LabeledEdit(QStringLiteral("Password"), pnlLogin), "lbePassword");
    lbePassword->place(48, 272, 189, 23);
    showTypedAsStars(*lbePassword);
    btLogin = named(new QPushButton(QStringLiteral("Login"), pnlLogin), "btLogin");
    btLogin->setGeometry(48, 301, 75, 25);
    setTabOrder(lbeUsername, lbePassword);
    setTabOrder(lbePassword, btLogin);
    lbeUsername->installEventFilter(this);
    lbePassword->installEventFilter(this);
    btLogin->installEventFilter(this);
}

void TfMain::connectHandlers() {
    // Wraps a member function for use as a slot. The guard is needed because Qt does not support
    // an exception leaving a slot and passing through its event loop.
    auto handler = [this](void (TfMain::*method)()) {
        return [this, method] { ErrorReport::guard([this, method] { (this->*method)(); }); };
    };
    connect(btLogin, &QPushButton::clicked, this, handler(&TfMain::btLoginClick));
    connect(btnLogout, &QToolButton::clicked, this, handler(&TfMain::btnLogoutClick));
    connect(btnStart, &QPushButton::clicked, this, handler(&TfMain::btnStartClick));
    connect(btnCheck, &QPushButton::clicked, this, handler(&TfMain::btnCheckClick));
    connect(tmrQueue, &Timer::timeout, this, handler(&TfMain::tmrQueueTimer));
    connect(btnCall, &QToolButton::clicked, this, handler(&TfMain::btnCallClick));
    connect(btnRecall, &QToolButton::clicked, this, handler(&TfMain::btnRecallClick));
    connect(btnChangePassword, &QToolButton::clicked, this,
            handler(&TfMain::btnChangePasswordClick));
    connect(btnInfo, &QToolButton::clicked, this, handler(&TfMain::btnInfoClick));
}

// Places everything from the current size, so it can be called repeatedly. At 598 by 559 the title
// takes the rows from 0 to 75, the footer starts at 559 - 141 = 418, and the button panel gets the
// 343 rows in between.
void TfMain::arrangePanels() {
    const int w = width();
    const int h = height();
    constexpr int kTitleHeight = 75;
    constexpr int kFooterHeight = 141;
    pnlNamaLoket->setGeometry(0, 0, w, kTitleHeight);
    bvl2->setGeometry(0, kTitleHeight - 2, w, 2);
    pnlFooter->setGeometry(0, h - kFooterHeight, w, kFooterHeight);
    pnlButton->setGeometry(0, kTitleHeight, w, h - kTitleHeight - kFooterHeight);
    sb1->setGeometry(0, h - 19, w, 19);

    // The footer: the figures along its top, the LED banner along its bottom (margin 5).
    constexpr int kFooterMargin = 5;
    const int inner = w - 2 * kFooterMargin;
    pnlStatus->setGeometry(kFooterMargin, kFooterMargin, inner, 68);
    rzl1->setGeometry(kFooterMargin, kFooterHeight - kFooterMargin - 30, inner, 30);
    // Picture buttons aligned right inside the figures panel (margins 15 top and bottom,
    // 5 right), the info button outermost.
    int right = inner - 5;
    // Works from the right edge inwards. With an inner width of 588, `right` starts at 583; the
    // info button then lands at 546, logout at 497 and the password button at 448. The order of
    // the list is therefore the order from right to left.
    for (auto [button, width] :
         {std::pair{btnInfo, 37}, std::pair{btnLogout, 49}, std::pair{btnChangePassword, 49}}) {
        right -= width;
        button->setGeometry(right, 15, width, 38);
    }
    // Has to come after pnlButton has its new geometry, since FormResize divides that panel's
    // width and height.
    FormResize();
}

void TfMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangePanels();
}

void TfMain::FormCreate() {
    // m_shownOnce is still false during construction, so this only sets the caption, the
    // signed-out panels and the frame; it neither probes the server nor shows the window.
    btnLogoutClick();
    // Read ahead while the window is built; read now when FormCreate runs on its own.
    auto picture = [this](const char* file) {
        const QString path = picturePath(file);
        return m_pictures ? m_pictures->take(path) : loadTransparentBitmap(path);
    };
    btnCall->setIcon(picture("call.bmp"));
    btnRecall->setIcon(picture("recall.bmp"));
    btnInfo->setIcon(picture("info.bmp"));
    btnLogout->setIcon(picture("logout.bmp"));
    btnChangePassword->setIcon(picture("ubahPassword.bmp"));
    img1->setPixmap(picture("logo1.bmp"));
    for (QToolButton* b : {btnCall, btnRecall, btnInfo, btnLogout, btnChangePassword}) {
        // Shows each picture at its own size instead of the style's icon size. If a picture could
        // not supply a size, value(0) gives an invalid QSize and Qt falls back to the style's.
        b->setIconSize(b->icon().availableSizes().value(0));
    }
    Provisioning::provision();
}

// The QPointers do not own these instances: a later opening points them at its own dialog and
// leaves the hidden one in existence.
void TfMain::createHiddenDialogs() {
    m_dialogs.fConnectionConfig = new TfConnectionConfig(*this, this);
    m_dialogs.fPassword = new TfPassword(*this, this);
}

// Takes over a dialog made with `new`; the caller must not use it after this call, as it is gone
// by then. `latest` is set before exec so that the open dialog can be found while the modal loop
// runs, and it becomes null by itself when the dialog is freed.
template <typename Dialog>
void TfMain::openModal(QPointer<Dialog>& latest, Dialog* dialog, const QString& caption) {
    // Every dialog lives for one opening: the modal loop frees it when it ends.
    latest = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    dialog->exec();
}

void TfMain::showAtStartup() {
    FormShow();
    centreOnScreen(*this);
    show();
    // Set last on purpose. A logout before this point, from FormCreate or from a dialog that
    // FormShow opened, then only resets the window and does not enter FormShow a second time.
    m_shownOnce = true;
}

// Runs before the window is visible, both at start-up and on a later logout, so its boxes and the
// settings dialog appear without the window behind them. The session reads the settings first,
// because the probe needs the host and port from them.
void TfMain::FormShow() {
    m_session.ServerConnect();
    const DeskState& desk = state();
    // Settings that cannot be used are reported as they are, before anything is probed.
    if (!desk.settingsProblem.isEmpty()) {
        MessageBox::error(desk.settingsProblem, MessageBox::programTitle());
        // A server can be set here; what cannot be read is for the administrator.
        if (desk.settingsNameNoServer) {
            openConnectionSettings();
        }
        return;
    }
    // Starts from the status held so far because ProbeServer leaves it alone on an error. After
    // such an error a held 1 still leads to a connection attempt, and a held 0 to the settings
    // dialog.
    int status = desk.ServerStatus;
    ProbeServer(desk.iniServerName, desk.iniPort, idcmpclnt1, status);
    m_session.setServerStatus(status);
    if (status != 0) {
        m_session.tryConnection();
        return;
    }
    MessageBox::error(
        QStringLiteral("Tidak dapat terhubung ke server, silahkan lakukan pengaturan!"),
        MessageBox::programTitle());
    openConnectionSettings();
}

void TfMain::openConnectionSettings() {
    auto* dialog = new TfConnectionConfig(*this, this);
    dialog->fill(state().iniServerName, state().iniPort);
    centreOnScreen(*dialog);
    openModal(m_dialogs.fConnectionConfig, dialog, QStringLiteral("Pengaturan Koneksi Database"));
}

// Splits the button panel into two equal buttons. A width of 598 gives (598 - 44) / 2 = 277: Call
// covers 22 to 299 and Recall starts at 299. Odd widths end in a half, which goes to the even
// neighbour: 599 gives 277.5 and becomes 278, 601 gives 278.5 and also becomes 278. Recall is
// placed from the right edge, so the odd pixel falls in the middle and both outer margins stay 22.
void TfMain::FormResize() {
    const int w = pnlButton->width();
    const double half = (w - 2.0 * kButtonPanelMargin) / 2.0;
    // Round half to even.
    const int buttonWidth = static_cast<int>(std::nearbyint(half));
    const int innerHeight = pnlButton->height() - 2 * kButtonPanelMargin;
    btnCall->setGeometry(kButtonPanelMargin, kButtonPanelMargin, buttonWidth, innerHeight);
    btnRecall->setGeometry(w - kButtonPanelMargin - btnCall->width(), kButtonPanelMargin,
                           btnCall->width(), innerHeight);
}

void TfMain::keyPressEvent(QKeyEvent* event) {
    // Translates Qt's key codes into the numbers FormKeyDown compares with. Other keys become 0,
    // which matches neither of its cases.
    const int vk = event->key() == Qt::Key_F9 ? kVkF9 : event->key() == Qt::Key_F12 ? kVkF12 : 0;
    ErrorReport::guard([&] { FormKeyDown(vk); });
    QWidget::keyPressEvent(event);
}

void TfMain::FormKeyDown(int virtualKey) {
    // The buttons disappear with their panel at logout, but key presses still reach the window, so
    // the state has to be tested here.
    if (state().LoginState != QLatin1String("LI")) {
        return;
    }
    if (virtualKey == kVkF9) {
        btnCallClick();
    }
    if (virtualKey == kVkF12) {
        btnRecallClick();
    }
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == lbeUsername || watched == lbePassword)) {
            // Return and keypad Enter both arrive as character 13, and pressing either in the
            // username field also tries the login. This is a direct call and not a connected slot,
            // so it needs its own guard.
            ErrorReport::guard([this] { lbePasswordKeyPress(QChar(13)); });
            // Consumes the key; otherwise the field would handle it as well after the login
            // attempt.
            return true;
        }
        // Enter on the focused Login button presses it, as on the desk's home platform.
        if (enter && watched == btLogin) {
            // No guard here: click() emits `clicked`, and the handler connected to that already
            // runs inside one.
            btLogin->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// CustomizeWindowHint drops the default title bar buttons, leaving the title and the close button.
// Qt hides a visible window when its flags change, so a caller with the window on screen has to
// show it again, as btnLogoutClick does.
void TfMain::applyDialogFrame() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
}

void TfMain::tryServer(const QString& server, const QString& port) {
    m_session.tryServer(server, port);
}

void TfMain::connectionSaved(const QString& server, const QString& port) {
    m_session.connectionSaved(server, port);
}

// Changes the period only; btnStartClick and btnLogoutClick decide whether the timer runs.
void TfMain::intervalRead(int interval) {
    tmrQueue->setInterval(interval);
}

void TfMain::btLoginClick() {
    const DeskSession::SignIn outcome = m_session.signIn(lbeUsername->text(), lbePassword->text());
    // Returns without a box, since signInFailed is the observer call that shows the reason. The
    // fields keep their text for another try.
    if (outcome == DeskSession::SignIn::Failed) {
        return;
    }
    if (outcome == DeskSession::SignIn::Refused) {
        MessageBox::warning(
            QStringLiteral("Login gagal, periksa username, password dan pastikan user aktif!"));
        return;
    }
    SuksesLogin();
    // The typed password has done its work; it does not stay in the hidden field.
    lbePassword->clear();
    pnlLogin->hide();
    // Hiding the login panel takes the focus away from its fields. The window claims it so that F9
    // and F12 arrive in keyPressEvent.
    setFocus();
    // The last logout left the hidden button's text at "Start", so this toggle switches the
    // polling on.
    btnStartClick();
}

// For counter "3" the title panel reads "Loket 3 | " followed by the tenant label. The status bar
// is hidden, but its panels 1 and 2 supply the info dialog.
void TfMain::operatorRead(const QueueOperator& op) {
    sb1->setPanelText(1, QStringLiteral("User : ") + op.fullName);
    sb1->setPanelText(2, QStringLiteral("Tenant Id : ") + op.tenantId);
    pnlNamaLoket->setCaption(QStringLiteral("Loket ") + op.loket + QStringLiteral(" | ") +
                             op.tenantLabel());
}

void TfMain::signInFailed(const QString& why) {
    MessageBox::warning(
        QStringLiteral("Gagal terhubung ke server!Silahkan cek pengaturan IP Server di folder ") +
        Provisioning::configurationFile() + QStringLiteral("\r\rPesan : \r") + why);
}

void TfMain::lbePasswordKeyPress(QChar key) {
    if (key == QChar(13)) {
        btLoginClick();
    }
}

// Leaves the login panel up; btLoginClick hides it afterwards.
void TfMain::SuksesLogin() {
    m_session.markSignedIn();
    pnlNamaLoket->show();
    pnlButton->show();
    pnlFooter->show();
}

// Serves as the initial reset, the logout button and the dialogs' signOut(), so it has to work
// from any state, including one where nobody has signed in yet.
void TfMain::btnLogoutClick() {
    setWindowTitle(QString::fromUtf8(kCaption));
    pnlStatus->setOuterBevel(Panel::Bevel::None);
    pnlButton->setOuterBevel(Panel::Bevel::None);
    pnlNamaLoket->hide();
    pnlButton->hide();
    pnlFooter->hide();
    pnlLogin->show();
    lbeUsername->clear();
    lbePassword->clear();
    if (m_shownOnce) {
        // The window is rebuilt: off the screen, the on-show steps again, back centred.
        hide();
        applyDialogFrame();
        FormShow();
        centreOnScreen(*this);
        show();
    } else {
        applyDialogFrame();
    }
    // The text and the timer have to change together, because btnStartClick reads the text to
    // learn whether polling runs. If it stayed at "Stop", the next login would switch the timer
    // off instead of on.
    btnStart->setText(QStringLiteral("Start"));
    tmrQueue->setEnabled(false);
    m_session.markSignedOut();
    lbeUsername->setFocus();
}

// A toggle whose state is the button's own text: "Start" means the polling is off. Changing or
// translating that text without the comparison would break it.
void TfMain::btnStartClick() {
    if (btnStart->text() == QLatin1String("Start")) {
        tmrQueue->setEnabled(true);
        btnStart->setText(QStringLiteral("Stop"));
        jvldQueueStatus->setStatus(true);
        lbQueueStatus->setText(QStringLiteral("Service Started !"));
    } else {
        tmrQueue->setEnabled(false);
        btnStart->setText(QStringLiteral("Start"));
        jvldQueueStatus->setStatus(false);
        lbQueueStatus->setText(QStringLiteral("Service Stopped !"));
    }
}

void TfMain::tmrQueueTimer() {
    // A skipped tick is not counted either, because countCheck comes after the check itself.
    if (m_checkBoxOpen) {
        return;
    }
    btnCheckClick();
    const int checks = m_session.countCheck();
    sb1->setPanelText(3, QStringLiteral("Check count : ") + QString::number(checks));
}

void TfMain::btnCheckClick() {
    m_session.check();
}

void TfMain::queueChecked(const std::optional<QueueState>& queue) {
    if (queue) {
        // The label doubles as the memory of the previous count, so it has to be read before it
        // gets the new text, and it must hold a number. Going from "2" to a count of 3 sounds the
        // cues; staying at 3 or dropping to 2 does not. The label starts at "0", so tickets
        // already waiting at the first check are announced too.
        const int previous = strToInt(lbSisaAntrian->text());
        const bool cues = previous < state().SisaAntrian;
        lbSisaAntrian->setText(queue->waitingText);
        lbAntrianTerakhirDipanggil->setText(queue->lastCalled);
        lbAntrianSiapDipanggil->setText(queue->ready);
        if (cues) {
            // The new figures are on screen before the first cue, which blocks the window.
            pnlStatus->repaint();
            repaint();
            const QString audio = Paths::workingFolder() + QStringLiteral("/audio/");
            PlayWaveFile(audio + QStringLiteral("notification.wav"));
            PlayWaveFile(audio + QStringLiteral("antrianbaru.wav"));
            // Counter "3" adds audio/3.wav as the last cue. An empty or otherwise unsuitable name
            // drops only this one; the two general cues have already played.
            if (isPlainName(state().user_loket)) {
                PlayWaveFile(audio + state().user_loket + QStringLiteral(".wav"));
            }
        }
    } else {
        // Has to be "0" and not "-" like the others: the next check converts this text to a
        // number, and starting from 0 lets the next waiting ticket sound the cues.
        lbSisaAntrian->setText(QStringLiteral("0"));
        lbAntrianTerakhirDipanggil->setText(QStringLiteral("-"));
        lbAntrianSiapDipanggil->setText(QStringLiteral("-"));
    }
    // The labels and the banner repaint themselves when what they show changes, right after
    // the check; only a cue, which blocks the window, needs them painted first.
    if (state().SisaAntrian != 0) {
        rzl1->setCaption(QStringLiteral("Antrian siap dipanggil!"));
        rzl1->setSegmentOnColor(QColor(0, 255, 0));
    } else {
        rzl1->setCaption(QStringLiteral("Antrian tidak tersedia!"));
        rzl1->setSegmentOnColor(QColor(255, 0, 0));
    }
}

void TfMain::checkFailed(const QString& why) {
    // The warning box runs an event loop of its own in which tmrQueue goes on ticking, so the flag
    // must be set before it opens. It is cleared once the box closes, or the polling would stay
    // silent.
    m_checkBoxOpen = true;
    MessageBox::warning(why);
    m_checkBoxOpen = false;
}

void TfMain::PlayWaveFile(const QString& path) {
    // A missing file or a folder of that name is passed over without a message, so a counter that
    // has no recording still gets the other cues.
    if (QFileInfo(path).isFile()) {
        SoundOutput::playFile(path);
    }
}

void TfMain::btnCallClick() {
    // Returns no result here: an empty queue and an error have their own observer methods,
    // nothingToCall and callFailed. F9 takes the same path.
    m_session.call();
}

void TfMain::nothingToCall() {
    MessageBox::warning(QStringLiteral("Tidak ada data yang bisa dipanggil!"));
}

void TfMain::callFailed(const QString& why) {
    MessageBox::warning(why);
}

void TfMain::btnRecallClick() {
    auto dialog = std::make_unique<TfRecall>(*this, this);
    m_dialogs.fRecall = dialog.get();
    // When the list cannot be read, the dialog is never shown, and freed here.
    dialog->fill(m_session.calledTickets());
    centreOn(*dialog, *this);
    // release() gives the dialog up to openModal, which frees it on closing; if the unique_ptr
    // kept it, it would be deleted twice.
    openModal(m_dialogs.fRecall, dialog.release(), QStringLiteral("Recall Queue"));
}

void TfMain::btnChangePasswordClick() {
    auto* dialog = new TfPassword(*this, this);
    centreOnScreen(*dialog);
    openModal(m_dialogs.fPassword, dialog, QStringLiteral("Ubah password"));
}

void TfMain::btnInfoClick() {
    auto* dialog = new TfInfo(this);
    // The texts come from the hidden status bar, so the dialog shows the operator that
    // operatorRead stored last.
    dialog->fill(windowTitle(), {sb1->panelText(0), sb1->panelText(1), sb1->panelText(2)});
    centreOn(*dialog, *this);
    openModal(m_dialogs.fInfo, dialog, QStringLiteral("Informasi"));
}
