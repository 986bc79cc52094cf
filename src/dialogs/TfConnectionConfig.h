#pragma once

#include <QDialog>
#include <memory>

#include "platform/services/IcmpClient.h"

class IniFile;
class LabeledEdit;
class QPushButton;
class TfMain;

// The connection settings dialog: checks a host and port, probes the host, tries a
// connection and saves the pair to the configuration file.
class TfConnectionConfig : public QDialog {
    Q_OBJECT
public:
    TfConnectionConfig(TfMain& main, QWidget* parent);
    ~TfConnectionConfig() override;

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

private:
    TfMain& m_main;
};
