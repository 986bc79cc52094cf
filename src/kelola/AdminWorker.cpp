// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/AdminWorker.h"

#include "data/DbError.h"
#include "queue/QueueConnection.h"

namespace {

// The server's answer to a call the account has no right to run.
constexpr unsigned kExecuteDenied = 1370;

}  // namespace

AdminWorker::AdminWorker(const QString& clientLibrary, const ConnectionSettings& settings)
    : m_library(clientLibrary), m_settings(settings) {}

AdminWorker::~AdminWorker() {
    m_settings.wipePassword();
}

QueueConnection& AdminWorker::db() {
    if (!m_db) {
        m_db = std::make_unique<QueueConnection>(m_library);
        m_db->client().apply(m_settings);
    }
    return *m_db;
}

void AdminWorker::start() {
    try {
        QueueOperation op(db().client());
        const QList<AdminTenant> tenants = op->adminTenants();
        emit access(true);
        emit tenantsLoaded(tenants);
        emit operatorsLoaded(op->adminOperators());
    } catch (const DbError& e) {
        emit access(false);
        if (e.code() != kExecuteDenied) {
            emit refused(errorMessage(e));
        }
    } catch (const std::exception&) {
        // The report says what is wrong with the connection; the administration stays hidden.
        emit access(false);
    }
}

void AdminWorker::addOperator(const AdminOperator& op, const QString& password) {
    try {
        QueueOperation(db().client())->addOperator(op, password);
    } catch (const std::exception& e) {
        emit refused(errorMessage(e));
    }
    reload();
}

void AdminWorker::reload() {
    try {
        QueueOperation op(db().client());
        emit tenantsLoaded(op->adminTenants());
        emit operatorsLoaded(op->adminOperators());
    } catch (const std::exception& e) {
        emit refused(errorMessage(e));
    }
}
