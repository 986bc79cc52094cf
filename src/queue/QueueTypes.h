// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// What the queue service answers, field by field as its result columns give them. The desk's
// and the display's calls keep the text as the server sent it, neither trimmed nor converted
// (a missing value reads as empty); a ticket and a tenant of a zone are converted once, where
// the answer is read, and their users never parse.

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

// A ticket's number as visitors read it, on the kiosk's screen, on the paper and on the hall's
// display: the tenant's letter, a blank and the number in three digits at least ("A 016"), or
// the digits alone for a tenant without a letter ("016").
inline QString visitorNumber(const QString& letter, int number) {
    const QString digits = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return letter.isEmpty() ? digits : letter + QLatin1Char(' ') + digits;
}

// A ticket of today, from the kiosk's press to the paper: what antrian_ambil answers,
// converted where it is read, with the tenant's name and letter as kios_tenant listed them.
struct QueueTicket {
    QString id;             // ar_id
    QString tenantId;       // the tenant it was issued for
    QString tenantName;     // tenant_nama
    QString letter;         // tenant_huruf: empty when the tenant's numbers have none
    int number = 0;         // ar_nomorurut
    int waitingBefore = 0;  // sisa_antrian less the ticket itself: the visitors before it
    QDateTime issuedAt;     // this machine's clock when the service answered

    QString numberText() const { return visitorNumber(letter, number); }
};

// A tenant of a kiosk's or a display's zone (kios_tenant, layar_tunggu).
struct ZoneTenant {
    QString id;         // tenant_id
    QString name;       // tenant_nama
    int waiting = 0;    // sisa_antrian: tickets waiting today
    QString letter;     // tenant_huruf: the letter before its numbers, empty for none
    QString shortName;  // tenant_singkat: its name where space is short, the id when unset

    bool operator==(const ZoneTenant&) const = default;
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

// The administration's types.

// A tenant as the administration lists it (kelola_tenant_daftar).
struct AdminTenant {
    QString id;          // tenant_id
    QString name;        // tenant_nama
    QString urusan;      // tenant_urusan: the description of its services
    QString letter;      // tenant_huruf
    QString standard;    // tenant_standar_menit: empty if unset
    bool active = true;  // tenant_aktif: false while out of service
    int operators = 0;   // petugas_aktif: its active operators
    QString shortName;   // tenant_singkat: the short name for screens, empty if unset
};

// A counter operator as the administration lists it (kelola_petugas_daftar).
struct AdminOperator {
    QString userName;    // user_name
    QString fullName;    // user_fullname
    QString tenantId;    // tenant_id
    QString tenantName;  // tenant_nama
    QString loket;       // user_loket
    bool active = true;  // user_active
};

// A change the administration recorded (kelola_riwayat_daftar), the latest first.
struct AdminChange {
    QString at;       // rw_waktu: "YYYY-MM-DD hh:mm:ss", the server's clock
    QString by;       // rw_oleh: the account that made it, user@host
    QString action;   // rw_aksi: "petugas_tambah", "tenant_aktif", ...
    QString target;   // rw_sasaran: the tenant, operator or account changed
    QString details;  // rw_rincian
};

// A program account the administration made (kelola_akun_daftar).
struct AdminAccount {
    QString user;         // db_user
    QString host;         // db_host
    QString role;         // db_role: desk, layar, kios or laporan
    QString zone;         // zona: tenant ids separated by commas, empty when shared
    bool shared = false;  // bersama: reaches every tenant
    QString madeAt;       // made_at
    bool exists = true;   // ada: false when the account was dropped by hand since
};

// A program account's password as the server drew it (kelola_akun_buat, kelola_akun_sandi):
// shown once, kept nowhere.
struct AccountSecret {
    QString user;      // db_user
    QString host;      // db_host
    QString role;      // db_role (the account's, as listed, for a redrawn password)
    QString password;  // sandi
};
