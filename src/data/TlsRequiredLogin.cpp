// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TlsRequiredLogin.h"

#include <mysql.h>
#include <mysql/plugin_auth.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <set>

namespace {

// Connector/C's descriptor of a client login method, as mysql/client_plugin.h lays it out
// (interface 0x0100); that header cannot be included here, as Debian's copy includes a
// header the package does not ship.
struct LoginMethod {
    int type;
    unsigned int interfaceVersion;
    const char* name;
    const char* author;
    const char* desc;
    unsigned int version[3];
    const char* license;
    void* mysqlApi;
    int (*init)(char*, size_t, int, va_list);
    int (*deinit)();
    int (*options)(const char*, const void*);
    int (*authenticateUser)(MYSQL_PLUGIN_VIO*, MYSQL*);
};
constexpr int kLoginMethodType = 2;  // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned int kLoginMethodInterface = 0x0100;

thread_local bool refused = false;
thread_local bool started = false;
thread_local TlsRequiredLogin::SetOption setOption = nullptr;
thread_local const char* methodsInTls = nullptr;

int authenticate(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
    started = true;
    if (!(mysql->server_capabilities & CLIENT_SSL) || !setOption) {
        refused = true;
        return CR_ERROR;
    }
    // The first write sends the TLS request, upgrades the connection and then sends the
    // login packet naming this method; the server answers with a switch to the account's,
    // which the library runs only when it is allowed by then.
    static const unsigned char nothing = 0;
    if (vio->write_packet(vio, &nothing, 0) != 0) {
        return CR_ERROR;
    }
    return setOption(mysql, MARIADB_OPT_RESTRICTED_AUTH, methodsInTls) == 0 ? CR_OK : CR_ERROR;
}

LoginMethod method = {
    kLoginMethodType,
    kLoginMethodInterface,
    TlsRequiredLogin::kName,
    "adminloket",
    "Refuses a server without TLS before the login",
    {1, 0, 0},
    "GPL",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    authenticate,
};

}  // namespace

namespace TlsRequiredLogin {

bool install(void* library) {
    using Register = st_mysql_client_plugin* (*)(MYSQL*, st_mysql_client_plugin*);
    const auto registerPlugin =
        reinterpret_cast<Register>(dlsym(library, "mysql_client_register_plugin"));
    const auto setUp =
        reinterpret_cast<decltype(&mysql_server_init)>(dlsym(library, "mysql_server_init"));
    const auto open = reinterpret_cast<decltype(&mysql_init)>(dlsym(library, "mysql_init"));
    const auto close = reinterpret_cast<decltype(&mysql_close)>(dlsym(library, "mysql_close"));
    if (!registerPlugin || !setUp || !open || !close) {
        return library == RTLD_DEFAULT;
    }
    static std::mutex guard;
    static std::set<Register> done;
    const std::lock_guard lock(guard);
    if (done.contains(registerPlugin)) {
        return true;
    }
    setUp(0, nullptr, nullptr);
    MYSQL* mysql = open(nullptr);
    const bool installed =
        mysql && registerPlugin(mysql, reinterpret_cast<st_mysql_client_plugin*>(&method));
    if (mysql) {
        close(mysql);
    }
    if (installed) {
        done.insert(registerPlugin);
    }
    return installed;
}

void begin(SetOption options, const char* methods) {
    refused = false;
    started = false;
    setOption = options;
    methodsInTls = methods;
}

bool refusedPlainServer() {
    return refused;
}

bool ran() {
    return started;
}

}  // namespace TlsRequiredLogin
