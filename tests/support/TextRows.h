// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>

struct st_mysql_res;

// Every row of a result set, each field as UTF-8 text (SQL NULL as a null QString).
QList<QStringList> textRows(st_mysql_res* result);
