// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/MariaDbApi.h"

#include <dlfcn.h>

#include <QHash>
#include <memory>
#include <mutex>

#include "data/TlsRequiredLogin.h"
#include "platform/errors/DeskError.h"

namespace {

// Turns a client library's path into a table of function pointers and keeps one table per path
// until the process ends. The first request opens the library, looks up each function by its C
// name and installs the login method; only then is the table stored. A failure on the way stores
// nothing, so the next call starts over.
template <typename F>
void resolve(void* handle, const char* name, F& target, const QString& path) {
    // The cast takes whatever symbol the name finds: a name paired with the wrong field still
    // compiles.
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target) {
        throw DeskError(
            QStringLiteral("The database client library %1 cannot be used: %2 is missing")
                .arg(path, QString::fromLatin1(name)));
    }
}

}  // namespace

const MariaDbApi& MariaDbApi::load(const QString& path) {
    static std::mutex guard;
    // Shared pointers keep each table in place when the hash grows, so references handed out
    // earlier stay valid.
    static QHash<QString, std::shared_ptr<MariaDbApi>> loaded;
    const std::lock_guard lock(guard);
    if (auto found = loaded.value(path)) {
        return *found;
    }
    // RTLD_NOW makes an unresolved function fail here, not in the middle of a later call.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        throw DeskError(QStringLiteral("Cannot load the database client library %1: %2")
                            .arg(path, QString::fromLocal8Bit(dlerror())));
    }
    auto api = std::make_shared<MariaDbApi>();
    try {
        resolve(handle, "mysql_server_init", api->server_init, path);
        resolve(handle, "mysql_init", api->init, path);
        resolve(handle, "mysql_options", api->options, path);
        resolve(handle, "mysql_real_connect", api->real_connect, path);
        resolve(handle, "mysql_close", api->close, path);
        resolve(handle, "mysql_error", api->error, path);
        resolve(handle, "mysql_get_ssl_cipher", api->get_ssl_cipher, path);
        resolve(handle, "mysql_real_query", api->real_query, path);
        resolve(handle, "mysql_use_result", api->use_result, path);
        resolve(handle, "mysql_field_count", api->field_count, path);
        resolve(handle, "mysql_fetch_fields", api->fetch_fields, path);
        resolve(handle, "mysql_fetch_row", api->fetch_row, path);
        resolve(handle, "mysql_fetch_lengths", api->fetch_lengths, path);
        resolve(handle, "mysql_errno", api->errno_, path);
        resolve(handle, "mysql_free_result", api->free_result, path);
        resolve(handle, "mysql_next_result", api->next_result, path);
        // The library and the global symbol scope must both accept the method.
        if (!TlsRequiredLogin::install(handle) || !TlsRequiredLogin::install(RTLD_DEFAULT)) {
            throw DeskError(QStringLiteral("The database client library %1 cannot be used: it "
                                           "does not take the login method that requires TLS")
                                .arg(path));
        }
    } catch (...) {
        dlclose(handle);
        throw;
    }
    // The key is the path as written: two spellings of one file get two tables.
    loaded.insert(path, api);
    return *api;
}
