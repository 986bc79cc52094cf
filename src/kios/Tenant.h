// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "queue/QueueTypes.h"

// A service of the kiosk's zone, as the buttons show it: the row kios_tenant answers.
using Tenant = ZoneTenant;
