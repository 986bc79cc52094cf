// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// Where tickets go, as the configuration's `printer` value names it:
//   /dev/usb/lp0      a line-printer device (any absolute path)
//   tcp://HOST:9100   a network printer (HOST a name, an IPv4 address or [IPv6])
//   cups:QUEUE        a CUPS queue, sent as a raw job
//   none              no printer
struct PrinterSetting {
    enum class Kind { None, Device, Network, Cups };

    Kind kind = Kind::None;
    QString path;  // Device
    QString host;  // Network
    uint16_t port = 0;
    QString queue;  // Cups

    // Throws PrinterError naming the value and the accepted forms.
    static PrinterSetting parse(const QString& value);
    // The value as the configuration writes it.
    QString text() const;
};
