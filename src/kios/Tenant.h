// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A service of the kiosk's zone, as the buttons show it.
struct Tenant {
    QString id;  // tenant_id
    QString name;
    QString letter;  // the numbers' letter; empty when the tenant's numbers have none
    int waiting = 0;
};
