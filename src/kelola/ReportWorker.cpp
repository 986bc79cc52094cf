// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelola/ReportWorker.h"

#include "kelola/ReportSource.h"
#include "platform/errors/DeskError.h"
#include "queue/QueueConnection.h"

// Answers the window's requests with signals, over one connection that db() makes at first use and
// the later calls share. Exceptions end inside the two slots and go out as failed(), since Qt does
// not let them pass through its event loop.
ReportWorker::ReportWorker(const QString& clientLibrary, const ConnectionSettings& settings)
    : m_library(clientLibrary), m_settings(settings) {}

ReportWorker::~ReportWorker() {
    m_settings.wipePassword();
}

QueueConnection& ReportWorker::db() {
    if (!m_db) {
        m_db = std::make_unique<QueueConnection>(m_library);
        m_db->client().apply(m_settings);
    }
    return *m_db;
}

void ReportWorker::loadTenants() {
    try {
        QueueOperation op(db().client());
        emit tenantsLoaded(op->reportTenants(QString()));
    } catch (const std::exception& e) {
        // Loading the tenants has no request number, so its failure carries 0.
        emit failed(errorMessage(e), 0);
    }
}

void ReportWorker::make(const ReportPeriod& period, const QString& tenant, quint64 request) {
    try {
        emit made(ReportSource::load(db().client(), period, tenant), request);
    } catch (const std::exception& e) {
        emit failed(errorMessage(e), request);
    }
}
