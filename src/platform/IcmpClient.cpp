/*
 * Answers every ping with a DeskError, never with an Outcome.
 */
#include "platform/IcmpClient.h"

#include "platform/DeskError.h"

IcmpClient::Outcome IcmpClient::ping() { throw DeskError(QStringLiteral("ICMP not built yet")); }
