// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mysql.h>

#include <QString>

// The functions of Connector/C that the database layer uses, resolved from a client library
// loaded with dlopen. A library is loaded once per path and stays loaded.
struct MariaDbApi {
    decltype(&mysql_server_init) server_init;
    decltype(&mysql_init) init;
    decltype(&mysql_options) options;
    decltype(&mysql_real_connect) real_connect;
    decltype(&mysql_close) close;
    decltype(&mysql_error) error;
    decltype(&mysql_get_ssl_cipher) get_ssl_cipher;
    decltype(&mysql_real_query) real_query;
    decltype(&mysql_use_result) use_result;
    decltype(&mysql_field_count) field_count;
    decltype(&mysql_fetch_fields) fetch_fields;
    decltype(&mysql_fetch_row) fetch_row;
    decltype(&mysql_fetch_lengths) fetch_lengths;
    decltype(&mysql_errno) errno_;
    decltype(&mysql_free_result) free_result;
    decltype(&mysql_next_result) next_result;

    // Loads the library at path; throws DeskError naming the path when it is missing or
    // is not a usable client library. Safe to call from any thread: a second caller waits
    // for the first to finish loading the same library.
    static const MariaDbApi& load(const QString& path);

    // The library's one-time set-up, which the first connection would otherwise do.
    void warmUp() const { server_init(0, nullptr, nullptr); }
};
