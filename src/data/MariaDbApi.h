#pragma once

#include <mysql.h>

#include <QString>

// The functions of Connector/C that the database layer uses, resolved from a client library
// loaded with dlopen. A library is loaded once per path and stays loaded.
struct MariaDbApi {
    decltype(&mysql_init) init;
    decltype(&mysql_options) options;
    decltype(&mysql_real_connect) real_connect;
    decltype(&mysql_close) close;
    decltype(&mysql_error) error;
    decltype(&mysql_stmt_init) stmt_init;
    decltype(&mysql_stmt_prepare) stmt_prepare;
    decltype(&mysql_stmt_attr_set) stmt_attr_set;
    decltype(&mysql_stmt_bind_param) stmt_bind_param;
    decltype(&mysql_stmt_execute) stmt_execute;
    decltype(&mysql_stmt_field_count) stmt_field_count;
    decltype(&mysql_stmt_param_count) stmt_param_count;
    decltype(&mysql_stmt_result_metadata) stmt_result_metadata;
    decltype(&mysql_fetch_fields) fetch_fields;
    decltype(&mysql_num_fields) num_fields;
    decltype(&mysql_free_result) free_result;
    decltype(&mysql_stmt_bind_result) stmt_bind_result;
    decltype(&mysql_stmt_store_result) stmt_store_result;
    decltype(&mysql_stmt_fetch) stmt_fetch;
    decltype(&mysql_stmt_fetch_column) stmt_fetch_column;
    decltype(&mysql_stmt_next_result) stmt_next_result;
    decltype(&mysql_stmt_free_result) stmt_free_result;
    decltype(&mysql_stmt_close) stmt_close;
    decltype(&mysql_stmt_error) stmt_error;
    // Prepare and execute in one round trip; null when the library lacks it.
    decltype(&mariadb_stmt_execute_direct) stmt_execute_direct;

    // Loads the library at path; throws DeskError naming the path when it is missing or
    // is not a usable client library.
    static const MariaDbApi& load(const QString& path);
};
