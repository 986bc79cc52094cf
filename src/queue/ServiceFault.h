// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DbError;

// The service's failures that no retry mends and only its administrator can: the service
// lacks a procedure the program calls (the programs were upgraded before the server's
// procedures.sql was loaded), or the server refuses every session because it has anonymous
// accounts. Each program shows their message as it is, on its screen for the administrator
// and in its log, where other failures only say that the service is unavailable.
namespace ServiceFault {

// The server's errors for a call of a procedure it does not have (ER_SP_DOES_NOT_EXIST), and
// for one the account may not run (ER_PROCACCESS_DENIED_ERROR), which is what an account
// limited to its procedures gets for one the server does not have: the grant is made per
// procedure, and goes when the procedure is dropped.
inline constexpr unsigned kNoSuchProcedure = 1305;
inline constexpr unsigned kProcedureDenied = 1370;

// The error the client raises in place of the server's `code` (one of the two above) for a
// call of `procedure`, naming the procedure and the cure.
DbError unreachableProcedure(const QString& procedure, unsigned code);

// The message for the administrator when e is such a failure; empty for any other.
QString forAdministrator(const DbError& e);

}  // namespace ServiceFault
