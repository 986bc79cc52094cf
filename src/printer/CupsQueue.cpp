// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/CupsQueue.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <cstring>
#include <memory>

#include "printer/PrinterError.h"

namespace {

// Asks a CUPS queue for its state and sends it raw jobs, each call over a connection of its own.
// Both public calls set one deadline, connect with connectTo() and hand the connection to the
// libcups requests, which stop once the deadline has passed. state() reads the queue's attributes
// through queueState() and reduces them to one PrinterState. print() creates a job and sends a
// single document into it. The connection and the response are held in smart pointers, so they are
// released also when an exception is thrown.
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// The server as host:port; a local socket as its path.
QString server() {
    const QString host = QString::fromLocal8Bit(cupsServer());
    return host.startsWith(QLatin1Char('/')) ? host
                                             : QStringLiteral("%1:%2").arg(host).arg(ippPort());
}

QString lastError() {
    return QString::fromLocal8Bit(cupsLastErrorString());
}

// Ends a request once the deadline has passed: libcups asks this each time a read or
// write has waited the timeout given to httpSetTimeout.
int goOn(http_t*, void* deadline) {
    // The pointer is the one connectTo() registered; 0 makes libcups give up, 1 makes it wait once
    // more.
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 0 : 1;
}

// A connection to the CUPS server; `deadline` must outlive it.
Http connectTo(const QString& queue, const PrinterTimeouts& timeouts, QDeadlineTimer* deadline) {
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           timeouts.connectMs, nullptr));
    if (!http) {
        throw PrinterError(QStringLiteral("CUPS queue %1: cannot reach the CUPS server %2 within "
                                          "%3 ms (is the CUPS scheduler running there?)")
                               .arg(queue, server())
                               .arg(timeouts.connectMs));
    }
    // Waits are cut into quarters of a second, so a silent server is noticed at most about 0.25 s
    // after the deadline.
    httpSetTimeout(http.get(), 0.25, goOn, deadline);
    return http;
}

// The queue's state ("3" idle, "4" processing, "5" stopped) and its reasons, asked on this
// connection only (libcups' own lookups would open connections without our time limits).
struct QueueState {
    int state = 0;
    QStringList reasons;
};

QueueState queueState(http_t* http, const QString& queue) {
    char uri[HTTP_MAX_URI];
    // The coding flag escapes special characters in the queue name, for example "a%b" as "a%25b".
    // The host "localhost" only forms part of the printer's name: the request travels over the
    // given connection, whichever server that reaches.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    const Ipp response(cupsDoRequest(http, request, "/"));  // frees the request
    // The successful IPP codes run up to this one, so an answer such as "attributes ignored" still
    // counts as success.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // An error of the connection itself explains more than the IPP status, so it is reported
        // first.
        const int error = httpError(http);
        const QString why = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                            : cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND
                                ? QStringLiteral("no such queue")
                                : lastError();
        throw PrinterError(
            QStringLiteral("CUPS queue %1 not found on %2: %3").arg(queue, server(), why));
    }
    QueueState found;
    // Without this attribute the state stays 0, which equals none of the IPP states, and the
    // reasons alone decide.
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM)) {
        found.state = ippGetInteger(a, 0);
    }
    if (ipp_attribute_t* a =
            ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            found.reasons.append(QString::fromUtf8(ippGetString(a, i, nullptr)));
        }
    }
    return found;
}

}  // namespace

CupsQueue::CupsQueue(QString queue, const PrinterTimeouts& timeouts)
    : m_queue(std::move(queue)), m_timeouts(timeouts) {}

PrinterState CupsQueue::state() const {
    // One budget covers connecting and the request: with the default times 3000 + 5000 = 8000 ms.
    // It is declared before the connection so that it is destroyed after it, as the connection
    // keeps a pointer to it.
    QDeadlineTimer deadline(m_timeouts.connectMs + m_timeouts.writeMs);
    const Http http = connectTo(m_queue, m_timeouts, &deadline);
    const QueueState queue = queueState(http.get(), m_queue);
    // A reason may carry a severity suffix: "media-empty" and "media-empty-error" both match,
    // "media-empty-tray" does not.
    const auto reason = [&](const char* name) {
        return !queue.reasons
                    .filter(QRegularExpression(
                        QStringLiteral("^%1(-(report|warning|error))?$").arg(QLatin1String(name))))
                    .isEmpty();
    };
    // The order sets the priority. A queue that is stopped because its paper ran out is reported
    // as out of paper, the cause staff can act on, and not merely as offline. Paper running low
    // comes last, since it does not prevent printing.
    if (reason("media-empty") || reason("media-needed")) {
        return PrinterState::PaperOut;
    }
    if (reason("cover-open") || reason("door-open")) {
        return PrinterState::CoverOpen;
    }
    if (queue.state == IPP_PSTATE_STOPPED || reason("offline")) {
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
    // libcups returns job number 0 when no job was created.
    const int job = cupsCreateJob(http.get(), name.constData(), "ticket", 0, nullptr);
    if (job == 0) {
        throw PrinterError(
            QStringLiteral("CUPS queue %1: the job was refused: %2").arg(m_queue, lastError()));
    }
    // The steps must run in this order, and && skips the rest after the first failure. The raw
    // format keeps CUPS from filtering the ESC/POS bytes, and the final 1 marks this as the job's
    // last document.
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
