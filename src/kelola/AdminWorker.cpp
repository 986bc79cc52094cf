// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/AdminWorker.h"

#include <QLoggingCategory>

#include "data/DbError.h"
#include "queue/QueueConnection.h"

// Runs the administration's procedures over one connection, made at the first use and kept until
// the worker is gone. start() reads the lists and so learns whether the account may administer.
// Later calls hand a lambda to act(), which runs it, turns an exception into refused() and then
// has reload() send the lists afresh. Results leave by signals alone, so a caller gets no return
// value.
Q_LOGGING_CATEGORY(lcKelola, "adminloket.kelola", QtWarningMsg)

namespace {

// The server's answer to a call the account has no right to run.
constexpr unsigned kExecuteDenied = 1370;

}  // namespace

AdminWorker::AdminWorker(const QString& clientLibrary, const ConnectionSettings& settings)
    : m_library(clientLibrary), m_settings(settings) {}

// db() may need the settings for a first connection at any time, so the password is wiped only
// here.
AdminWorker::~AdminWorker() {
    m_settings.wipePassword();
}

// The first call comes from a queued slot, so the connection is created on the worker's thread and
// not in the constructor's.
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
        // Read before access(true) is sent, so an account refused here never gets the tabs. The
        // access then goes ahead of the lists, because the window drops a list that comes while it
        // has no tab for it.
        const QList<AdminTenant> tenants = op->adminTenants();
        emit access(true);
        emit tenantsLoaded(tenants);
        emit operatorsLoaded(op->adminOperators());
        emit accountsLoaded(op->adminAccounts());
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

template <typename Action>
void AdminWorker::act(Action action) {
    bool told = false;
    try {
        // This operation ends with the block, before reload() opens its own.
        QueueOperation op(db().client());
        action(*op.operator->());
    } catch (const std::exception& e) {
        emit refused(errorMessage(e));
        told = true;
    }
    reload(told);
}

void AdminWorker::addOperator(const AdminOperator& op, const QString& password) {
    act([&](QueueClient& c) { c.addOperator(op, password); });
}

void AdminWorker::setOperatorActive(const QString& userName, bool active) {
    act([&](QueueClient& c) { c.setOperatorActive(userName, active); });
}

void AdminWorker::changeOperator(const AdminOperator& op) {
    act([&](QueueClient& c) { c.changeOperator(op); });
}

void AdminWorker::setOperatorPassword(const QString& userName, const QString& password) {
    act([&](QueueClient& c) { c.setOperatorPassword(userName, password); });
}

void AdminWorker::addTenant(const AdminTenant& tenant) {
    act([&](QueueClient& c) { c.addTenant(tenant); });
}

void AdminWorker::changeTenant(const AdminTenant& tenant) {
    act([&](QueueClient& c) { c.changeTenant(tenant); });
}

void AdminWorker::setTenantActive(const QString& tenantId, bool active) {
    act([&](QueueClient& c) { c.setTenantActive(tenantId, active); });
}

void AdminWorker::makeAccount(const QString& user, const QString& host, const QString& role,
                              const QString& zone) {
    // showSecret() runs inside the action, so the password is sent before the account list that
    // reload() reads.
    act([&](QueueClient& c) { showSecret(c.makeAccount(user, host, role, zone)); });
}

void AdminWorker::setAccountZone(const QString& user, const QString& zone) {
    act([&](QueueClient& c) { c.setAccountZone(user, zone); });
}

void AdminWorker::redrawAccountPassword(const QString& user, const QString& role) {
    act([&](QueueClient& c) {
        AccountSecret secret = c.redrawAccountPassword(user);
        // AccountText::configuration() looks up the program and its section by this role; left
        // unset, those lines would be missing.
        secret.role = role;
        showSecret(secret);
    });
}

void AdminWorker::dropAccount(const QString& user) {
    act([&](QueueClient& c) { c.dropAccount(user); });
}

// The password leaves the worker in the signal alone, never logged.
void AdminWorker::showSecret(const AccountSecret& secret) {
    // Nothing is thrown here, so act() counts the action as done and a failing reload is told as
    // well.
    if (secret.password.isEmpty()) {
        emit refused(QStringLiteral("Server tidak mengirim kata sandi akun."));
        return;
    }
    emit secretDrawn(secret);
}

// A failure is told once: not again when the action before has just told one.
void AdminWorker::reload(bool quiet) {
    try {
        QueueOperation op(db().client());
        // Each list is sent as soon as it is read: if the third read fails, tenants and operators
        // are fresh while accounts and history stay as last sent.
        emit tenantsLoaded(op->adminTenants());
        emit operatorsLoaded(op->adminOperators());
        emit accountsLoaded(op->adminAccounts());
        emit historyLoaded(op->adminHistory());
    } catch (const std::exception& e) {
        if (!quiet) {
            emit refused(errorMessage(e));
        }
    }
}
