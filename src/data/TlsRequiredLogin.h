// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mysql.h>

// The login method that makes "tls=require" hold before anything of the login leaves the
// client. Connector/C refuses a server that offers no TLS during the handshake only when it
// verifies the server (a CA or a pinned fingerprint); without verification it sends the
// account's name and login in clear and refuses only afterwards. This method runs first in
// such connections: when the server's greeting offers no TLS it fails without writing a byte;
// otherwise it lets the library upgrade to TLS and sends an empty first answer, upon which the
// server asks for the account's own method (mysql_native_password, client_ed25519), which the
// library then runs inside TLS.
namespace TlsRequiredLogin {

inline constexpr char kName[] = "desk_tls_required";

// Registers the method with the client library behind a dlopen handle, after setting the
// library up; a copy of the library is registered with once. With RTLD_DEFAULT it registers
// with a copy the process links itself, if any: a library loaded beside it may call into that
// copy. False when the library has the functions but refuses the method.
bool install(void* library);

// Sets a client library function's options, as mysql_options does.
using SetOption = int (*)(MYSQL*, enum mysql_option, const void*);

// Starts a connection attempt of this thread. The attempt is made with the method alone as
// the allowed login methods (MARIADB_OPT_RESTRICTED_AUTH), so that the library's own
// fallback for a server that names no login methods, the native one in clear, is refused
// before it sends anything. Once the method has the connection in TLS it allows
// `methodsInTls` (through `setOption`), for the server's switch to the account's method.
void begin(SetOption setOption, const char* methodsInTls);
// Whether the last connection attempt of this thread was refused by the method because the
// server offered no TLS. begin() clears it.
bool refusedPlainServer();
// Whether the method ran in the last connection attempt of this thread: when the server's
// greeting offers no pluggable login methods the library skips it for its built-in one, which
// the allowed methods refuse. begin() clears it.
bool ran();

}  // namespace TlsRequiredLogin
