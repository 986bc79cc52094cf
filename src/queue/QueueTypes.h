// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the queue service answers, field by field as its result columns give them: text as
// the server sent it, neither trimmed nor converted (a missing value reads as empty).

// A counter account that signed in (login_cek).
struct QueueOperator {
    QString userName;      // user_name
    QString fullName;      // user_fullname
    QString tenantId;      // tenant_id
    QString tenantNama;    // tenant_nama
    QString tenantUrusan;  // tenant_urusan
    QString loket;         // user_loket: the counter number

    // The tenant as a desk's title names it: the name, and " - " and the service when there
    // is one (blanks count as one).
    QString tenantLabel() const {
        return tenantUrusan.isEmpty() ? tenantNama
                                      : tenantNama + QStringLiteral(" - ") + tenantUrusan;
    }
};

// Today's queue of a tenant while visitors wait (admloket_notyetcalled_cek).
struct QueueState {
    int waiting = 0;      // sisa_antrian as a number (empty reads as 0)
    QString waitingText;  // sisa_antrian as sent
    QString readyId;      // ar_id of the ticket ready to be called
    QString lastCalled;   // terakhir_dipanggil: the number called last, "-" for none
    QString ready;        // siap_dipanggil: the number ready to be called
};

// One row of the tenant's called list (antrian_called).
struct CalledTicket {
    QString id;        // ar_id
    QString number;    // ar_nomorurut
    QString calledAt;  // called_at
};

// A ticket just issued (antrian_ambil).
struct IssuedTicket {
    QString id;       // ar_id
    QString number;   // ar_nomorurut
    int waiting = 0;  // sisa_antrian: the tickets waiting with this one, itself included
};

// A tenant of a kiosk's or a display's zone (kios_tenant, layar_tunggu).
struct ZoneTenant {
    QString id;       // tenant_id
    QString name;     // tenant_nama
    QString letter;   // tenant_huruf: the letter before its numbers, empty for none
    int waiting = 0;  // sisa_antrian: tickets waiting today
};

// The hall display's types.

// One call or recall of the display's zone (layar_panggilan).
struct LayarCall {
    QString callId;      // ap_id: unique for every call
    QString ticketId;    // ar_id
    QString tenantId;    // tenant_id
    QString letter;      // tenant_huruf: empty when the tenant has none
    QString number;      // ar_nomorurut
    QString loket;       // ar_loket
    QString recall;      // ap_recall: "1" for a recall
    QString calledAt;    // called_at: "YYYY-MM-DD hh:mm:ss.ffffff", the server's clock
    QString serverTime;  // sekarang: the server's clock when it answered, as called_at
};

// The office report's types.

// A tenant of the report (laporan_tenant).
struct ReportTenant {
    QString id;          // tenant_id
    QString name;        // tenant_nama
    QString standard;    // tenant_standar_menit: the waiting standard in minutes, empty if unset
    QString serverTime;  // sekarang: the server's clock, "YYYY-MM-DD hh:mm:ss"
};

// A ticket of the report's period (laporan_antrian).
struct ReportTicket {
    QString tenantId;   // tenant_id
    QString day;        // ar_tanggal: "YYYY-MM-DD", the day it belongs to
    QString taken;      // diambil: "YYYY-MM-DD hh:mm:ss"
    QString firstCall;  // panggilan's time: "YYYY-MM-DD hh:mm:ss.ffffff", empty if never called
    QString loket;      // panggilan's counter: that of the first call, empty if never called
    int recalls = 0;    // ulang: the calls after the first
};
