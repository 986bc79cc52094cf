// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/CupsQueue.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <memory>

#include "printer/PrinterError.h"

namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

QString server() {
    return QString::fromLocal8Bit(cupsServer());
}

QString lastError() {
    return QString::fromLocal8Bit(cupsLastErrorString());
}

// Ends a request once the deadline has passed: libcups asks this each time a read or
// write has waited the timeout given to httpSetTimeout.
int goOn(http_t*, void* deadline) {
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 0 : 1;
}

// A connection to the CUPS server; `deadline` must outlive it.
Http connectTo(const QString& queue, const PrinterTimeouts& timeouts, QDeadlineTimer* deadline) {
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           timeouts.connectMs, nullptr));
    if (!http) {
        throw PrinterError(QStringLiteral("CUPS queue %1: cannot reach the CUPS server %2: %3")
                               .arg(queue, server(), lastError()));
    }
    httpSetTimeout(http.get(), 0.25, goOn, deadline);
    return http;
}

Dest destination(http_t* http, const QString& queue) {
    Dest dest(cupsGetNamedDest(http, queue.toUtf8().constData(), nullptr));
    if (!dest) {
        throw PrinterError(
            QStringLiteral("CUPS queue %1 not found on %2: %3").arg(queue, server(), lastError()));
    }
    return dest;
}

}  // namespace

CupsQueue::CupsQueue(QString queue, const PrinterTimeouts& timeouts)
    : m_queue(std::move(queue)), m_timeouts(timeouts) {}

PrinterState CupsQueue::state() const {
    QDeadlineTimer deadline(m_timeouts.connectMs + m_timeouts.writeMs);
    const Http http = connectTo(m_queue, m_timeouts, &deadline);
    const Dest dest = destination(http.get(), m_queue);
    const QString reasons =
        QString::fromUtf8(cupsGetOption("printer-state-reasons", dest->num_options, dest->options));
    const QString state =
        QString::fromUtf8(cupsGetOption("printer-state", dest->num_options, dest->options));
    const auto reason = [&](const char* name) {
        return reasons.split(QLatin1Char(','), Qt::SkipEmptyParts)
                   .filter(QRegularExpression(
                       QStringLiteral("^%1(-(report|warning|error))?$").arg(QLatin1String(name))))
                   .size() > 0;
    };
    if (reason("media-empty") || reason("media-needed")) {
        return PrinterState::PaperOut;
    }
    if (reason("cover-open") || reason("door-open")) {
        return PrinterState::CoverOpen;
    }
    if (state == QLatin1String("5") || reason("offline")) {
        return PrinterState::Offline;
    }
    if (reason("media-low")) {
        return PrinterState::PaperNearEnd;
    }
    return PrinterState::Ready;
}

void CupsQueue::print(const QByteArray& bytes) const {
    QDeadlineTimer deadline(m_timeouts.connectMs + m_timeouts.writeMs);
    const Http http = connectTo(m_queue, m_timeouts, &deadline);
    const QByteArray name = m_queue.toUtf8();
    destination(http.get(), m_queue);
    const int job = cupsCreateJob(http.get(), name.constData(), "ticket", 0, nullptr);
    if (job == 0) {
        throw PrinterError(
            QStringLiteral("CUPS queue %1: the job was refused: %2").arg(m_queue, lastError()));
    }
    const bool sent =
        cupsStartDocument(http.get(), name.constData(), job, "ticket", CUPS_FORMAT_RAW, 1) ==
            HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(http.get(), bytes.constData(), static_cast<size_t>(bytes.size())) ==
            HTTP_STATUS_CONTINUE &&
        cupsFinishDocument(http.get(), name.constData()) == IPP_STATUS_OK;
    if (!sent) {
        throw PrinterError(QStringLiteral("CUPS queue %1: job %2 was not accepted: %3")
                               .arg(m_queue)
                               .arg(job)
                               .arg(lastError()));
    }
}
