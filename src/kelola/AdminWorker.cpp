// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/AdminWorker.h"

#include <QLoggingCategory>

#include "data/DbError.h"
#include "queue/QueueConnection.h"

Q_LOGGING_CATEGORY(lcKelola, "adminloket.kelola", QtWarningMsg)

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
        emit historyLoaded(op->adminHistory());
    } catch (const DbError& e) {
        // Refused the procedure (1370): the report's account. Any other failure is the
        // connection's, which the report's status line tells; the administration stays hidden.
        emit access(false);
        if (e.code() != kExecuteDenied) {
            qCWarning(lcKelola) << "administration not available:" << e.message();
        }
    } catch (const std::exception& e) {
        emit access(false);
        qCWarning(lcKelola) << "administration not available:" << e.what();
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

void AdminWorker::setOperatorActive(const QString& userName, bool active) {
    try {
        QueueOperation(db().client())->setOperatorActive(userName, active);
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
        emit historyLoaded(op->adminHistory());
    } catch (const std::exception& e) {
        emit refused(errorMessage(e));
    }
}
