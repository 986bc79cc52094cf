// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/QueueClient.h"

#include <algorithm>

#include "data/DbConnection.h"
#include "data/DbError.h"
#include "queue/ConnectionSettings.h"
#include "queue/ServiceFault.h"

namespace {

// Drops the query's call, values and rows when a call has been read, whatever happened.
class Forget {
public:
    // Holds a reference, so the query must outlive this object.
    explicit Forget(DbQuery& query) : m_query(query) {}
    // Runs on return and on an exception alike, so bound values such as passwords do not stay in
    // the query after a call. The resend rule is put back as well, so that DeadlocksOnly does not
    // carry over to a later use.
    ~Forget() {
        m_query.close();
        m_query.setSql(QString());
        m_query.setResend(DbQuery::Resend::AsTheDesk);
    }
    // A copy would clear the query a second time, possibly while its rows are still being read.
    Forget(const Forget&) = delete;
    Forget& operator=(const Forget&) = delete;

private:
    DbQuery& m_query;
};

QString text(const DbQuery& q, const char* column) {
    return q.fieldText(QLatin1String(column));
}

// The values fill the struct by position, here and in the row readers below. Most are texts, so
// two swapped columns would still compile: keep the order of the struct's fields.
CalledTicket calledTicket(const DbQuery& q) {
    return {text(q, "ar_id"), text(q, "ar_nomorurut"), text(q, "called_at")};
}

// The rows of kios_tenant and layar_tunggu, which answer the same columns.
QList<ZoneTenant> zoneTenants(DbQuery& q) {
    QList<ZoneTenant> tenants;
    // An answer without rows ends the loop at once and gives an empty list.
    for (q.first(); !q.eof(); q.next()) {
        tenants.append({text(q, "tenant_id"), text(q, "tenant_nama"),
                        q.fieldInt(QStringLiteral("sisa_antrian")), text(q, "tenant_huruf"),
                        text(q, "tenant_singkat")});
    }
    return tenants;
}

}  // namespace

QueueClient::QueueClient(DbConnection& connection, DbQuery& query)
    : m_connection(connection), m_query(query) {}

// Only sets parameters; tryConnection is what closes and opens the connection.
void QueueClient::apply(const ConnectionSettings& settings) {
    settings.applyTo(m_connection);
}

// Changes the server and port alone; the account and TLS parameters from an earlier apply stay as
// they were.
void QueueClient::pointAt(const QString& server, const QString& port) {
    m_connection.setParam(QStringLiteral("Server"), server);
    m_connection.setParam(QStringLiteral("Port"), port);
}

// Closes first, so that the attempt uses the current parameters instead of succeeding on a
// connection already open. An error from open goes to the caller.
void QueueClient::tryConnection() {
    m_connection.close();
    m_connection.open();
}

void QueueClient::close() {
    m_connection.close();
}

bool QueueClient::connected() const {
    return m_connection.connected();
}

// The one path the service calls below take: bind the values, run the call, turn two server errors
// into a clearer one, and hand the query to the reader. The reader must return values of its own
// and no reference into the query, which is cleared as this method returns.
template <typename Read>
auto QueueClient::run(const Call& call, Read read) {
    // Declared before anything that can throw, so the clean-up covers binding, running and
    // reading.
    Forget forget(m_query);
    m_query.close();
    m_query.setSql(QString::fromLatin1(call.text));
    m_query.setResend(call.resend);
    // Values are matched to parameters by position, not by name: for login_cek the first value
    // goes to vLevel, the second to vUser, the third to vPass. A list that is too short binds a
    // default value instead of failing, so keep both in the same order and number.
    const QStringList names = m_query.paramNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        m_query.bind(names.at(i), call.values.value(i));
    }
    try {
        // Only open leaves rows for the reader. Calls marked Answer::Nothing go through execute,
        // and their readers do nothing.
        if (call.answer == Answer::Rows) {
            m_query.open();
        } else {
            m_query.execute();
        }
    } catch (const DbError& e) {
        // Only a missing procedure and a denied one are translated. Other errors are rethrown
        // unchanged, with their code, for the caller to judge.
        if (e.code() != ServiceFault::kNoSuchProcedure &&
            e.code() != ServiceFault::kProcedureDenied) {
            throw;
        }
        // The server's own words name the procedure and the account, not the cure.
        const QString procedure = QString::fromLatin1(call.text).section(QLatin1Char('`'), 1, 1);
        // The name is the piece between the first two backquotes: splitting the sign-in call there
        // gives "Call ", then login_cek, then the parameter list.
        throw ServiceFault::unreachableProcedure(procedure, e.code());
    }
    // The rows are still open here; the guard closes them only after the result has been built.
    return read(m_query);
}

// No row gives an empty optional, while a failed call throws, so a caller can tell a rejected
// sign-in from a service that cannot be reached.
std::optional<QueueOperator> QueueClient::signIn(const QString& user, const QString& password) {
    const Call call{"Call `login_cek`(:vLevel, :vUser, :vPass)",
                    {QStringLiteral("admin_loket"), user, password}};
    // The return type is spelled out because the two returns, nullopt and an operator, have
    // different types and none could be deduced.
    return run(call, [](const DbQuery& q) -> std::optional<QueueOperator> {
        // Read also without a row, so that a result without the columns fails either way.
        QueueOperator op{text(q, "user_name"),   text(q, "user_fullname"), text(q, "tenant_id"),
                         text(q, "tenant_nama"), text(q, "tenant_urusan"), text(q, "user_loket")};
        if (q.recordCount() < 1) {
            return std::nullopt;
        }
        return op;
    });
}

// Like signIn, tells an answer without a row (empty optional) from a failed call (exception).
std::optional<QueueState> QueueClient::check(const QString& tenant) {
    const Call call{"Call `admloket_notyetcalled_cek`(:vTenant)", {tenant}};
    return run(call, [](const DbQuery& q) -> std::optional<QueueState> {
        if (q.recordCount() < 1) {
            return std::nullopt;
        }
        // The same column is read twice, once as a number and once as the text the service sent.
        return QueueState{q.fieldInt(QStringLiteral("sisa_antrian")), text(q, "sisa_antrian"),
                          text(q, "ar_id"), text(q, "terakhir_dipanggil"),
                          text(q, "siap_dipanggil")};
    });
}

// Returns nothing: the call either passes or throws. A caller that needs the new state has to ask
// for it again.
void QueueClient::call(const QString& ticketId, const QString& loket) {
    const Call call{"Call `admloket_call_new`(:vID, :vLoket)", {ticketId, loket}, Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

// Keeps the rows in the order the service sends them; nothing is sorted here.
QList<CalledTicket> QueueClient::called(const QString& tenant) {
    const Call call{"call antrian_called(:var_tenant)", {tenant}};
    return run(call, [](DbQuery& q) {
        QList<CalledTicket> tickets;
        for (q.first(); !q.eof(); q.next()) {
            tickets.append(calledTicket(q));
        }
        return tickets;
    });
}

QString QueueClient::currentPassword(const QString& userName) {
    const Call call{"Call `user_cek_sandi`(:var_nip)", {userName}};
    return run(call, [](const DbQuery& q) { return text(q, "sandi_sekarang"); });
}

void QueueClient::changePassword(const QString& userName, const QString& newPassword) {
    const Call call{
        "Call `user_ubah_sandi`(:var_user, :var_sandi)", {userName, newPassword}, Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

// Takes a new number on each run, so it is sent again only after a deadlock, which the server has
// rolled back. After a lost answer the number may already be taken, and a repeat could take a
// second one.
QueueTicket QueueClient::issue(const QString& tenant) {
    const Call call{
        "Call `antrian_ambil`(:vTenant)", {tenant}, Answer::Rows, DbQuery::Resend::DeadlocksOnly};
    return run(call, [&tenant](const DbQuery& q) {
        QueueTicket t;
        t.id = text(q, "ar_id");
        t.tenantId = tenant;
        t.number = q.fieldInt(QStringLiteral("ar_nomorurut"));
        // The count is taken to include the ticket just issued: 5 gives 4 before this one, 1 gives
        // 0. The max keeps an answer of 0 from becoming -1.
        t.waitingBefore = std::max(0, q.fieldInt(QStringLiteral("sisa_antrian")) - 1);
        // The time comes from this machine's clock, not from the service's answer.
        t.issuedAt = QDateTime::currentDateTime();
        return t;
    });
}

// The kiosk's calls.

QList<ZoneTenant> QueueClient::kiosTenants(const QStringList& tenantIds) {
    // The identifiers travel as one text parameter: a list of "1" and "2" is sent as "1,2". An
    // identifier must therefore hold no comma.
    const Call call{"Call `kios_tenant`(:vTenants)", {tenantIds.join(QLatin1Char(','))}};
    // The reader is shared with layarWaiting, so a column added to it must be answered by both
    // procedures.
    return run(call, zoneTenants);
}

// The hall display's calls.

QList<LayarCall> QueueClient::layarCalls(const QString& tenants, const QString& since) {
    // The list of tenants and the starting point are passed on as given; unlike kiosTenants,
    // nothing is joined here.
    const Call call{"Call `layar_panggilan`(:vTenants, :vSince)", {tenants, since}};
    return run(call, [](DbQuery& q) {
        QList<LayarCall> calls;
        for (q.first(); !q.eof(); q.next()) {
            // Nine texts in a row, numbers and times included: they are left unconverted for the
            // caller.
            calls.append({text(q, "ap_id"), text(q, "ar_id"), text(q, "tenant_id"),
                          text(q, "tenant_huruf"), text(q, "ar_nomorurut"), text(q, "ar_loket"),
                          text(q, "ap_recall"), text(q, "called_at"), text(q, "sekarang")});
        }
        return calls;
    });
}

QList<ZoneTenant> QueueClient::layarWaiting(const QString& tenants) {
    const Call call{"Call `layar_tunggu`(:vTenants)", {tenants}};
    return run(call, zoneTenants);
}

QList<ReportTenant> QueueClient::reportTenants(const QString& tenants) {
    const Call call{"Call `laporan_tenant`(:vTenants)", {tenants}};
    return run(call, [](DbQuery& q) {
        QList<ReportTenant> out;
        for (q.first(); !q.eof(); q.next()) {
            out.append({text(q, "tenant_id"), text(q, "tenant_nama"),
                        text(q, "tenant_standar_menit"), text(q, "sekarang")});
        }
        return out;
    });
}

QList<ReportTicket> QueueClient::reportTickets(const QString& tenants, const QString& from,
                                               const QString& to) {
    // Three texts bound by position; from and to are neither checked nor put in order here.
    const Call call{"Call `laporan_antrian`(:vTenants, :vDari, :vSampai)", {tenants, from, to}};
    return run(call, [](DbQuery& q) {
        QList<ReportTicket> out;
        // Reserves room for the rows up front, which saves repeated growth on a long report.
        out.reserve(q.recordCount());
        for (q.first(); !q.eof(); q.next()) {
            // panggilan: the first call's time (26 characters), a space and its counter.
            const QString first = text(q, "panggilan");
            // Characters 0 to 25 are the time, 26 is the space and the counter starts at 27. An
            // empty value gives two empty texts, since left and mid accept positions past the end.
            out.append({text(q, "tenant_id"), text(q, "ar_tanggal"), text(q, "diambil"),
                        first.left(26), first.mid(27), q.fieldInt(QStringLiteral("ulang"))});
        }
        return out;
    });
}

// The administration's calls.

QList<AdminTenant> QueueClient::adminTenants() {
    const Call call{"Call `kelola_tenant_daftar`()", {}};
    return run(call, [](DbQuery& q) {
        QList<AdminTenant> out;
        for (q.first(); !q.eof(); q.next()) {
            // The flag is true only for the text "1"; an empty or different value reads as
            // inactive.
            out.append({text(q, "tenant_id"), text(q, "tenant_nama"), text(q, "tenant_urusan"),
                        text(q, "tenant_huruf"), text(q, "tenant_standar_menit"),
                        text(q, "tenant_aktif") == QLatin1String("1"),
                        q.fieldInt(QStringLiteral("petugas_aktif")), text(q, "tenant_singkat")});
        }
        return out;
    });
}

QList<AdminOperator> QueueClient::adminOperators() {
    const Call call{"Call `kelola_petugas_daftar`()", {}};
    return run(call, [](DbQuery& q) {
        QList<AdminOperator> out;
        for (q.first(); !q.eof(); q.next()) {
            // The same "1" test as for tenants. No password is among the columns read.
            out.append({text(q, "user_name"), text(q, "user_fullname"), text(q, "tenant_id"),
                        text(q, "tenant_nama"), text(q, "user_loket"),
                        text(q, "user_active") == QLatin1String("1")});
        }
        return out;
    });
}

QList<AdminChange> QueueClient::adminHistory() {
    const Call call{"Call `kelola_riwayat_daftar`()", {}};
    return run(call, [](DbQuery& q) {
        QList<AdminChange> out;
        for (q.first(); !q.eof(); q.next()) {
            out.append({text(q, "rw_waktu"), text(q, "rw_oleh"), text(q, "rw_aksi"),
                        text(q, "rw_sasaran"), text(q, "rw_rincian")});
        }
        return out;
    });
}

// The password is a separate argument because it is not part of the operator's record. Only a
// deadlock allows a resend: after a lost answer the operator may already exist, and a repeat would
// try to add it twice.
void QueueClient::addOperator(const AdminOperator& op, const QString& password) {
    const Call call{"Call `kelola_petugas_tambah`(:vUser, :vNama, :vTenant, :vLoket, :vSandi)",
                    {op.userName, op.fullName, op.tenantId, op.loket, password},
                    Answer::Nothing,
                    DbQuery::Resend::DeadlocksOnly};
    run(call, [](const DbQuery&) {});
}

// Sends the wanted state instead of a toggle, so the caller need not know the current one.
void QueueClient::setOperatorActive(const QString& userName, bool active) {
    const Call call{"Call `kelola_petugas_aktif`(:vUser, :vAktif)",
                    {userName, active ? QStringLiteral("1") : QStringLiteral("0")},
                    Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

// Sends six of the tenant's fields; the active flag and the operator count in the struct are not
// passed on. As with addOperator, a lost answer is not followed by a resend.
void QueueClient::addTenant(const AdminTenant& t) {
    const Call call{
        "Call `kelola_tenant_tambah`(:vId, :vNama, :vSingkat, :vUrusan, :vHuruf, :vStandar)",
        {t.id, t.name, t.shortName, t.urusan, t.letter, t.standard},
        Answer::Nothing,
        DbQuery::Resend::DeadlocksOnly};
    run(call, [](const DbQuery&) {});
}

// Binds the same six values in the same order as addTenant, so a new field has to be added to
// both. The identifier selects the tenant and is not itself changed from here; the active flag
// goes through setTenantActive.
void QueueClient::changeTenant(const AdminTenant& t) {
    const Call call{
        "Call `kelola_tenant_ubah`(:vId, :vNama, :vSingkat, :vUrusan, :vHuruf, :vStandar)",
        {t.id, t.name, t.shortName, t.urusan, t.letter, t.standard},
        Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

void QueueClient::setTenantActive(const QString& tenantId, bool active) {
    const Call call{"Call `kelola_tenant_aktif`(:vId, :vAktif)",
                    {tenantId, active ? QStringLiteral("1") : QStringLiteral("0")},
                    Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

// Sends neither the password nor the active flag: setOperatorPassword and setOperatorActive do
// that, so editing a name or counter leaves both out of the call.
void QueueClient::changeOperator(const AdminOperator& op) {
    const Call call{"Call `kelola_petugas_ubah`(:vUser, :vNama, :vTenant, :vLoket)",
                    {op.userName, op.fullName, op.tenantId, op.loket},
                    Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

// Takes no old password, unlike what a caller might expect from a password change.
void QueueClient::setOperatorPassword(const QString& userName, const QString& password) {
    const Call call{
        "Call `kelola_petugas_sandi`(:vUser, :vSandi)", {userName, password}, Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

QList<AdminAccount> QueueClient::adminAccounts() {
    const Call call{"Call `kelola_akun_daftar`()", {}};
    return run(call, [](DbQuery& q) {
        QList<AdminAccount> out;
        for (q.first(); !q.eof(); q.next()) {
            // Both flags follow the "1" rule; the other columns stay text.
            out.append({text(q, "db_user"), text(q, "db_host"), text(q, "db_role"), text(q, "zona"),
                        text(q, "bersama") == QLatin1String("1"), text(q, "made_at"),
                        text(q, "ada") == QLatin1String("1")});
        }
        return out;
    });
}

// An account is made once: a lost answer is not sent again, the list read afterwards tells.
AccountSecret QueueClient::makeAccount(const QString& user, const QString& host,
                                       const QString& role, const QString& zone) {
    // Changes data and still asks for rows, because the new account's secret comes back in the
    // answer. Marked Answer::Nothing, the call would run through execute and leave nothing to
    // read.
    const Call call{"Call `kelola_akun_buat`(:vUser, :vHost, :vRole, :vZona)",
                    {user, host, role, zone},
                    Answer::Rows,
                    DbQuery::Resend::DeadlocksOnly};
    return run(call, [](DbQuery& q) {
        q.first();
        // The secret is copied out here, and the query is cleared right after. The caller holds
        // what is left of it and has to show or store it.
        return AccountSecret{text(q, "db_user"), text(q, "db_host"), text(q, "db_role"),
                             text(q, "sandi")};
    });
}

void QueueClient::setAccountZone(const QString& user, const QString& zone) {
    const Call call{"Call `kelola_akun_zona`(:vUser, :vZona)", {user, zone}, Answer::Nothing};
    run(call, [](const DbQuery&) {});
}

// Resent only after a deadlock, like makeAccount: when an answer is lost the password may already
// have changed, and its text is lost with the answer.
AccountSecret QueueClient::redrawAccountPassword(const QString& user) {
    const Call call{
        "Call `kelola_akun_sandi`(:vUser)", {user}, Answer::Rows, DbQuery::Resend::DeadlocksOnly};
    return run(call, [](DbQuery& q) {
        q.first();
        // The role is left empty because it is not read from this answer; take it from
        // adminAccounts where it is needed.
        return AccountSecret{text(q, "db_user"), text(q, "db_host"), QString(), text(q, "sandi")};
    });
}

// Names the account by user alone, without the host that makeAccount takes.
void QueueClient::dropAccount(const QString& user) {
    const Call call{"Call `kelola_akun_hapus`(:vUser)", {user}, Answer::Nothing};
    run(call, [](const DbQuery&) {});
}
