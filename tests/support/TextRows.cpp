// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TextRows.h"

#include <mysql.h>

// Fetches a result set to its end and turns each row into strings; the caller still has to free
// the result.
QList<QStringList> textRows(st_mysql_res* result) {
    QList<QStringList> rows;
    const unsigned n = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        QStringList r;
        for (unsigned i = 0; i < n; ++i) {
            // Using the reported length keeps a value with a zero byte inside it whole.
            r << (row[i] ? QString::fromUtf8(row[i], static_cast<qsizetype>(lengths[i]))
                         : QString());
        }
        rows << r;
    }
    return rows;
}
