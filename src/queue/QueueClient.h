// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/DbQuery.h"
#include "queue/QueueTypes.h"

class DbConnection;
struct ConnectionSettings;

// The queue service as the programs of the hall see it: one typed method per stored
// procedure, the only place that knows the procedures' names, parameters and result
// columns. Adding a procedure is one method here (see run()).
//
// The connection rules are those of the data layer: each call opens the connection when it
// is closed (a connection left open by a trial is replaced), with the connect and read
// timeouts and the TLS settings applied; values travel as hex literals; a call answered with a
// deadlock, or without a head, is sent again on a new connection (issue() only after a
// deadlock: a ticket must not be issued twice). The values a call was given and the rows it
// returned are wiped as soon as it has been read. The connection stays open after a call, so
// that an operation of several steps shares it, until close() ends the operation
// (QueueOperation does that on every path).
//
// Errors are thrown as DeskError; those of the server or the client library as DbError, with
// the server's code and message unchanged. The client touches no widget and needs no event
// loop: a worker thread may own one (with a connection of its own, QueueConnection), used
// by that thread alone.
class QueueClient {
public:
    QueueClient(DbConnection& connection, DbQuery& query);
    QueueClient(const QueueClient&) = delete;
    QueueClient& operator=(const QueueClient&) = delete;

    // Points the connection at the service as configured; never connects. A change closes
    // an open connection first.
    void apply(const ConnectionSettings& settings);
    // Points it at another server and port; the other settings stay.
    void pointAt(const QString& server, const QString& port);
    // A trial connection: closed, then opened. It stays open until the next call replaces it
    // or close(); throws when the server cannot be reached.
    void tryConnection();
    // Ends an operation: closes the connection; nothing happens when it is closed.
    void close();
    bool connected() const;

    // login_cek: the counter account with this name and password, when it is active and of
    // the counter level. Without a row nothing is known of the operator.
    std::optional<QueueOperator> signIn(const QString& user, const QString& password);
    // admloket_notyetcalled_cek: the tenant's queue today; nothing when nobody waits.
    std::optional<QueueState> check(const QString& tenant);
    // admloket_call_new: calls the ticket to the counter (again, as a recall, when this
    // counter called it before). The server refuses another counter's visitor. Services
    // answer this call in their own ways (a row count, the called ticket, nothing): only
    // whether it failed counts, and nothing of the answer is read.
    void call(const QString& ticketId, const QString& loket);
    // antrian_called: the tenant's tickets called today, the latest call first.
    QList<CalledTicket> called(const QString& tenant);
    // user_cek_sandi: the account's current password; empty when the account is unknown.
    QString currentPassword(const QString& userName);
    // user_ubah_sandi: stores the account's new password.
    void changePassword(const QString& userName, const QString& newPassword);
    // antrian_ambil: issues the tenant's next ticket of today (its name and letter are left
    // to the caller, who listed the tenant).
    QueueTicket issue(const QString& tenant);

    // The kiosk's calls.

    // kios_tenant: the tenants of these ids that the account may reach, in the order given;
    // an unknown or unreachable id is left out.
    QList<ZoneTenant> kiosTenants(const QStringList& tenantIds);

    // Whether the last call was sent again after an answer without an error code, so that an
    // earlier attempt may have done its work too (a call then stands twice, as a recall).
    bool lastCallMayHaveRepeated() const { return m_query.resentUnsure(); }

    // The hall display's calls. `tenants` is the zone: tenant ids separated by commas.
    // layar_panggilan: the zone's calls made at or after `since` (the server's clock,
    // "YYYY-MM-DD hh:mm:ss" with up to six decimals; empty for the start of today), the
    // latest 200 at most, oldest first.
    QList<LayarCall> layarCalls(const QString& tenants, const QString& since);
    // layar_tunggu: the zone's tenants in the order listed, with today's waiting counts.
    QList<ZoneTenant> layarWaiting(const QString& tenants);

    // The office report's calls. `tenants`: tenant ids separated by commas, empty for every
    // tenant the account reaches.
    // laporan_tenant: the report's tenants with their waiting standards and the server's clock.
    QList<ReportTenant> reportTenants(const QString& tenants);
    // laporan_antrian: every ticket of those tenants taken from `from` to `to` ("YYYY-MM-DD",
    // both included), with its first call.
    QList<ReportTicket> reportTickets(const QString& tenants, const QString& from,
                                      const QString& to);

    // The administration's calls. A refusal is a DbError with the service's Indonesian
    // message; an account without the administrator's role is refused with 1370.
    // kelola_tenant_daftar: every tenant, in service or not.
    QList<AdminTenant> adminTenants();
    // kelola_petugas_daftar: every counter operator.
    QList<AdminOperator> adminOperators();
    // kelola_riwayat_daftar: the latest 1000 changes, the latest first.
    QList<AdminChange> adminHistory();
    // kelola_petugas_tambah: a new operator of the tenant at the counter.
    void addOperator(const AdminOperator& op, const QString& password);
    // kelola_petugas_aktif: deactivates the operator (who can then not sign in) or reactivates.
    void setOperatorActive(const QString& userName, bool active);
    // kelola_tenant_tambah: a new tenant, in service (its id, name, short name, description,
    // letter and standard; `active` and `operators` are not sent).
    void addTenant(const AdminTenant& tenant);
    // kelola_tenant_ubah: changes those of the tenant with that id.
    void changeTenant(const AdminTenant& tenant);
    // kelola_tenant_aktif: takes the tenant out of service, or back.
    void setTenantActive(const QString& tenantId, bool active);
    // kelola_petugas_ubah: the operator's full name, tenant and counter.
    void changeOperator(const AdminOperator& op);
    // kelola_petugas_sandi: the operator's new password.
    void setOperatorPassword(const QString& userName, const QString& password);
    // kelola_akun_daftar: the program accounts made through the administration.
    QList<AdminAccount> adminAccounts();
    // kelola_akun_buat: a program account of the role for the host, reaching the zone (tenant
    // ids separated by commas, empty for every tenant); answers its drawn password.
    AccountSecret makeAccount(const QString& user, const QString& host, const QString& role,
                              const QString& zone);
    // kelola_akun_zona: the tenants the account reaches.
    void setAccountZone(const QString& user, const QString& zone);
    // kelola_akun_sandi: draws the account a new password (its role is left empty).
    AccountSecret redrawAccountPassword(const QString& user);
    // kelola_akun_hapus: drops the account.
    void dropAccount(const QString& user);

private:
    // Rows: the call must answer a result set, which is read. Nothing: whatever it answers,
    // result sets or none, is drained unread.
    enum class Answer { Rows, Nothing };
    // One call: the call text with a `:name` for each value, the values in that order.
    struct Call {
        const char* text;
        QStringList values;
        Answer answer = Answer::Rows;
        DbQuery::Resend resend = DbQuery::Resend::AsTheDesk;
    };

    // Runs the call, hands the open query to `read` and returns what it made of the rows;
    // wipes the values and the rows afterwards, on every path.
    template <typename Read>
    auto run(const Call& call, Read read);

    DbConnection& m_connection;
    DbQuery& m_query;
};

// One operation on the service: the calls made through it share one connection, which is
// closed when it ends, on every path.
class QueueOperation {
public:
    explicit QueueOperation(QueueClient& client) : m_client(client) {}
    ~QueueOperation() { m_client.close(); }
    QueueOperation(const QueueOperation&) = delete;
    QueueOperation& operator=(const QueueOperation&) = delete;

    QueueClient* operator->() const { return &m_client; }

private:
    QueueClient& m_client;
};
