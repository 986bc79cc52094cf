#include "data/MariaDbApi.h"

#include <dlfcn.h>

#include <QHash>
#include <memory>

#include "platform/DeskError.h"

namespace {

template <typename F>
void resolve(void* handle, const char* name, F& target, const QString& path, bool required = true) {
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target && required) {
        throw DeskError(QStringLiteral("The database client library %1 cannot be used: %2 is missing")
                            .arg(path, QString::fromLatin1(name)));
    }
}

}  // namespace

const MariaDbApi& MariaDbApi::load(const QString& path) {
    static QHash<QString, std::shared_ptr<MariaDbApi>> loaded;
    if (auto found = loaded.value(path)) {
        return *found;
    }
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        throw DeskError(QStringLiteral("Cannot load the database client library %1: %2")
                            .arg(path, QString::fromLocal8Bit(dlerror())));
    }
    auto api = std::make_shared<MariaDbApi>();
    try {
        resolve(handle, "mysql_init", api->init, path);
        resolve(handle, "mysql_options", api->options, path);
        resolve(handle, "mysql_real_connect", api->real_connect, path);
        resolve(handle, "mysql_close", api->close, path);
        resolve(handle, "mysql_error", api->error, path);
        resolve(handle, "mysql_stmt_init", api->stmt_init, path);
        resolve(handle, "mysql_stmt_prepare", api->stmt_prepare, path);
        resolve(handle, "mysql_stmt_attr_set", api->stmt_attr_set, path);
        resolve(handle, "mysql_stmt_bind_param", api->stmt_bind_param, path);
        resolve(handle, "mysql_stmt_execute", api->stmt_execute, path);
        resolve(handle, "mysql_stmt_field_count", api->stmt_field_count, path);
        resolve(handle, "mysql_stmt_param_count", api->stmt_param_count, path);
        resolve(handle, "mysql_stmt_result_metadata", api->stmt_result_metadata, path);
        resolve(handle, "mysql_fetch_fields", api->fetch_fields, path);
        resolve(handle, "mysql_num_fields", api->num_fields, path);
        resolve(handle, "mysql_free_result", api->free_result, path);
        resolve(handle, "mysql_stmt_bind_result", api->stmt_bind_result, path);
        resolve(handle, "mysql_stmt_store_result", api->stmt_store_result, path);
        resolve(handle, "mysql_stmt_fetch", api->stmt_fetch, path);
        resolve(handle, "mysql_stmt_fetch_column", api->stmt_fetch_column, path);
        resolve(handle, "mysql_stmt_next_result", api->stmt_next_result, path);
        resolve(handle, "mysql_stmt_free_result", api->stmt_free_result, path);
        resolve(handle, "mysql_stmt_close", api->stmt_close, path);
        resolve(handle, "mysql_stmt_error", api->stmt_error, path);
        resolve(handle, "mariadb_stmt_execute_direct", api->stmt_execute_direct, path, false);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    loaded.insert(path, api);
    return *api;
}
