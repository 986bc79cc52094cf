// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DbConnection;
struct MariaDbApi;
struct st_mysql;

// A procedure call through the connection. The call text names its parameters with a colon
// (":vTenant"); each is bound by name to a text value and goes to the server as a hex literal
// of its UTF-8 bytes with a character-set introducer (_utf8mb4 X'...'; an unbound one as
// NULL). Such a literal is plain ASCII without quotes or backslashes, so it stays one value
// whatever character set and quoting mode the server switched the session to. The first
// result set is kept in memory; every further result of the call is read and dropped, so the
// connection stays usable. A call the server answers with a deadlock, before any result, is
// sent again on a new connection up to kResends times (see sentAgainAfter). Bound values and
// result rows are wiped when they are dropped: they may hold passwords.
class DbQuery {
public:
    // The server's deadlock error, and how often a call is sent again (see sentAgainAfter).
    static constexpr unsigned kDeadlock = 1213;
    static constexpr int kResends = 3;
    // Whether a call that failed with this error code, before any result, is sent again: a
    // deadlock, or a failure without a code, which is how the client library takes the answer
    // of a cluster node that aborted the call and then committed its work after all (the result
    // row without the result set's head). Every call the desk makes may be repeated: the reads,
    // a password set to the same value, and a call of a visitor that landed, which is answered
    // as a recall by the same counter.
    static bool sentAgainAfter(unsigned error) { return error == kDeadlock || error == 0; }
    // How long to wait before sending a call again for the attempt-th time (from 0): a random
    // pause of 5 to 19 ms that doubles with every attempt, so that writers that keep colliding
    // on a busy cluster spread out.
    static unsigned long resendPauseMs(int attempt);

    // Which failed calls are sent again: those of sentAgainAfter, or deadlocks only, for a
    // call whose work must not be done twice when an earlier attempt may have landed.
    enum class Resend { AsTheDesk, DeadlocksOnly };
    void setResend(Resend rule) { m_resend = rule; }
    // Whether the last run sent its call again after an answer without a code, so that an
    // earlier attempt may have done its work too.
    bool resentUnsure() const { return m_resentUnsure; }

    explicit DbQuery(DbConnection& connection);
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    // Drops the result; the call text and bound values stay.
    void close();
    // The form in which a bound value is sent: _utf8mb4 X'<hex of its UTF-8 bytes>'.
    static QByteArray literal(const QString& value);
    bool active() const { return m_active; }

    // Replaces the call and its parameters.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    QStringList paramNames() const;
    // Binds a named parameter of the call text as a string; throws for an unknown name.
    void bind(const QString& name, const QString& value);

    // Runs the call, opening the connection first when it is closed. open() wants a result
    // set; execute() takes what comes. Both throw DeskError with the message of the server,
    // the client library or this layer.
    void open();
    void execute();

    int recordCount() const { return static_cast<int>(m_rows.size()); }
    // The current row's field by name, as text (NULL and "no row" read as empty) or as an
    // integer (empty reads as 0). A name the result does not have throws.
    QString fieldText(const QString& name) const;
    int fieldInt(const QString& name) const;

    void first() { m_row = 0; }
    void next();
    bool eof() const { return m_row >= m_rows.size(); }
    // The current row's number, counted from 1.
    int recNo() const { return static_cast<int>(m_row) + 1; }

private:
    struct Param {
        QString name;
        std::optional<QString> value;
    };
    using Row = QList<std::optional<QByteArray>>;

    void run(bool wantResult);
    QByteArray callText() const;
    void dropValues();
    QString scrubbed(QString message) const;
    qsizetype column(const QString& name) const;

    DbConnection& m_connection;
    QString m_sql;
    // The call text around its parameters (one piece more than parameter places), and for
    // each place the index of its parameter.
    QList<QByteArray> m_pieces{QByteArray()};
    QList<qsizetype> m_order;
    QList<Param> m_params;
    bool m_active = false;
    Resend m_resend = Resend::AsTheDesk;
    bool m_resentUnsure = false;
    QStringList m_fields;
    QList<Row> m_rows;
    qsizetype m_row = 0;
};
