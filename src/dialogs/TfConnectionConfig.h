// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

#include "platform/services/IcmpClient.h"

class IniFile;
class LabeledEdit;
class DeskAccess;
class QPushButton;

// The connection settings dialog: checks a host and port, probes the host, tries a
// connection and saves the pair to the configuration file.
class TfConnectionConfig : public QDialog {
    Q_OBJECT
public:
    TfConnectionConfig(DeskAccess& desk, QWidget* parent);
    ~TfConnectionConfig() override;

    // Fills the two fields as the opener does: both exactly as given, a port longer than
    // the field takes by typing included, so that the checks refuse what is really there.
    void fill(const QString& host, const QString& port);

    void btTestClick();

    // A dotted IPv4 address (four numbers 0 to 255) or a host name (labels of letters,
    // digits and hyphens separated by dots, at most 253 characters).
    static bool isValidHost(const QString& host);

    LabeledEdit* lbeIP;
    LabeledEdit* lbePort;
    QPushButton* btTest;
    IcmpClient idcmpclnt1;
    std::unique_ptr<::IniFile> IniFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kPortLength = 5;

    void save(const QString& host, const QString& port);

    DeskAccess& m_desk;
};
