// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "data/DbConnection.h"
#include "data/DbQuery.h"
#include "queue/QueueClient.h"

// A queue client with a connection of its own, for a program or thread other than the
// desk's data module: the worker thread of a hall program, a test, a benchmark's desk. It
// loads the client library at the given path at its first call. Used by one thread at a time.
class QueueConnection {
public:
    explicit QueueConnection(const QString& clientLibrary) { m_link.setVendorLib(clientLibrary); }

    QueueClient& client() { return m_client; }
    DbConnection& connection() { return m_connection; }

private:
    DbDriverLink m_link;
    DbConnection m_connection{m_link};
    DbQuery m_query{m_connection};
    QueueClient m_client{m_connection, m_query};
};
