// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/ServiceFault.h"

#include "data/DbError.h"

namespace {

// How the service's desk_login starts its refusal of a server with anonymous accounts.
const char* const kAnonymousAccounts = "The database server has anonymous accounts";

}  // namespace

namespace ServiceFault {

// The new error keeps the given code, so forAdministrator() still recognises it afterwards. Any
// code but 1305 falls through to the text for 1370, so only those two may be passed.
DbError unreachableProcedure(const QString& procedure, unsigned code) {
    if (code == kNoSuchProcedure) {
        return DbError(code,
                       QStringLiteral("Layanan antrian di server tidak memiliki prosedur %1 yang "
                                      "dipakai program ini: layanan di server perlu ditingkatkan "
                                      "(muat procedures.sql yang baru dari paket program, lalu "
                                      "desk_account.sql).")
                           .arg(procedure));
    }
    // 1370 leaves two causes open, a missing procedure or a missing grant, so the text names the
    // cure for both.
    return DbError(
        code, QStringLiteral("Akun basis data program ini tidak dapat menjalankan prosedur %1: "
                             "layanan antrian di server belum memilikinya (perlu "
                             "ditingkatkan: muat procedures.sql yang baru dari paket "
                             "program, lalu desk_account.sql), atau akun ini belum diberi "
                             "haknya (jalankan desk_account.sql untuk akun ini).")
                  .arg(procedure));
}

QString forAdministrator(const DbError& e) {
    // The refusal over anonymous accounts is known by how its text starts, not by its code, so the
    // constant must match the server's wording.
    if (e.code() == kNoSuchProcedure || e.code() == kProcedureDenied ||
        e.message().startsWith(QLatin1String(kAnonymousAccounts))) {
        return e.message();
    }
    return {};
}

}  // namespace ServiceFault
